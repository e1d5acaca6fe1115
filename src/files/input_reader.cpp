// The input text reader. A scanner walks the bytes block by block (64 KiB
// from a file, or a text already in memory), collects blank-separated tokens,
// turns number tokens into extended values and keeps the one pending error of
// the current input record.
#include "files/input_reader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/byte_source.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "platform/file_access.h"
#include "platform/parts.h"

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

// Whether ParseNumber takes the token as a value that a single holds, as the
// counting pass asks. Without an exponent, and with at most 38 digits before
// the point once leading zeros are dropped, the value lies below 10^38
// whatever the digits are (a token has at most kMaxToken characters, so their
// accumulation stays far inside the extended range): the syntax alone
// decides, and the digits need no arithmetic. Anything else takes the full
// rule.
bool IsSingleNumber(const char* s, std::size_t n) {
    std::size_t i = 0;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        ++i;
        if (i == n) return false;
    }
    int integerDigits = 0;
    for (; i < n && IsDigit(s[i]); ++i) integerDigits += integerDigits > 0 || s[i] != '0';
    if (i < n && s[i] == '.') {
        for (++i; i < n && IsDigit(s[i]); ++i) {
        }
    }
    if (i == n && integerDigits <= 38) return true;
    const TNumber number = ParseNumber(s, n);
    // An overflow to infinity raises a flag that must reach no later test.
    if (std::isinf(number.Value)) ClearFloatingPointErrors();
    return number.Valid && !IsTooLargeForSingle(number.Value);
}

// One pass over the input: the read position, the line (for messages) and
// the pending error of the current input record.
class TRecordScanner {
public:
    TRecordScanner(TByteSource& source, const std::string& sourceName) : source_(source), sourceName_(sourceName) {}

    // Reads one number: 0 at the end of data; an invalid token notes error
    // 106 and gives 0.
    Extended ReadNumber() {
        TToken token;
        if (!ReadToken(token)) return 0;
        TNumber number = token.TooLong ? TNumber{} : ParseNumber(token.Text, token.Length);
        // The only error flag our own arithmetic can raise is the overflow
        // of a value that came out infinite, which is handled here; clear it
        // so that it reaches no later test. Inexact and underflow are silent.
        if (std::isinf(number.Value)) ClearFloatingPointErrors();
        if (!number.Valid) {
            NoteInvalidNumber(token);
            return 0;
        }
        return number.Value;
    }

    // Takes one number as the counting pass does: an invalid token, and one
    // whose value cannot be stored in single precision, note error 106.
    void SkipNumber() {
        TToken token;
        if (!ReadToken(token)) return;
        if (token.TooLong || !IsSingleNumber(token.Text, token.Length)) NoteInvalidNumber(token);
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

    // True once the data have ended (a byte 26, the end of the input or a
    // failed read); Consumed() then counts the rest of the block as taken.
    bool DataEnded() const { return ended_; }

    // Bytes taken from the source so far, and line ends passed.
    std::size_t Consumed() const { return blockOffset_ + static_cast<std::size_t>(position_ - blockStart_); }
    long long LineEnds() const { return line_ - 1; }
    long long Line() const { return line_; }

    void RaisePending() {
        if (pendingCode_ == 0) return;
        EInOutError error(pendingCode_, sourceName_);
        if (pendingCode_ == io_codes::InvalidNumber) error.SetLocation(pendingLine_, pendingToken_);
        throw error;
    }

private:
    struct TToken {
        long long Line = 0;
        char Text[kMaxToken];
        std::size_t Length = 0;
        bool TooLong = false;  // only its first kMaxToken characters are kept
    };

    // The next blank-separated token; false at the end of data.
    bool ReadToken(TToken& token) {
        SkipBlanks();
        if (Peek() < 0) return false;
        token.Line = line_;
        for (int c = Peek(); c > ' '; c = Peek()) {
            if (token.Length < kMaxToken) {
                token.Text[token.Length++] = static_cast<char>(c);
            } else {
                token.TooLong = true;
            }
            ++position_;
        }
        return true;
    }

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
        blockOffset_ += static_cast<std::size_t>(blockEnd_ - blockStart_);
        blockStart_ = block.data();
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

    void NoteInvalidNumber(const TToken& token) {
        if (pendingCode_ != 0) return;
        pendingCode_ = io_codes::InvalidNumber;
        pendingLine_ = token.Line;
        pendingToken_.assign(token.Text, token.Length);
        if (token.TooLong) pendingToken_ += "...";
    }

    TByteSource& source_;
    const std::string& sourceName_;
    const char* position_ = nullptr;
    const char* blockEnd_ = nullptr;
    const char* blockStart_ = nullptr;
    std::size_t blockOffset_ = 0;  // bytes of the blocks before the current one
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
        for (int k = 0; k < 3; ++k) scanner.SkipNumber();
        scanner.SkipRestOfLine();
        scanner.RaisePending();
        if (count == std::numeric_limits<std::int32_t>::max()) throw EInOutError(kNotEnoughMemory, sourceName);
        ++count;
    }
    // A read failure met by the end test.
    scanner.RaisePending();
    return count;
}

