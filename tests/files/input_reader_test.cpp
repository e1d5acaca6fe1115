// Input text reader: record counts, values, number syntax, errors, and the
// reading of real files (block boundaries, sharing, failures).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/error_capture.h"
#include "support/file_test_support.h"
#include "files/input_reader.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "platform/file_access.h"

namespace pelvaro {
namespace {

using testing::TTempFolder;

std::uint32_t FloatBits(float v) { return std::bit_cast<std::uint32_t>(v); }

struct ReadResult {
    std::int32_t count = 0;
    TDatArray data;
};

ReadResult ReadText(const std::string& text) {
    ReadResult r;
    r.count = CountRecordsInText(text, "input.txt");
    r.data.resize(static_cast<std::size_t>(r.count) + 1);
    ReadRecordsFromText(text, "input.txt", r.count, r.data);
    return r;
}

using testing::InOutErrorOf;

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

// ---- record counts and the values they carry ----

struct CountCase {
    const char* name;
    std::string text;
    std::int32_t count;
    std::vector<std::array<float, 3>> records;  // strike, dip, rake of records 1..count
};

const std::string kTwo = "10 20 30\r\n40 50 60\r\n";

const CountCase kCountCases[] = {
    {"EmptyFile", "", 0, {}},
    {"CtrlZFirst", "\x1a" "1 2 3\n", 0, {}},
    {"CrLf", kTwo, 2, {{10, 20, 30}, {40, 50, 60}}},
    {"LfOnly", "10 20 30\n40 50 60\n", 2, {{10, 20, 30}, {40, 50, 60}}},
    {"NoFinalLineEnd", "10 20 30\n40 50 60", 2, {{10, 20, 30}, {40, 50, 60}}},
    // The data end where only blanks remain: no record of zeros.
    {"OneEmptyLineAfter", kTwo + "\r\n", 2, {{10, 20, 30}, {40, 50, 60}}},
    {"ManyEmptyLinesAfter", kTwo + "\n\n\r\n\n", 2, {{10, 20, 30}, {40, 50, 60}}},
    {"BlanksAfterLastLineEnd", kTwo + "  \t ", 2, {{10, 20, 30}, {40, 50, 60}}},
    {"BlanksEndingLastLine", "10 20 30\n40 50 60   ", 2, {{10, 20, 30}, {40, 50, 60}}},
    {"SingleEmptyLine", "\r\n", 0, {}},
    {"OnlyBlanksAndControls", std::string(" \t\r\n\v\f\x01\x1f", 8) + std::string(1, '\0'), 0, {}},
    {"CtrlZAfterLastLineEnd", kTwo + "\x1a" "junk that is no number\r\n", 2, {{10, 20, 30}, {40, 50, 60}}},
    {"CtrlZInsideRecord", "1 2\x1a" "3\n", 1, {{1, 2, 0}}},
    {"CrAloneIsNoLineEnd", "1 2 3\r4 5 6\r7 8 9\r", 1, {{1, 2, 3}}},
    {"EmptyLinesAndIndentBetween", "\n\n   1 2 3\n\n\n\t 4 5 6\n", 2, {{1, 2, 3}, {4, 5, 6}}},
    {"TabsAndSpaces", "1\t\t2    3\n", 1, {{1, 2, 3}}},
    {"NulAndControlsAsBlanks", std::string("1\0" "2\x07" "3\n", 6), 1, {{1, 2, 3}}},
    {"ExtraColumnsAndWords", "1 2 3 4 five, 6e?\n7 8 9 x\n", 2, {{1, 2, 3}, {7, 8, 9}}},
    {"HighBytesAfterThirdNumber", "1 2 3 \xe9\xff\x80\n", 1, {{1, 2, 3}}},
    {"CommaAfterThirdNumber", "1 2 3 ,4,5\n", 1, {{1, 2, 3}}},
    {"MissingNumbersFromNextLine", "10 20\n30 40 50\n60 70 80\n", 2, {{10, 20, 30}, {60, 70, 80}}},
    {"NumbersSpreadOverLines", "1\n\n2\n3 junk\n4 5 6\n", 2, {{1, 2, 3}, {4, 5, 6}}},
    {"LastLineTwoNumbers", "1 2 3\n4 5\n", 2, {{1, 2, 3}, {4, 5, 0}}},
    {"LastLineOneNumber", "7", 1, {{7, 0, 0}}},
};

class CountTest : public ReaderTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountTest, CountsRecordsAndReadsTheirAngles) {
    const CountCase& c = GetParam();
    const ReadResult r = ReadText(c.text);
    ASSERT_EQ(r.count, c.count);
    ASSERT_EQ(c.records.size(), static_cast<std::size_t>(c.count));
    for (std::int32_t i = 1; i <= r.count; ++i) {
        const TDat& d = r.data[static_cast<std::size_t>(i)];
        const auto& e = c.records[static_cast<std::size_t>(i - 1)];
        EXPECT_EQ(d.Strike, e[0]) << "record " << i;
        EXPECT_EQ(d.Dip, e[1]) << "record " << i;
        EXPECT_EQ(d.Rake, e[2]) << "record " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CountTest, ::testing::ValuesIn(kCountCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- number syntax and values ----

struct ValueCase {
    const char* token;
    std::uint32_t bits;  // the stored single value
};

const ValueCase kValueCases[] = {
    {"10", 0x41200000},
    {"+10", 0x41200000},
    {"-2.5", 0xc0200000},
    {"5.", 0x40a00000},
    {".5", 0x3f000000},
    {"1e1", 0x41200000},
    {"1E+02", 0x42c80000},
    {"25e-1", 0x40200000},
    {".", 0x00000000},
    {"e5", 0x00000000},
    {"+.E-7", 0x00000000},
    {"-0", 0x80000000},  // the sign is applied last, also to zero
    {"-e5", 0x80000000},
    {"0e99999999999999", 0x00000000},
    {"123.4", 0x42f6cccd},
    {"0.1", 0x3dcccccd},
    {"000000000000000000000000000000000000000000000000000000000000045", 0x42340000},
    {"1e-50", 0x00000000},             // below single: zero, no error
    {"1e-45", 0x00000001},             // the smallest subnormal
    {"1e-99999999999", 0x00000000},    // exponent beyond 32 bits
    {"1e-4940", 0x00000000},           // beyond the extended range
    {"3.4028235e38", 0x7f7fffff},
    {"3.4028235677973366e38", 0x7f7fffff},  // just below the rounding to overflow
    // Long runs of digits without an exponent, on both sides of 38 digits
    // before the point (leading zeros aside).
    {"99999999999999999999999999999999999999", 0x7e967699},
    {"-00000099999999999999999999999999999999999999.9", 0xfe967699},
    {"340282346638528859811704183484516925440", 0x7f7fffff},
    // The decimal passes through extended precision before it is rounded to
    // single: a value just above a single tie lands on the tie and goes to
    // even, where a direct rounding would go up.
    {"16777217.00000000000000001", 0x4b800000},
    {"1.0000000596046447753906250001", 0x3f800000},
};

class ValueTest : public ReaderTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueTest, StoresTheRoundedValue) {
    const ValueCase& c = GetParam();
    const ReadResult r = ReadText(std::string(c.token) + " " + c.token + " 0\n");
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(FloatBits(r.data[1].Strike), c.bits) << c.token;
    EXPECT_EQ(FloatBits(r.data[1].Dip), c.bits) << c.token;
}

// The token spelled out in letters and digits: "+1.5e-3" is Plus1Point5eMinus3.
std::string TokenName(const ::testing::TestParamInfo<ValueCase>& info) {
    std::string name;
    for (const char* c = info.param.token; *c != '\0'; ++c) {
        if (*c == '+') name += "Plus";
        else if (*c == '-') name += "Minus";
        else if (*c == '.') name += "Point";
        else name += *c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Tokens, ValueTest, ::testing::ValuesIn(kValueCases), TokenName);

TEST_F(ReaderTest, SixtyFourCharacterTokenIsANumber) {
    const std::string token = std::string(62, '0') + "12";
    ASSERT_EQ(token.size(), 64u);
    const ReadResult r = ReadText(token + " 1 2\n");
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.data[1].Strike, 12.0f);
}

// ---- invalid numbers ----

struct InvalidCase {
    const char* name;
    std::string text;
    long long line;
    std::string token;
};

const InvalidCase kInvalidCases[] = {
    {"LoneMinus", "- 1 2\n", 1, "-"},
    {"LonePlus", "1 + 2\n", 1, "+"},
    {"ExponentWithoutDigit", "1 2 1e\n", 1, "1e"},
    {"ExponentSignWithoutDigit", "1e+ 2 3\n", 1, "1e+"},
    {"SecondPoint", "1.2.3 4 5\n", 1, "1.2.3"},
    {"DecimalComma", "10,5 20 30\n", 1, "10,5"},
    {"CommaSeparated", "10,20,30\n", 1, "10,20,30"},
    {"Hexadecimal", "0x10 1 2\n", 1, "0x10"},
    {"Dollar", "$10 1 2\n", 1, "$10"},
    {"LetterD", "1d2 1 2\n", 1, "1d2"},
    {"TrailingLetter", "12a 1 2\n", 1, "12a"},
    {"Infinity", "inf 1 2\n", 1, "inf"},
    {"ColumnTitles", "Strike Dip Rake\n10 20 30\n", 1, "Strike"},
    {"Utf8ByteOrderMark", "\xef\xbb\xbf" "10 20 30\n", 1, "\xef\xbb\xbf" "10"},
    {"Utf16ByteOrderMark", std::string("\xff\xfe" "1\0 \0" "2\0 \0" "3\0", 12), 1, "\xff\xfe" "1"},
    {"OnALaterLine", "1 2 3\n\n\n4 x 6\n", 4, "x"},
    {"InTheNextLineOfARecord", "1 2\n  abc def\n", 2, "abc"},
    // A run of more than 64 characters is no number.
    {"SixtyFiveDigits", std::string(65, '1') + " 2 3\n", 1, std::string(64, '1') + "..."},
    {"SeventyDigits", "1 " + std::string(70, '7') + " 3\n", 1, std::string(64, '7') + "..."},
    // A value too large for single precision fails the counting pass.
    {"TooLargeForSingle", "1e39 2 3\n", 1, "1e39"},
    {"TooLargeNegative", "1 2 -1e39\n", 1, "-1e39"},
    {"JustAboveTheLargestSingle", "3.4028235677973367e38 0 0\n", 1, "3.4028235677973367e38"},
    {"BeyondTheExtendedRange", "1e5000 0 0\n", 1, "1e5000"},
    {"ThirtyNineDigits", "0 0 340282357000000000000000000000000000000\n", 1,
     "340282357000000000000000000000000000000"},
    {"ThirtyNineDigitsAfterZeros", "0 -000400000000000000000000000000000000000000.5 0\n", 1,
     "-000400000000000000000000000000000000000000.5"},
    {"ExponentBeyond32Bits", "1 1e99999999999 0\n", 1, "1e99999999999"},
};

class InvalidTest : public ReaderTest, public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(InvalidTest, CountingFailsWithTheLineAndToken) {
    const InvalidCase& c = GetParam();
    const EInOutError e = InOutErrorOf([&] { CountRecordsInText(c.text, "faults.txt"); });
    EXPECT_EQ(e.ErrorCode(), io_codes::InvalidNumber);
    EXPECT_STREQ(e.what(), "入力値が数値ではありません");
    EXPECT_EQ(e.Line(), c.line);
    EXPECT_EQ(e.Token(), c.token);
    EXPECT_EQ(e.Path(), "faults.txt");
}

INSTANTIATE_TEST_SUITE_P(Tokens, InvalidTest, ::testing::ValuesIn(kInvalidCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderTest, FirstInvalidTokenOfARecordIsReported) {
    const EInOutError e = InOutErrorOf([] { CountRecordsInText("1 2 3\nfoo bar baz\n", "f"); });
    EXPECT_EQ(e.Line(), 2);
    EXPECT_EQ(e.Token(), "foo");
}

// ---- the value pass ----

TEST_F(ReaderTest, ValuePassTouchesOnlyTheThreeAnglesOfRecordsOneToCount) {
    TDat marked;
    marked.Strike = marked.Dip = marked.Rake = -7;
    marked.Faz = 1;
    marked.Fpl = 2;
    marked.Saz = 3;
    marked.Spl = 4;
    marked.Sense = 'X';
    TDatArray data(4, marked);
    // Count 2 of a file with three records: the third record, even an
    // invalid one, is never read.
    ReadRecordsFromText("1 2 3\n4 5 6\nnot a number\n", "f", 2, data);
    for (std::size_t i : {0u, 3u}) EXPECT_EQ(data[i].Strike, -7) << i;
    for (std::size_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(data[i].Strike, 3 * i - 2.0f);
        EXPECT_EQ(data[i].Rake, 3 * i + 0.0f);
        EXPECT_EQ(data[i].Faz, 1);
        EXPECT_EQ(data[i].Fpl, 2);
        EXPECT_EQ(data[i].Saz, 3);
        EXPECT_EQ(data[i].Spl, 4);
        EXPECT_EQ(data[i].Sense, 'X');
    }
}

TEST_F(ReaderTest, ValuePassGivesZerosWhenTheDataEndEarly) {
    TDatArray data(5);
    data[3].Strike = 9;  // zeros are stored, not merely left
    ReadRecordsFromText("1 2 3\n4 5", "f", 4, data);
    EXPECT_EQ(data[2].Dip, 5);
    EXPECT_EQ(data[2].Rake, 0);
    EXPECT_EQ(data[3].Strike, 0);
    EXPECT_EQ(data[4].Rake, 0);
}

TEST_F(ReaderTest, ValuePassFailsOnAnInvalidNumberAfterStoringEarlierRecords) {
    TDatArray data(3);
    const EInOutError e = InOutErrorOf([&] { ReadRecordsFromText("1 2 3\n4 oops 6\n", "f", 2, data); });
    EXPECT_EQ(e.ErrorCode(), io_codes::InvalidNumber);
    EXPECT_EQ(e.Line(), 2);
    EXPECT_EQ(data[1].Rake, 3);
    EXPECT_EQ(data[2].Strike, 4);
}

TEST_F(ReaderTest, ValuePassRaisesOverflowForAValueTooLargeForSingle) {
    for (const char* text : {"1 2 3\n1e39 0 0\n", "1 2 3\n0 0 -3.4028235677973367e38\n", "1 2 3\n1e9999 0 0\n"}) {
        TDatArray data(3);
        EXPECT_THROW(ReadRecordsFromText(text, "f", 2, data), EOverflow) << text;
        EXPECT_EQ(data[1].Strike, 1) << text;
    }
    // The overflow of the reader's own arithmetic (100 * 10^4931 is beyond
    // extended) leaves no flag behind for the operations that follow.
    ClearFloatingPointErrors();
    EXPECT_THROW(CountRecordsInText("100e4931 0 0\n", "f"), EInOutError);
    EXPECT_NO_THROW(CheckFloatingPointErrors());
}

// ---- real files ----

class ReaderFileTest : public ReaderTest {
protected:
    TTempFolder dir;
};

// A text larger than one read block, with a token, a CR LF and a Ctrl-Z
// free stretch around every 64 KiB boundary: the file gives the same records
// as the text in memory.
TEST_F(ReaderFileTest, FileAcrossBlockBoundariesReadsLikeTheText) {
    std::string text;
    for (int i = 0; text.size() < 3 * 65536 + 500; ++i) {
        text += std::to_string(i % 360) + "." + std::to_string(i % 10) + "  " + std::to_string(i % 91) + " -" +
                std::to_string(i % 180) + ".25 comment " + std::string(static_cast<std::size_t>(i % 7), 'x') + "\r\n";
    }
    const std::string path = testing::WriteFile(dir / "big.txt", text);
    const std::int32_t count = CountRecords(path);
    const ReadResult expected = ReadText(text);
    ASSERT_EQ(count, expected.count);
    TDatArray data(static_cast<std::size_t>(count) + 1);
    ReadRecords(path, count, data);
    for (std::int32_t i = 1; i <= count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ASSERT_EQ(data[k].Strike, expected.data[k].Strike) << i;
        ASSERT_EQ(data[k].Dip, expected.data[k].Dip) << i;
        ASSERT_EQ(data[k].Rake, expected.data[k].Rake) << i;
    }
    EXPECT_EQ(data[static_cast<std::size_t>(count)].Rake, -static_cast<float>((count - 1) % 180) - 0.25f);
}

TEST_F(ReaderFileTest, InvalidNumberInAFileCarriesItsPath) {
    const std::string path = testing::WriteFile(dir / "bad.txt", "1 2 3\n1 2 abc\n");
    const EInOutError e = InOutErrorOf([&] { CountRecords(path); });
    EXPECT_EQ(e.ErrorCode(), io_codes::InvalidNumber);
    EXPECT_EQ(e.Path(), path);
    EXPECT_EQ(e.Line(), 2);
    // The failed pass has closed the file.
    EXPECT_TRUE(testing::IsUnlocked(path));
}

TEST_F(ReaderFileTest, FileIsClosedAfterEachPass) {
    const std::string path = testing::WriteFile(dir / "ok.txt", kTwo);
    EXPECT_EQ(CountRecords(path), 2);
    EXPECT_TRUE(testing::IsUnlocked(path));
    TDatArray data(3);
    ReadRecords(path, 2, data);
    EXPECT_TRUE(testing::IsUnlocked(path));
    EXPECT_EQ(data[2].Rake, 60);
}

TEST_F(ReaderFileTest, FileChangedBetweenThePasses) {
    const std::string path = testing::WriteFile(dir / "f.txt", "1 2 3\n4 5 6\n7 8 9\n");
    const std::int32_t count = CountRecords(path);
    testing::WriteFile(path, "1 2 3\n");
    TDatArray data(static_cast<std::size_t>(count) + 1);
    ReadRecords(path, count, data);
    EXPECT_EQ(data[1].Rake, 3);
    EXPECT_EQ(data[3].Strike, 0);
    testing::WriteFile(path, "1 2 3\n4 five 6\n7 8 9\n");
    const EInOutError e = InOutErrorOf([&] { ReadRecords(path, count, data); });
    EXPECT_STREQ(e.what(), "入力値が数値ではありません");
}

struct OpenFailureCase {
    const char* name;
    std::string relativePath;  // inside the test folder
    int code;
    const char* text;
};

const OpenFailureCase kOpenFailures[] = {
    {"MissingFile", "missing.txt", 2, "ファイルが見つかりません"},
    {"MissingFolder", "no-such-folder/faults.txt", 3, "ファイル名の指定が間違っています"},
    {"FileAsFolder", "plain.txt/faults.txt", 3, "ファイル名の指定が間違っています"},
    {"Folder", "folder", 5, "ファイルへのアクセスが拒否されました"},
};

class ReaderOpenFailureTest : public ReaderFileTest, public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(ReaderOpenFailureTest, BothPassesFail) {
    const OpenFailureCase& c = GetParam();
    testing::WriteFile(dir / "plain.txt", "1 2 3\n");
    std::filesystem::create_directory(dir / "folder");
    const std::string path = dir / c.relativePath;
    for (int pass = 0; pass < 2; ++pass) {
        const EInOutError e = InOutErrorOf([&] {
            TDatArray data(1);
            if (pass == 0) CountRecords(path);
            else ReadRecords(path, 0, data);
        });
        EXPECT_EQ(e.ErrorCode(), c.code) << "pass " << pass;
        EXPECT_STREQ(e.what(), c.text);
        EXPECT_EQ(e.Path(), path);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ReaderOpenFailureTest, ::testing::ValuesIn(kOpenFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderFileTest, FileHeldByAWriterCannotBeRead) {
    const std::string path = testing::WriteFile(dir / "held.txt", kTwo);
    {
        testing::ForeignLock writer(path, F_WRLCK);
        const EInOutError e = InOutErrorOf([&] { CountRecords(path); });
        EXPECT_EQ(e.ErrorCode(), io_codes::SharingViolation);
        EXPECT_STREQ(e.what(), "I/O エラー (32)");
    }
    {
        // Other readers do not stand in the way.
        testing::ForeignLock reader(path, F_RDLCK);
        EXPECT_EQ(CountRecords(path), 2);
    }
}

TEST_F(ReaderFileTest, PermissionDeniedForAnUnprivilegedUser) {
    dir.OpenToAll();
    const std::string path = testing::WriteFile(dir / "secret.txt", kTwo);
    ::chmod(path.c_str(), 0200);
    const auto code = testing::RunInChild(testing::BecomeUnprivileged, [&] {
        try {
            CountRecords(path);
            return 0;
        } catch (const EInOutError& e) {
            return e.ErrorCode();
        }
    });
    ASSERT_TRUE(code.has_value());
    ASSERT_NE(*code, -1) << "could not drop privileges";
    EXPECT_EQ(*code, io_codes::AccessDenied);
}

TEST_F(ReaderFileTest, TooManyOpenFiles) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer runtimes need descriptors of their own to report and check";
#endif
    const std::string path = testing::WriteFile(dir / "f.txt", kTwo);
    const auto code = testing::RunInChild(
        [] {
            // Use up every descriptor the lowered limit allows.
            struct rlimit limit {16, 16};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
            while (::open("/dev/null", O_RDONLY) >= 0) {
            }
            return true;
        },
        [&] {
            try {
                CountRecords(path);
                return 0;
            } catch (const EInOutError& e) {
                return e.ErrorCode();
            }
        });
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, io_codes::TooManyOpenFiles);
}

TEST_F(ReaderFileTest, ReadFailureFailsBothPasses) {
    // Reading a process's memory at address 0 fails with EIO.
    const std::string path = "/proc/self/mem";
    const EInOutError count = InOutErrorOf([&] { CountRecords(path); });
    EXPECT_EQ(count.ErrorCode(), 1000 + EIO);
    EXPECT_EQ(std::string(count.what()), "I/O エラー (" + std::to_string(1000 + EIO) + ")");
    TDatArray data(2);
    const EInOutError read = InOutErrorOf([&] { ReadRecords(path, 1, data); });
    EXPECT_EQ(read.ErrorCode(), 1000 + EIO);
}

}  // namespace
}  // namespace pelvaro
