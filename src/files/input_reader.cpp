// The input text reader. A scanner walks the bytes block by block (64 KiB
// from a file, or a text already in memory), collects blank-separated tokens,
// turns number tokens into extended values and keeps the one pending error of
// the current input record.
#include "files/input_reader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/errors.h"
#include "platform/extended.h"
#include "platform/file_access.h"

namespace pelvaro {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::size_t kMaxToken = 64;
constexpr unsigned char kEndOfData = 26;  // Ctrl-Z
// Error of a file with more input records than a count can hold: no data set
// of that size fits in memory.
constexpr int kNotEnoughMemory = 8;

// Magnitudes from here on round above the largest single value: the point
// halfway between 3.40282347e38 and 2^128, where the tie goes to 2^128.
constexpr Extended kSingleOverflow = 0x1.ffffffp127L;
// 10^4932 is the largest power of ten below the extended overflow.
constexpr int kMaxDecimalExponent = 4932;
// A written exponent is accumulated up to here; anything larger is beyond
// every range that matters.
constexpr long long kExponentCap = 100000000;

bool IsTooLargeForSingle(Extended value) { return std::fabs(value) >= kSingleOverflow; }

// 10^k as the correctly rounded extended value; exact up to 10^27.
Extended PowerOfTen(int k) {
    static constexpr Extended kExact[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                          1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                          1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
    if (k < static_cast<int>(std::size(kExact))) return kExact[k];
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", k);
    return std::strtold(text, nullptr);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct TNumber {
    bool Valid = false;
    Extended Value = 0;
};

// The number syntax: [sign] digits [. digits] [E [sign] digits], at least one
// character after the sign. Digits are accumulated as value * 10 + digit in
// extended precision, then scaled once by the power of ten; the sign comes
// last. A nonzero mantissa whose decimal exponent lies above the extended
// range gives infinity (too large for everything); one far below it gives 0.
TNumber ParseNumber(const char* s, std::size_t n) {
    std::size_t i = 0;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
        if (i == n) return {};
    }
    Extended value = 0;
    long long fractionDigits = 0;
    for (; i < n && IsDigit(s[i]); ++i) value = value * 10.0L + static_cast<Extended>(s[i] - '0');
    if (i < n && s[i] == '.') {
        for (++i; i < n && IsDigit(s[i]); ++i) {
            value = value * 10.0L + static_cast<Extended>(s[i] - '0');
            ++fractionDigits;
        }
    }
    long long exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            negativeExponent = s[i] == '-';
            ++i;
        }
        if (i == n || !IsDigit(s[i])) return {};
        for (; i < n && IsDigit(s[i]); ++i) {
            if (exponent < kExponentCap) exponent = exponent * 10 + (s[i] - '0');
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (i != n) return {};

    const long long power = exponent - fractionDigits;
    if (value != 0 && power > 0) {
        value = power > kMaxDecimalExponent ? std::numeric_limits<Extended>::infinity()
                                            : value * PowerOfTen(static_cast<int>(power));
    } else if (value != 0 && power < 0) {
        value = -power > kMaxDecimalExponent ? 0.0L : value / PowerOfTen(static_cast<int>(-power));
    }
    if (negative) value = -value;
    return {true, value};
}

// Where the bytes come from. A failed read gives an empty block and sets
// errorCode.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual std::string_view NextBlock(int& errorCode) = 0;
};

class TFileSource final : public TByteSource {
public:
    explicit TFileSource(TFileHandle& file) : file_(file), buffer_(new char[kBlockSize]) {}
    std::string_view NextBlock(int& errorCode) override {
        const TReadResult r = file_.Read(buffer_.get(), kBlockSize);
        errorCode = r.ErrorCode;
        return {buffer_.get(), r.Count};
    }

private:
    TFileHandle& file_;
    std::unique_ptr<char[]> buffer_;
};

class TTextSource final : public TByteSource {
public:
    explicit TTextSource(std::string_view text) : text_(text) {}
    std::string_view NextBlock(int& errorCode) override {
        errorCode = 0;
        return std::exchange(text_, std::string_view{});
    }

private:
    std::string_view text_;
};

// One pass over the input: the read position, the line (for messages) and
// the pending error of the current input record.
class TRecordScanner {
public:
    TRecordScanner(TByteSource& source, const std::string& sourceName) : source_(source), sourceName_(sourceName) {}

    // Reads one number: 0 at the end of data; an invalid token notes error
    // 106 and gives 0. With tooLargeIsInvalid, a value that cannot be stored
    // in single precision counts as an invalid token as well.
    Extended ReadNumber(bool tooLargeIsInvalid) {
        SkipBlanks();
        if (Peek() < 0) return 0;
        const long long tokenLine = line_;
        char token[kMaxToken];
        std::size_t length = 0;
        bool tooLong = false;
        for (int c = Peek(); c > ' '; c = Peek()) {
            if (length < kMaxToken) {
                token[length++] = static_cast<char>(c);
            } else {
                tooLong = true;
            }
            ++position_;
        }
        TNumber number = tooLong ? TNumber{} : ParseNumber(token, length);
        // The only error flag our own arithmetic can raise is the overflow
        // of a value that came out infinite, which is handled here; clear it
        // so that it reaches no later test. Inexact and underflow are silent.
        if (std::isinf(number.Value)) ClearFloatingPointErrors();
        if (number.Valid && tooLargeIsInvalid && IsTooLargeForSingle(number.Value)) number.Valid = false;
        if (!number.Valid) {
            std::string text(token, length);
            if (tooLong) text += "...";
            NoteInvalidNumber(tokenLine, std::move(text));
            return 0;
        }
        return number.Value;
    }