// A value of the value pass stored in single precision; one too large for
// it fails before it is rounded. Nothing is left to test after the rounding:
// the flags are clear here (ReadNumber clears the one a number can raise)
// and a finite value below the overflow point rounds to single without
// raising any.
float StoreValue(Extended value) {
    if (IsTooLargeForSingle(value)) throw EOverflow();
    return RoundToSingle(value);
}

// One input record of the value pass into d.
void ReadRecordValues(TRecordScanner& scanner, TDat& d) {
    d.Strike = StoreValue(scanner.ReadNumber());
    d.Dip = StoreValue(scanner.ReadNumber());
    d.Rake = StoreValue(scanner.ReadNumber());
    scanner.SkipRestOfLine();
    scanner.RaisePending();
}

void ValuePass(TByteSource& source, const std::string& sourceName, std::int32_t count, TDatArray& data) {
    if (count > 0 && data.size() <= static_cast<std::size_t>(count)) {
        throw std::invalid_argument("ReadRecords: the data set holds fewer records than the count");
    }
    // Each stored value is checked by its rounding to single; start clean.
    ClearFloatingPointErrors();
    TRecordScanner scanner(source, sourceName);
    for (std::int32_t i = 1; i <= count; ++i)
        ReadRecordValues(scanner, data[static_cast<std::size_t>(i)]);
}

// The line that each input record begins on (its first number), read as
// the counting pass reads.
std::vector<long long> LinePass(TByteSource& source, const std::string& sourceName) {
    ClearFloatingPointErrors();
    TRecordScanner scanner(source, sourceName);
    std::vector<long long> lines(1, 0);
    while (!scanner.AtEndOfData()) {
        lines.push_back(scanner.Line());
        for (int k = 0; k < 3; ++k) scanner.SkipNumber();
        scanner.SkipRestOfLine();
    }
    ClearFloatingPointErrors();
    return lines;
}

}  // namespace

std::vector<long long> LinesOfRecords(const std::string& fileName) {
    TFileHandle file = TFileHandle::OpenForReading(fileName);
    TFileBytes source(file, kBlockSize);
    std::vector<long long> lines = LinePass(source, fileName);
    file.Close();
    return lines;
}

std::int32_t CountRecords(const std::string& fileName) {
    TFileHandle file = TFileHandle::OpenForReading(fileName);
    TFileBytes source(file, kBlockSize);
    const std::int32_t count = CountPass(source, fileName);
    file.Close();
    return count;
}

void ReadRecords(const std::string& fileName, std::int32_t count, TDatArray& data) {
    TFileHandle file = TFileHandle::OpenForReading(fileName);
    TFileBytes source(file, kBlockSize);
    ValuePass(source, fileName, count, data);
    file.Close();
}

std::int32_t CountRecordsInText(std::string_view text, const std::string& sourceName) {
    TTextBytes source(text, text.size());
    return CountPass(source, sourceName);
}

void ReadRecordsFromText(std::string_view text, const std::string& sourceName, std::int32_t count,
                         TDatArray& data) {
    TTextBytes source(text, text.size());
    ValuePass(source, sourceName, count, data);
}

