// Fuzz target of the input reader. Any bytes go through the counting pass and
// the value pass, in memory and as a real file, and are checked against a
// plain re-reading of the same bytes: the same count or the same error (number,
// line, token), the same three angles of every record, the value pass never
// failing on a text the counting pass accepted, and no floating-point flag
// left behind. Any disagreement aborts.
#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "faultdata/fault_data.h"
#include "files/input_reader.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "support/temp_folder.h"

namespace {

using pelvaro::EInOutError;
using pelvaro::EOverflow;
using pelvaro::TDat;
using pelvaro::TDatArray;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "reader fuzzer: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void Require(bool condition, const std::string& what) {
    if (!condition) Fail(what);
}

// ---- the plain re-reading ----

constexpr std::size_t kLongestToken = 64;
constexpr long double kSingleLimit = 0x1.ffffffp127L;  // from here on a value rounds above FLT_MAX

struct TToken {
    bool Valid = false;
    bool TooLarge = false;
    long double Value = 0;
    long long Line = 0;
    std::string Text;
};

struct TRecord {
    TToken Numbers[3];
};

struct TReading {
    std::vector<TRecord> Records;  // every record up to and including the first bad one
    bool Failed = false;           // the counting pass must fail at the last record
};

bool IsBlank(unsigned char c) { return c <= 32; }

// Syntax [sign] digits [. digits] [(e|E) [sign] digit {digit}], one character
// at least after the sign; the value as value * 10 + digit, then scaled.
TToken Parse(std::string_view t) {
    TToken token;
    std::size_t i = 0;
    const bool negative = !t.empty() && t[0] == '-';
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        i = 1;
        if (t.size() == 1) return token;
    }
    long double value = 0;
    long long scale = 0;
    auto digit = [&](std::size_t k) { return k < t.size() && t[k] >= '0' && t[k] <= '9'; };
    while (digit(i)) value = value * 10 + (t[i++] - '0');
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (digit(i)) {
            value = value * 10 + (t[i++] - '0');
            --scale;
        }
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool minus = false;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) minus = t[i++] == '-';
        if (!digit(i)) return token;
        long long exponent = 0;
        while (digit(i)) {
            exponent = std::min(exponent * 10 + (t[i++] - '0'), 1000000000LL);
        }
        scale += minus ? -exponent : exponent;
    }
    if (i != t.size()) return token;
    token.Valid = true;
    // Far outside the extended range a nonzero mantissa is too large for
    // anything, or too small for single precision.
    if (value != 0 && scale > 4932) {
        value = INFINITY;
    } else if (value != 0 && scale < -4932) {
        value = 0;
    } else if (value != 0 && scale != 0) {
        char power[24];
        std::snprintf(power, sizeof power, "1e%lld", scale < 0 ? -scale : scale);
        const long double p = std::strtold(power, nullptr);
        value = scale < 0 ? value / p : value * p;
    }
    token.Value = negative ? -value : value;
    token.TooLarge = std::fabs(token.Value) >= kSingleLimit;
    return token;
}

TReading ReadPlainly(std::string_view bytes) {
    const std::size_t end = std::min(bytes.find('\x1a'), bytes.size());
    const std::string_view data = bytes.substr(0, end);
    TReading reading;
    std::size_t at = 0;
    long long line = 1;
    auto skipBlanks = [&] {
        for (; at < data.size() && IsBlank(static_cast<unsigned char>(data[at])); ++at) line += data[at] == '\n';
    };
    for (;;) {
        skipBlanks();
        if (at == data.size()) return reading;
        TRecord record;
        bool bad = false;
        for (TToken& number : record.Numbers) {
            skipBlanks();
            if (at == data.size()) {
                number.Valid = true;  // a missing number reads as 0
                continue;
            }
            const std::size_t start = at;
            while (at < data.size() && !IsBlank(static_cast<unsigned char>(data[at]))) ++at;
            const std::string_view run = data.substr(start, at - start);
            if (run.size() > kLongestToken) {
                number.Text = std::string(run.substr(0, kLongestToken)) + "...";
            } else {
                number = Parse(run);
                number.Text = std::string(run);
            }
            number.Line = line;
            bad = bad || !number.Valid || number.TooLarge;
        }
        const std::size_t lf = data.find('\n', at);
        if (lf == std::string_view::npos) {
            at = data.size();
        } else {
            at = lf + 1;
            ++line;
        }
        reading.Records.push_back(record);
        if (bad) {
            reading.Failed = true;
            return reading;
        }
    }
}

