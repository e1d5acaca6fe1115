// Fuzz target of the number text rules. The first four bytes are a single
// value (any bit pattern: subnormals, infinities, NaNs), the fifth a field
// width, the sixth picks the decimal separator. The table text and the file
// text must equal the texts made here from the value's exact decimal
// expansion, rounded half away from zero at the last kept digit; the file text
// of an angle-sized value must read back as its tenths rounded by roundl. Any
// disagreement aborts.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "faultdata/number_text.h"
#include "platform/decimal_separator.h"
#include "platform/extended.h"

namespace {

[[noreturn]] void Fail(float value, const std::string& what) {
    std::fprintf(stderr, "number text fuzzer: value %a (bits %08x): %s\n", static_cast<double>(value),
                 std::bit_cast<std::uint32_t>(value), what.c_str());
    std::fflush(stderr);
    std::abort();
}

// The text of value with at most `precision` significant digits and at most
// one decimal, in fixed form while the rounded magnitude has no more than
// `fixedDigits` integer digits, in scientific form beyond.
std::string RuleText(float value, int precision, int fixedDigits, char separator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // The exact expansion: a single value has at most 149 binary, hence 149
    // decimal, fraction digits.
    char exact[256];
    std::snprintf(exact, sizeof exact, "%.150Lf", std::fabs(static_cast<long double>(value)));
    std::string digits;  // every digit, the point removed
    int integerDigits = 0;
    for (const char* p = exact; *p != '\0'; ++p) {
        if (*p == '.') integerDigits = static_cast<int>(digits.size());
        else digits += *p;
    }
    // Power of ten of digits[k] is integerDigits - 1 - k.
    const std::size_t first = digits.find_first_not_of('0');
    const int leadPower = first == std::string::npos ? 0 : integerDigits - 1 - static_cast<int>(first);
    const int lastPower = std::max(-1, leadPower - precision + 1);
    const int lastIndex = integerDigits - 1 - lastPower;  // index of the last kept digit

    std::string kept = digits.substr(0, static_cast<std::size_t>(lastIndex) + 1);
    if (digits[static_cast<std::size_t>(lastIndex) + 1] >= '5') {
        int k = static_cast<int>(kept.size()) - 1;
        for (; k >= 0 && kept[static_cast<std::size_t>(k)] == '9'; --k) kept[static_cast<std::size_t>(k)] = '0';
        if (k < 0) kept.insert(kept.begin(), '1');
        else ++kept[static_cast<std::size_t>(k)];
    }
    const std::size_t nonZero = kept.find_first_not_of('0');
    if (nonZero == std::string::npos) return std::string("0") + separator + "0";
    kept.erase(0, nonZero);
    const bool negative = std::signbit(value);
    // kept now holds the rounded magnitude's digits from the leading one down
    // to the power lastPower.
    const int roundedLead = lastPower + static_cast<int>(kept.size()) - 1;
    std::string text = negative ? "-" : "";
    if (roundedLead + 1 <= fixedDigits) {
        if (lastPower >= 0) {
            text += kept + std::string(static_cast<std::size_t>(lastPower), '0');
            text += separator;
            text += '0';
        } else {
            text += kept.size() > 1 ? kept.substr(0, kept.size() - 1) : "0";
            text += separator;
            text += kept.back();
        }
        return text;
    }
    const std::size_t lastSignificant = kept.find_last_not_of('0');
    text += kept[0];
    if (lastSignificant > 0) {
        text += separator;
        text += kept.substr(1, lastSignificant);
    }
    return text + "E" + std::to_string(roundedLead);
}

std::string RightAligned(const std::string& text, int width) {
    return text.size() >= static_cast<std::size_t>(width) ? text
                                                          : std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pelvaro::InitFloatingPoint();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 4) return 0;
    std::uint32_t bits;
    std::memcpy(&bits, bytes, 4);
    const float value = std::bit_cast<float>(bits);
    const int width = size > 4 ? bytes[4] % 24 : 6;
    const char separator = size > 5 && (bytes[5] & 1) != 0 ? ',' : '.';
    pelvaro::SetDecimalSeparator(separator);

    char out[pelvaro::kMaxNumberText + 32];
    const std::string grid(out, pelvaro::FormatGridNumber(value, out));
    const std::string file(out, pelvaro::FormatFileNumber(value, width, out));
    const std::string gridExpected = RuleText(value, 5, 5, separator);
    const std::string fileExpected = RightAligned(RuleText(value, 18, 18, separator), width);
    if (grid != gridExpected) Fail(value, "table text '" + grid + "', expected '" + gridExpected + "'");
    if (file != fileExpected) Fail(value, "file text '" + file + "', expected '" + fileExpected + "'");
    if (pelvaro::GridNumberText(value) != grid || pelvaro::FileNumberText(value, width) != file) {
        Fail(value, "the text functions differ from the formatters");
    }
    // The general route, which the formatters leave for values they cannot
    // take the integer way, must give the same texts.
    const std::string general(out, pelvaro::number_text_detail::FormatRoundedGeneral(value, 5, true, out));
    if (general != grid) Fail(value, "general table text '" + general + "', expected '" + grid + "'");
    const std::string generalFile(out, pelvaro::number_text_detail::FormatRoundedGeneral(value, 18, false, out));
    if (RightAligned(generalFile, width) != file) {
        Fail(value, "general file text '" + generalFile + "', expected '" + file + "'");
    }

    // An angle-sized value reads back as its tenths, rounded half away from
    // zero (value * 10 is exact in extended precision).
    if (std::isfinite(value) && std::fabs(value) < 1e17f) {
        const long double tenths = std::roundl(std::fabs(static_cast<long double>(value)) * 10);
        std::string number = file.substr(file.find_first_not_of(' '));
        for (char& c : number) {
            if (c == separator) c = '.';
        }
        char* end = nullptr;
        const long double back = std::strtold(number.c_str(), &end);
        const long double expected = (std::signbit(value) ? -tenths : tenths) / 10;
        if (*end != '\0' || back != expected) {
            Fail(value, "file text '" + file + "' does not read back as the rounded tenths");
        }
        if (tenths == 0 && number[0] == '-') Fail(value, "a zero is written with a minus sign");
    }
    pelvaro::ClearFloatingPointErrors();
    return 0;
}