    // Drops everything up to and including the next LF, or to the end of data.
    void SkipRestOfLine() {
        for (int c = Peek(); c >= 0; c = Peek()) {
            ++position_;
            if (c == '\n') {
                ++line_;
                return;
            }
        }
    }

    // True when nothing but blanks is left before the end of data.
    bool AtEndOfData() {
        SkipBlanks();
        return Peek() < 0;
    }

    void RaisePending() {
        if (pendingCode_ == 0) return;
        EInOutError error(pendingCode_, sourceName_);
        if (pendingCode_ == io_codes::InvalidNumber) error.SetLocation(pendingLine_, pendingToken_);
        throw error;
    }

private:
    // The next byte, or -1 at the end of data (end of input, a byte 26 or a
    // failed read). Nothing past a byte 26 is looked at.
    int Peek() {
        if (position_ == blockEnd_ && !Refill()) return -1;
        const unsigned char c = static_cast<unsigned char>(*position_);
        if (c == kEndOfData) {
            ended_ = true;
            position_ = blockEnd_;
            return -1;
        }
        return c;
    }

    bool Refill() {
        if (ended_) return false;
        int errorCode = 0;
        const std::string_view block = source_.NextBlock(errorCode);
        if (errorCode != 0) {
            if (pendingCode_ == 0) pendingCode_ = errorCode;
            ended_ = true;
            return false;
        }
        if (block.empty()) {
            ended_ = true;
            return false;
        }
        position_ = block.data();
        blockEnd_ = block.data() + block.size();
        return true;
    }

    void SkipBlanks() {
        for (int c = Peek(); c >= 0 && c <= ' '; c = Peek()) {
            if (c == '\n') ++line_;
            ++position_;
        }
    }

    void NoteInvalidNumber(long long line, std::string token) {
        if (pendingCode_ != 0) return;
        pendingCode_ = io_codes::InvalidNumber;
        pendingLine_ = line;
        pendingToken_ = std::move(token);
    }

    TByteSource& source_;
    const std::string& sourceName_;
    const char* position_ = nullptr;
    const char* blockEnd_ = nullptr;
    bool ended_ = false;
    long long line_ = 1;
    int pendingCode_ = 0;
    long long pendingLine_ = 0;
    std::string pendingToken_;
};

std::int32_t CountPass(TByteSource& source, const std::string& sourceName) {
    ClearFloatingPointErrors();
    TRecordScanner scanner(source, sourceName);
    std::int32_t count = 0;
    while (!scanner.AtEndOfData()) {
        for (int k = 0; k < 3; ++k) scanner.ReadNumber(true);
        scanner.SkipRestOfLine();
        scanner.RaisePending();
        if (count == std::numeric_limits<std::int32_t>::max()) throw EInOutError(kNotEnoughMemory, sourceName);
        ++count;
    }
    // A read failure met by the end test.
    scanner.RaisePending();
    return count;
}

float Store(Extended value) {
    if (IsTooLargeForSingle(value)) throw EOverflow();
    return Single(value);
}

void ValuePass(TByteSource& source, const std::string& sourceName, std::int32_t count, std::vector<TDat>& data) {
    if (count > 0 && data.size() <= static_cast<std::size_t>(count)) {
        throw std::invalid_argument("ReadRecords: the data set holds fewer records than the count");
    }
    // Each stored value is checked by its rounding to single; start clean.
    ClearFloatingPointErrors();
    TRecordScanner scanner(source, sourceName);
    for (std::int32_t i = 1; i <= count; ++i) {
        TDat& d = data[static_cast<std::size_t>(i)];
        d.Strike = Store(scanner.ReadNumber(false));
        d.Dip = Store(scanner.ReadNumber(false));
        d.Rake = Store(scanner.ReadNumber(false));
        scanner.SkipRestOfLine();
        scanner.RaisePending();
    }
}

}  // namespace

std::int32_t CountRecords(const std::string& fileName) {
    TFileHandle file = TFileHandle::OpenForReading(fileName);
    TFileSource source(file);
    const std::int32_t count = CountPass(source, fileName);
    file.Close();
    return count;
}

void ReadRecords(const std::string& fileName, std::int32_t count, std::vector<TDat>& data) {
    TFileHandle file = TFileHandle::OpenForReading(fileName);
    TFileSource source(file);
    ValuePass(source, fileName, count, data);
    file.Close();
}

std::int32_t CountRecordsInText(std::string_view text, const std::string& sourceName) {
    TTextSource source(text);
    return CountPass(source, sourceName);
}

void ReadRecordsFromText(std::string_view text, const std::string& sourceName, std::int32_t count,
                         std::vector<TDat>& data) {
    TTextSource source(text);
    ValuePass(source, sourceName, count, data);
}

}  // namespace pelvaro
