// Hostile inputs: one token of hundreds of megabytes, very long lines, every
// byte value, exponents beyond the extended range, a million tiny records. The
// passes must give the right count or error and hold no more than a read
// buffer of the file (peak resident memory), the converter no more than one
// copy of it.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "faultdata/fault_data.h"
#include "files/input_reader.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "platform/file_access.h"
#include "support/robustness_support.h"

namespace pelvaro {
namespace {

using namespace robustness;

const std::string kConverter = PELVARO_CONVERT_PATH;

// What the passes may add to this process's resident memory: the read
// buffer and the token, far below any of the files here.
constexpr long kPassGrowthKiB = 16 * 1024;
// What the converter may use (sanitizer runtimes included) beyond one copy
// of its input, which it may hold to share among threads; never a second.
constexpr long kConverterSlackKiB = 160 * 1024;

long SizeKiB(const std::string& path) { return static_cast<long>(std::filesystem::file_size(path) / 1024); }

// Writes count copies of piece, in large writes.
void AppendRepeated(std::ofstream& out, const std::string& piece, std::size_t count) {
    std::string chunk;
    const std::size_t perChunk = std::max<std::size_t>(1, (1 << 20) / piece.size());
    for (std::size_t i = 0; i < perChunk; ++i) chunk += piece;
    for (std::size_t done = 0; done < count; done += perChunk) {
        const std::size_t n = std::min(perChunk, count - done);
        out.write(chunk.data(), static_cast<std::streamsize>(n * piece.size()));
    }
}

struct Outcome {
    std::int32_t count = -1;       // -1: the counting pass failed
    int code = 0;                  // its error number
    long long line = 0;            // and the line of the invalid number
    std::string token;
    TDatArray data;                // what the value pass stored
    long growthKiB = 0;            // peak resident memory above the start
};

// Both passes over a file, as the Open command runs them.
Outcome ReadFile(const std::string& path) {
    Outcome o;
    EXPECT_TRUE(ResetPeakResident());
    const long start = ResidentKiB();
    try {
        o.count = CountRecords(path);
    } catch (const EInOutError& e) {
        o.code = e.ErrorCode();
        o.line = e.Line();
        o.token = e.Token();
    }
    if (o.count >= 0) {
        o.data.resize(static_cast<std::size_t>(o.count) + 1);
        const long withData = ResidentKiB();
        ReadRecords(path, o.count, o.data);
        o.growthKiB = PeakResidentKiB() - withData;
    } else {
        o.growthKiB = PeakResidentKiB() - start;
    }
    return o;
}

class HostileTest : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
    TTempFolder dir;
};

TEST_F(HostileTest, OneTokenOfHundredsOfMegabytes) {
    const std::string path = dir / "token.txt";
    {
        std::ofstream out(path, std::ios::binary);
        AppendRepeated(out, "7", std::size_t{300} << 20);
        out << " 2 3\n";
    }
    const std::string shown = std::string(64, '7') + "...";
    const Outcome o = ReadFile(path);
    EXPECT_EQ(o.count, -1);
    EXPECT_EQ(o.code, 106);
    EXPECT_EQ(o.line, 1);
    EXPECT_EQ(o.token, shown);
    EXPECT_LT(o.growthKiB, kPassGrowthKiB);

    // The value pass fails on it as well.
    TDatArray data(2);
    try {
        ReadRecords(path, 1, data);
        ADD_FAILURE() << "the value pass read the token";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 106);
    }