// ---- the reader under test ----

struct TCount {
    bool Failed = false;
    std::int32_t Count = 0;
    int Code = 0;
    long long Line = 0;
    std::string Token;
};

template <class Pass>
TCount RunCount(Pass pass) {
    TCount result;
    try {
        result.Count = pass();
    } catch (const EInOutError& e) {
        result.Failed = true;
        result.Code = e.ErrorCode();
        result.Line = e.Line();
        result.Token = e.Token();
    }
    return result;
}

std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

void CheckRecord(const TDat& got, const TRecord& expected, std::size_t index, const char* where) {
    const float want[3] = {static_cast<float>(expected.Numbers[0].Value), static_cast<float>(expected.Numbers[1].Value),
                           static_cast<float>(expected.Numbers[2].Value)};
    const float have[3] = {got.Strike, got.Dip, got.Rake};
    for (int k = 0; k < 3; ++k) {
        if (Bits(have[k]) != Bits(want[k])) {
            Fail(std::string(where) + ": record " + std::to_string(index) + " number " + std::to_string(k + 1) +
                 " is " + std::to_string(have[k]) + ", expected " + std::to_string(want[k]) + " from '" +
                 expected.Numbers[k].Text + "'");
        }
    }
}

void CheckNoFlagLeft(const char* where) {
    try {
        pelvaro::CheckFloatingPointErrors();
    } catch (const std::exception& e) {
        Fail(std::string(where) + " left a floating-point flag: " + e.what());
    }
}

std::string gFilePath;

// The reader takes a file in blocks of 64 KiB. Blanks in front of the
// bytes change nothing in what they give, so for one input in 16 (by the sum
// of its bytes) the file starts with so many spaces that a block ends inside
// the bytes, at a place that varies with them. Reading them costs time, hence
// not for every input.
constexpr std::size_t kBlockBoundary = 256 * 1024;  // a multiple of the block size