namespace {

// Fewer bytes than this per thread are not worth a thread.
constexpr std::size_t kMinBytesPerThread = 256 * 1024;
// How far past an equal share a run start is looked for.
constexpr std::size_t kLineSearch = 1024 * 1024;

// Where the runs read their bytes: from any offset on, by any thread.
class TRunSource {
public:
    virtual ~TRunSource() = default;
    virtual std::size_t Size() const = 0;
    // The offset just after the first LF at or after offset; npos when there
    // is none close by.
    virtual std::size_t LineStartAfter(std::size_t offset) = 0;
    virtual std::unique_ptr<TByteSource> From(std::size_t offset) = 0;
    // True once any read has failed.
    virtual bool ReadFailed() const = 0;
};

class TTextRuns final : public TRunSource {
public:
    explicit TTextRuns(std::string_view text) : text_(text) {}
    std::size_t Size() const override { return text_.size(); }
    std::size_t LineStartAfter(std::size_t offset) override {
        const std::size_t lineEnd = text_.find('\n', offset);
        return lineEnd == std::string_view::npos ? lineEnd : lineEnd + 1;
    }
    std::unique_ptr<TByteSource> From(std::size_t offset) override {
        const std::string_view rest = text_.substr(offset);
        return std::make_unique<TTextBytes>(rest, rest.size());
    }
    bool ReadFailed() const override { return false; }

private:
    std::string_view text_;
};

// A regular file read at offsets, in the blocks of the plain reader: from
// offset 0 the blocks are those that CountRecords and ReadRecords read.
class TFileRuns final : public TRunSource {
public:
    TFileRuns(const TFileHandle& file, std::size_t size) : file_(file), size_(size) {}
    std::size_t Size() const override { return size_; }
    std::size_t LineStartAfter(std::size_t offset) override {
        std::unique_ptr<char[]> buffer(new char[kBlockSize]);
        for (std::size_t at = offset; at < offset + kLineSearch;) {
            const TReadResult r = file_.ReadAt(buffer.get(), kBlockSize, at);
            if (r.ErrorCode != 0) failed_ = true;
            if (r.ErrorCode != 0 || r.Count == 0) break;
            const void* lineEnd = std::memchr(buffer.get(), '\n', r.Count);
            if (lineEnd != nullptr) return at + static_cast<std::size_t>(static_cast<const char*>(lineEnd) - buffer.get()) + 1;
            at += r.Count;
        }
        return std::string_view::npos;
    }
    std::unique_ptr<TByteSource> From(std::size_t offset) override {
        return std::make_unique<TFileBytesAt>(file_, offset, kBlockSize, &failed_);
    }
    bool ReadFailed() const override { return failed_; }

private:
    const TFileHandle& file_;
    std::size_t size_;
    std::atomic<bool> failed_{false};
};

// An error of a run that began after lineEnds line ends: its line counted
// from the beginning of the data.
[[noreturn]] void RethrowFromRun(const std::exception_ptr& failure, long long lineEnds) {
    try {
        std::rethrow_exception(failure);
    } catch (const EInOutError& e) {
        if (e.Line() == 0 || lineEnds == 0) throw;
        EInOutError moved(e.ErrorCode(), e.Path());
        moved.SetLocation(e.Line() + lineEnds, e.Token());
        throw moved;
    }
}

std::int32_t CountOnOneThread(TRunSource& source, const std::string& sourceName, TRecordRuns& runs) {
    runs.Start = {0};
    runs.FirstRecord = {1};
    return CountPass(*source.From(0), sourceName);
}

// What the value pass relies on in runs for count records over size bytes:
// run 0 begins at byte 0 with record 1; each later run begins further on
// (at a line start, which the caller's bytes alone can show) and after more
// records, all within the data; only the last run may begin after the last
// record (a run of blanks before the end of data). Then the runs take
// disjoint, consecutive ranges of records, in the order of their bytes.
bool RunsAreOrdered(const TRecordRuns& runs, std::size_t size, std::int32_t count) {
    if (runs.Start.empty() || runs.Start.size() != runs.FirstRecord.size()) return false;
    if (runs.Start[0] != 0 || runs.FirstRecord[0] != 1) return false;
    for (std::size_t k = 1; k < runs.Start.size(); ++k) {
        if (runs.Start[k] <= runs.Start[k - 1] || runs.Start[k] >= size) return false;
        if (runs.FirstRecord[k] <= runs.FirstRecord[k - 1]) return false;
    }
    return runs.FirstRecord.back() <= std::int64_t{count} + 1;
}

std::int32_t CountInRuns(TRunSource& source, const std::string& sourceName, int threads, TRecordRuns& runs) {
    runs = TRecordRuns{};
    // Candidate starts of the runs: a line start at or after each equal share.
    std::vector<std::size_t> starts{0};
    const std::size_t size = source.Size();
    const std::size_t wanted = threads < 2 ? 1 : std::min(static_cast<std::size_t>(threads), size / kMinBytesPerThread);
    for (std::size_t p = 1; p < wanted; ++p) {
        const std::size_t start = source.LineStartAfter(size / wanted * p);
        if (start == std::string_view::npos || start >= size) break;
        if (start > starts.back()) starts.push_back(start);
    }
    if (starts.size() < 2 || source.ReadFailed()) return CountOnOneThread(source, sourceName, runs);

    // Each run counts from its start, assuming that an input record begins
    // there, as one pass would begin it: at a line start, with the flags
    // clear and no error pending. It stops only between two records, at the
    // first record boundary at or past the next run's start, or where the
    // data end.
    struct TRun {
        long long Count = 0;
        long long LineEnds = 0;
        std::size_t Consumed = 0;  // bytes from the run's start to where it stopped
        bool EndOfData = false;    // the data ended inside the run
        std::exception_ptr Failure;
    };
    std::vector<TRun> results(starts.size());
    RunOnThreads(starts.size(), [&](std::size_t p) {
        TRun& run = results[p];
        try {
            InitFloatingPoint();
            const bool last = p + 1 == starts.size();
            const std::size_t limit = last ? 0 : starts[p + 1] - starts[p];
            const std::unique_ptr<TByteSource> bytes = source.From(starts[p]);
            TRecordScanner scanner(*bytes, sourceName);
            for (;;) {
                if (!last && scanner.Consumed() >= limit && !scanner.DataEnded()) break;
                if (scanner.AtEndOfData()) {
                    run.EndOfData = true;
                    scanner.RaisePending();
                    break;
                }
                for (int k = 0; k < 3; ++k) scanner.SkipNumber();
                scanner.SkipRestOfLine();
                scanner.RaisePending();
                ++run.Count;
            }
            run.LineEnds = scanner.LineEnds();
            run.Consumed = scanner.Consumed();
        } catch (...) {
            run.Failure = std::current_exception();
        }
    });
    ClearFloatingPointErrors();
    // A failed read is met where one pass meets it.
    if (source.ReadFailed()) return CountOnOneThread(source, sourceName, runs);

    // The runs are joined from the first on while each ends its last record
    // exactly where the next begins. Then the next one began where one pass
    // begins a record, and everything it found is what one pass finds there:
    // its records follow those before it, its lines follow their line ends
    // (it saw every line end of its bytes), and its failure is the first one
    // of one pass. Nothing is taken from a run after the one where the data
    // ended, nor from any run after one that ran over the next start.
    long long total = 0;
    long long lineEnds = 0;
    for (std::size_t p = 0; p < results.size(); ++p) {
        const TRun& run = results[p];
        if (run.Failure) {
            if (total + run.Count > std::numeric_limits<std::int32_t>::max()) break;
            RethrowFromRun(run.Failure, lineEnds);
        }
        runs.Start.push_back(starts[p]);
        runs.FirstRecord.push_back(static_cast<std::int32_t>(std::min<long long>(total + 1, INT32_MAX)));
        total += run.Count;
        lineEnds += run.LineEnds;
        if (total > std::numeric_limits<std::int32_t>::max()) break;
        if (run.EndOfData || p + 1 == results.size()) {
            if (!RunsAreOrdered(runs, size, static_cast<std::int32_t>(total)))
                throw std::logic_error("CountRecords: runs out of order");
            return static_cast<std::int32_t>(total);
        }
        const std::size_t limit = starts[p + 1] - starts[p];
        // A run that neither failed nor met the end of data stopped at or past its limit.
        if (run.Consumed < limit) throw std::logic_error("CountRecords: a run stopped before its end");
        if (run.Consumed > limit) break;  // its last record runs over the next start
    }
    // The runs do not fit together.
    return CountOnOneThread(source, sourceName, runs);
}

void ReadInRuns(TRunSource& source, const std::string& sourceName, std::int32_t count, TDatArray& data,
                const TRecordRuns& runs) {
    if (!runs.Start.empty() && !RunsAreOrdered(runs, source.Size(), std::numeric_limits<std::int32_t>::max() - 1)) {
        throw std::invalid_argument("ReadRecords: runs that the counting pass cannot have found");
    }
    std::size_t parts = 0;
    while (parts < runs.Start.size() && runs.FirstRecord[parts] <= count) ++parts;
    if (parts < 2) {
        ValuePass(*source.From(0), sourceName, count, data);
        return;
    }
    if (data.size() <= static_cast<std::size_t>(count)) {
        throw std::invalid_argument("ReadRecords: the data set holds fewer records than the count");
    }
    std::vector<std::exception_ptr> failures(parts);
    RunOnThreads(parts, [&](std::size_t p) {
        try {
            InitFloatingPoint();
            const std::int32_t last = p + 1 < parts ? runs.FirstRecord[p + 1] - 1 : count;
            const std::unique_ptr<TByteSource> bytes = source.From(runs.Start[p]);
            TRecordScanner scanner(*bytes, sourceName);
            for (std::int32_t i = runs.FirstRecord[p]; i <= last; ++i)
                ReadRecordValues(scanner, data[static_cast<std::size_t>(i)]);
        } catch (...) {
            failures[p] = std::current_exception();
        }
    });
    ClearFloatingPointErrors();
    // The bytes are those that the counting pass read, so nothing fails
    // here; should a run fail all the same (the file changed meanwhile), the
    // pass runs again on one thread and fails where one pass fails.
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            ValuePass(*source.From(0), sourceName, count, data);
            return;
        }
    }
}

}  // namespace