    const ProgramRun run = RunProgram({kConverter, path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pelvaro-convert: " + path + ":1: invalid number '" + shown + "'\n");
    EXPECT_LT(run.peakKiB, SizeKiB(path) + kConverterSlackKiB);
}

struct LongLineCase {
    const char* name;
    std::function<void(std::ofstream&)> write;
    std::int32_t count;            // -1: the counting pass fails with 106
    std::array<float, 3> last;     // the last record, or nothing checked on failure
    long long line;                // the line of the invalid number
};

const LongLineCase kLongLineCases[] = {
    {"BlanksBetweenTheNumbers",
     [](std::ofstream& out) {
         out << "1";
         AppendRepeated(out, " \t\v\f", std::size_t{4} << 20);
         out << "2";
         AppendRepeated(out, std::string(1, '\0'), std::size_t{16} << 20);
         out << "3\n";
     },
     1, {1, 2, 3}, 0},
    {"HugeCommentAfterTheThirdNumber",
     [](std::ofstream& out) {
         out << "1 2 3 ";
         AppendRepeated(out, "comment, ", std::size_t{4} << 20);
         out << "\r\n4 5 6\r\n";
     },
     2, {4, 5, 6}, 0},
    {"CarriageReturnsAreNoLineEnds",
     [](std::ofstream& out) { AppendRepeated(out, "1 2 3\r", 1000000); },
     1, {1, 2, 3}, 0},
    {"MillionsOfEmptyLinesBeforeAnInvalidNumber",
     [](std::ofstream& out) {
         out << "1 2 3\n";
         AppendRepeated(out, "\n", 5000000);
         out << "4 x 6\n";
     },
     -1, {}, 5000002},
};

class LongLineTest : public HostileTest, public ::testing::WithParamInterface<LongLineCase> {};

TEST_P(LongLineTest, ReadsInBoundedMemory) {
    const LongLineCase& c = GetParam();
    const std::string path = dir / "lines.txt";
    {
        std::ofstream out(path, std::ios::binary);
        c.write(out);
    }
    const Outcome o = ReadFile(path);
    ASSERT_EQ(o.count, c.count);
    if (c.count < 0) {
        EXPECT_EQ(o.code, 106);
        EXPECT_EQ(o.line, c.line);
    } else {
        const TDat& d = o.data.back();
        EXPECT_EQ(d.Strike, c.last[0]);
        EXPECT_EQ(d.Dip, c.last[1]);
        EXPECT_EQ(d.Rake, c.last[2]);
    }
    EXPECT_LT(o.growthKiB, kPassGrowthKiB);
}

INSTANTIATE_TEST_SUITE_P(Lines, LongLineTest, ::testing::ValuesIn(kLongLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each byte value between the first two numbers of a line: blanks separate,
// a byte 26 ends the data, a digit, a point or an exponent letter joins the
// two into one number, and every other byte makes an invalid token.
TEST_F(HostileTest, EveryByteValueBetweenTwoDigits) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const std::string text = std::string("1") + c + "2 3\n";
        std::int32_t count = 1;
        std::array<float, 3> values{};
        if (b == 26) {
            values = {1, 0, 0};
        } else if (b <= 32) {
            values = {1, 2, 3};
        } else if (c >= '0' && c <= '9') {
            values = {static_cast<float>(100 + 10 * (b - '0') + 2), 3, 0};
        } else if (c == '.') {
            values = {1.2f, 3, 0};
        } else if (c == 'e' || c == 'E') {
            values = {100, 3, 0};
        } else {
            count = -1;
        }
        const std::string path = WriteFile(dir / "byte.txt", text);
        const Outcome o = ReadFile(path);
        ASSERT_EQ(o.count, count) << "byte " << b;
        if (count < 0) {
            EXPECT_EQ(o.code, 106) << "byte " << b;
            EXPECT_EQ(o.token, text.substr(0, 3)) << "byte " << b;
            continue;
        }
        EXPECT_EQ(o.data[1].Strike, values[0]) << "byte " << b;
        EXPECT_EQ(o.data[1].Dip, values[1]) << "byte " << b;
        EXPECT_EQ(o.data[1].Rake, values[2]) << "byte " << b;
    }
}

TEST_F(HostileTest, AllByteValuesInOneFile) {
    std::string ascending;
    for (int b = 0; b < 256; ++b) ascending += static_cast<char>(b);
    // Up to the byte 26 there are only blanks: no record.
    EXPECT_EQ(ReadFile(WriteFile(dir / "up.txt", ascending)).count, 0);
    // From 255 down to 33 one run of non-blank bytes: too long to be a number.
    const std::string descending(ascending.rbegin(), ascending.rend());
    const Outcome o = ReadFile(WriteFile(dir / "down.txt", descending));
    EXPECT_EQ(o.count, -1);
    EXPECT_EQ(o.code, 106);
    EXPECT_EQ(o.token, descending.substr(0, 64) + "...");
}

// Numbers whose magnitude or exponent lies beyond the extended range: a
// nonzero one is too large for the counting pass and overflows in the value
// pass, or it is stored as zero; no floating-point flag is left behind.
struct ExponentCase {
    std::string token;
    bool tooLarge;
    float stored;  // when not too large
};

const ExponentCase kExponentCases[] = {
    {"1e4933", true, 0},
    {"-1.2e4932", true, 0},
    {"1e99999999999999999999999999999999", true, 0},
    {"0.00000000000000000001e4950", true, 0},
    {std::string(64, '9'), true, 0},
    {std::string(50, '9') + "e4900", true, 0},
    {"1e-4933", false, 0},
    {"-1e-99999999999999999999999999999999", false, -0.0f},
    {"0e99999999999999999999999999999999", false, 0},
    {"1" + std::string(50, '0') + "e-4990", false, 0},
    {"1e-45", false, 0x1p-149f},
};

TEST_F(HostileTest, ExponentsBeyondTheExtendedRange) {
    for (const ExponentCase& c : kExponentCases) {
        SCOPED_TRACE(c.token);
        ASSERT_LE(c.token.size(), 64u) << "a longer token is invalid for its length alone";
        const std::string text = "1 2 3\n" + c.token + " 5 6\n";
        TDatArray data(3);
        if (c.tooLarge) {
            try {
                CountRecordsInText(text, "f");
                ADD_FAILURE() << "counted";
            } catch (const EInOutError& e) {
                EXPECT_EQ(e.ErrorCode(), 106);
                EXPECT_EQ(e.Line(), 2);
            }
            EXPECT_THROW(ReadRecordsFromText(text, "f", 2, data), EOverflow);
            EXPECT_EQ(data[1].Rake, 3);
        } else {
            ASSERT_EQ(CountRecordsInText(text, "f"), 2);
            ReadRecordsFromText(text, "f", 2, data);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(data[2].Strike), std::bit_cast<std::uint32_t>(c.stored));
            EXPECT_EQ(data[2].Rake, 6);
        }
        EXPECT_NO_THROW(CheckFloatingPointErrors());
    }
}

TEST_F(HostileTest, AMillionTinyRecords) {
    const std::string path = dir / "million.txt";
    {
        std::ofstream out(path, std::ios::binary);
        AppendRepeated(out, "1 2 3\n", 999999);
        out << "4 5 6\n";
    }
    const Outcome o = ReadFile(path);
    ASSERT_EQ(o.count, 1000000);
    EXPECT_EQ(o.data[999999].Rake, 3);
    EXPECT_EQ(o.data[1000000].Strike, 4);
    EXPECT_LT(o.growthKiB, kPassGrowthKiB);

    // The converter writes every record, in bounded memory.
    const ProgramRun run = RunProgram({kConverter, path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.size(), 28u * 1000000u);
    EXPECT_EQ(run.out.substr(0, 28), run.out.substr(28, 28));
    EXPECT_EQ(run.err, "");
    EXPECT_LT(run.peakKiB, SizeKiB(path) + kConverterSlackKiB);
}

// On several threads a file is counted in runs that begin at line starts; the
// run before a start must end its data or its last record there. Here the
// second run begins at 512 KiB, where a reading block ends, and a byte 26
// ends the data inside a record of the first run's last block: the passes
// give what one pass gives, never the records after the byte 26.
TEST_F(HostileTest, CtrlZInTheLastBlockBeforeARunOfAnotherThread) {
    constexpr std::size_t kRunStart = 512 * 1024;
    constexpr std::size_t kSize = 2 * kRunStart - 2;  // the second run's start is the first line start after kSize / 2
    // Inside a number well before the run's end (in an earlier block), in
    // the rest of the run's last line (in its last block), and ending the
    // first line.
    for (const std::size_t ctrlZ : {std::size_t{6 * 54000 + 2}, kRunStart - 3, std::size_t{5}}) {
        std::string text;
        while (text.size() + 6 <= kRunStart - 12) text += "1 2 3\n";
        text += "1 2 3" + std::string(kRunStart - 1 - text.size() - 5, ' ') + "\n";
        while (text.size() + 6 <= kSize - 12) text += "4 5 6\n";
        text += "4 5 6" + std::string(kSize - 1 - text.size() - 5, ' ') + "\n";
        ASSERT_EQ(text.size(), kSize);
        ASSERT_EQ(text[kRunStart - 1], '\n');
        text[ctrlZ] = '\x1a';
        const std::string path = WriteFile(dir / "ctrlz.txt", text);
        SCOPED_TRACE(::testing::Message() << "byte 26 at " << ctrlZ);
        const std::int32_t count = CountRecords(path);
        TRecordRuns runs;
        TFileHandle file = TFileHandle::OpenForReading(path);
        EXPECT_EQ(CountRecordsInFile(file, kSize, 2, runs), count);
        EXPECT_EQ(CountRecordsInText(text, path, 2, runs), count);
    }
}

}  // namespace
}  // namespace pelvaro