void WriteFile(const std::uint8_t* bytes, std::size_t size) {
    std::size_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) sum += bytes[i];
    static const std::string padding(kBlockBoundary, ' ');
    const std::size_t lead = sum % 16 != 0 ? 0 : kBlockBoundary - sum / 16 % (size + 1);
    const int fd = ::open(gFilePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Require(fd >= 0, "cannot create " + gFilePath);
    const std::string_view parts[] = {std::string_view(padding).substr(0, lead),
                                      std::string_view(reinterpret_cast<const char*>(bytes), size)};
    for (const std::string_view part : parts) {
        for (std::size_t done = 0; done < part.size();) {
            const ssize_t n = ::write(fd, part.data() + done, part.size() - done);
            Require(n > 0, "cannot write " + gFilePath);
            done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pelvaro::InitFloatingPoint();
    // Removed when the program ends.
    static const pelvaro::testing::TTempFolder files = pelvaro::testing::TTempFolder::InMemory();
    gFilePath = files.Path("input.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    const std::string name = "input.txt";

    pelvaro::ClearFloatingPointErrors();
    const TCount inMemory = RunCount([&] { return pelvaro::CountRecordsInText(text, name); });
    CheckNoFlagLeft("the counting pass");

    const TReading plain = ReadPlainly(text);
    pelvaro::ClearFloatingPointErrors();

    // The counting pass against the plain reading.
    Require(inMemory.Failed == plain.Failed, inMemory.Failed ? "the counting pass failed on a readable text"
                                                             : "the counting pass accepted an unreadable text");
    if (plain.Failed) {
        const TRecord& bad = plain.Records.back();
        const TToken* first = nullptr;
        for (const TToken& t : bad.Numbers) {
            if (!t.Valid || t.TooLarge) {
                first = &t;
                break;
            }
        }
        Require(inMemory.Code == pelvaro::io_codes::InvalidNumber,
                "the counting pass failed with " + std::to_string(inMemory.Code));
        Require(inMemory.Line == first->Line, "invalid number reported on line " + std::to_string(inMemory.Line) +
                                                  ", expected " + std::to_string(first->Line));
        Require(inMemory.Token == first->Text, "invalid number reported as '" + inMemory.Token + "', expected '" +
                                                   first->Text + "'");
    } else {
        Require(inMemory.Count == static_cast<std::int32_t>(plain.Records.size()),
                "count " + std::to_string(inMemory.Count) + ", expected " + std::to_string(plain.Records.size()));
    }

    // The value pass: the records before a bad one, then the failure the bad
    // record gives (overflow first: it is raised when the value is stored).
    // Every other field, and record 0, carries a mark that must stay.
    const std::size_t records = plain.Records.size();
    TDat marked;
    marked.Faz = marked.Fpl = marked.Saz = marked.Spl = 7;
    marked.Sense = 'X';
    TDatArray data(records + 2, marked);
    data[0].Strike = data[0].Dip = data[0].Rake = 7;
    for (std::size_t i = 1; i < data.size(); ++i) data[i].Strike = data[i].Dip = data[i].Rake = 0;
    const auto toRead = static_cast<std::int32_t>(plain.Failed ? records : records + 1);
    bool overflow = false;
    int code = 0;
    try {
        pelvaro::ReadRecordsFromText(text, name, toRead, data);
    } catch (const EOverflow&) {
        overflow = true;
    } catch (const EInOutError& e) {
        code = e.ErrorCode();
    }
    CheckNoFlagLeft("the value pass");
    const std::size_t good = plain.Failed ? records - 1 : records;
    for (std::size_t i = 1; i <= good; ++i) CheckRecord(data[i], plain.Records[i - 1], i, "value pass");
    if (plain.Failed) {
        bool tooLarge = false;
        for (const TToken& t : plain.Records.back().Numbers) tooLarge = tooLarge || (t.Valid && t.TooLarge);
        Require(overflow == tooLarge, overflow ? "unexpected overflow" : "missing overflow");
        Require(tooLarge || code == pelvaro::io_codes::InvalidNumber,
                "the value pass did not fail with 106 on an invalid number");
    } else {
        Require(!overflow && code == 0, "the value pass failed on a text the counting pass accepted");
    }
    // Records after the failing one, and the one beyond the data, stay zero.
    for (std::size_t i = records + 1; i < data.size(); ++i) {
        Require(Bits(data[i].Strike) == 0 && Bits(data[i].Dip) == 0 && Bits(data[i].Rake) == 0,
                "a record beyond the data or after the failure is not zero");
    }
    Require(data[0].Strike == 7 && data[0].Dip == 7 && data[0].Rake == 7, "record 0 was touched");
    for (const TDat& d : data) {
        Require(d.Faz == 7 && d.Fpl == 7 && d.Saz == 7 && d.Spl == 7 && d.Sense == 'X',
                "a field other than the three angles was touched");
    }
    pelvaro::ClearFloatingPointErrors();

    // The same bytes as a file, at times across a block boundary: the same
    // count or error, the same angles.
    WriteFile(bytes, size);
    const TCount onDisk = RunCount([&] { return pelvaro::CountRecords(gFilePath); });
    Require(onDisk.Failed == inMemory.Failed && onDisk.Count == inMemory.Count && onDisk.Code == inMemory.Code &&
                onDisk.Line == inMemory.Line && onDisk.Token == inMemory.Token,
            "the file gives another count or error than the text");
    if (!onDisk.Failed) {
        TDatArray fromFile(records + 1);
        pelvaro::ReadRecords(gFilePath, onDisk.Count, fromFile);
        for (std::size_t i = 1; i <= records; ++i) CheckRecord(fromFile[i], plain.Records[i - 1], i, "file pass");
    }
    pelvaro::ClearFloatingPointErrors();
    return 0;
}