std::int32_t CountRecordsInText(std::string_view text, const std::string& sourceName, int threads,
                                TRecordRuns& runs) {
    TTextRuns source(text);
    return CountInRuns(source, sourceName, threads, runs);
}

void ReadRecordsFromText(std::string_view text, const std::string& sourceName, std::int32_t count,
                         TDatArray& data, const TRecordRuns& runs) {
    TTextRuns source(text);
    ReadInRuns(source, sourceName, count, data, runs);
}

std::int32_t CountRecordsInFile(const TFileHandle& file, std::size_t size, int threads, TRecordRuns& runs) {
    return CountRecordsInFile(file, size, threads, runs, file.Path());
}

std::int32_t CountRecordsInFile(const TFileHandle& file, std::size_t size, int threads, TRecordRuns& runs,
                                const std::string& sourceName) {
    TFileRuns source(file, size);
    return CountInRuns(source, sourceName, threads, runs);
}

void ReadRecordsFromFile(const TFileHandle& file, std::size_t size, std::int32_t count, TDatArray& data,
                         const TRecordRuns& runs) {
    ReadRecordsFromFile(file, size, count, data, runs, file.Path());
}

void ReadRecordsFromFile(const TFileHandle& file, std::size_t size, std::int32_t count, TDatArray& data,
                         const TRecordRuns& runs, const std::string& sourceName) {
    TFileRuns source(file, size);
    ReadInRuns(source, sourceName, count, data, runs);
}

std::vector<long long> LinesOfRecordsInFile(const TFileHandle& file, const std::string& sourceName) {
    TFileBytesAt source(file, 0, kBlockSize);
    return LinePass(source, sourceName);
}

TNumberRead ReadSingleNumber(std::string_view text, float& value) {
    const TNumber number = ParseNumber(text.data(), text.size());
    if (std::isinf(number.Value)) ClearFloatingPointErrors();
    if (!number.Valid) return TNumberRead::Invalid;
    if (IsTooLargeForSingle(number.Value)) return TNumberRead::TooLarge;
    value = RoundToSingle(number.Value);
    return TNumberRead::Valid;
}

}  // namespace pelvaro
