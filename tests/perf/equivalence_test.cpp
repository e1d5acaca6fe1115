// Large generated inputs converted on several threads (the reader's runs, the
// passes and the output on parts, large output blocks) and as the desktop
// converts them (one thread, 128-byte blocks): output bytes, messages and
// exit status must be the same.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "converter.h"
#include "faultdata/fault_data.h"
#include "geometry/directional_operations.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace pelvaro;

namespace {

struct TRun {
    int Status = -1;
    std::string Output;  // empty when no output file was made
    bool OutputExists = false;
    std::string Errors;
};

class EquivalenceTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) { return temp_.Write(name, text); }

    // Converts input (a path, or "-" for the file stdinPath on standard
    // input) with extra arguments, plain or fast.
    TRun Convert(const std::string& input, bool plain, int threads, const std::vector<std::string>& extra = {},
                 const std::string& stdinPath = "") {
        const std::string out = temp_ / (plain ? "plain.out" : "fast.out");
        fs::remove(out);
        std::vector<std::string> arguments{input, "-o", out};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        std::ostringstream errors;
        TConverterStreams streams;
        streams.Errors = &errors;
        const int in = stdinPath.empty() ? -1 : ::open(stdinPath.c_str(), O_RDONLY);
        if (in >= 0) streams.Input = in;
        TConverterTuning tuning = plain ? TConverterTuning::Plain() : TConverterTuning{};
        if (!plain) tuning.Threads = threads;
        TRun run;
        run.Status = RunConverter(arguments, streams, tuning);
        if (in >= 0) ::close(in);
        run.Errors = errors.str();
        run.OutputExists = fs::exists(out);
        if (run.OutputExists) run.Output = pelvaro::testing::TTempFolder::Read(out);
        return run;
    }

    // The plain run, then the fast one on each thread count: all alike.
    TRun ExpectSameOnEveryRoute(const std::string& input, const std::vector<std::string>& extra = {},
                                const std::string& stdinPath = "") {
        const TRun plain = Convert(input, true, 1, extra, stdinPath);
        for (int threads : {2, 3, 8}) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            const TRun fast = Convert(input, false, threads, extra, stdinPath);
            EXPECT_EQ(fast.Status, plain.Status);
            EXPECT_EQ(fast.Errors, plain.Errors);
            EXPECT_EQ(fast.OutputExists, plain.OutputExists);
            EXPECT_EQ(fast.Output.size(), plain.Output.size());
            // No megabytes of text in a failure message: the first line that differs.
            if (fast.Output != plain.Output) {
                std::size_t at = 0;
                while (at < fast.Output.size() && at < plain.Output.size() && fast.Output[at] == plain.Output[at]) ++at;
                const std::size_t lineStart = plain.Output.rfind('\n', at) == std::string::npos ? 0 : plain.Output.rfind('\n', at) + 1;
                ADD_FAILURE() << "outputs differ at byte " << at << ": plain line '"
                              << plain.Output.substr(lineStart, plain.Output.find('\n', at) - lineStart) << "'";
            }
        }
        return plain;
    }

    pelvaro::testing::TTempFolder temp_;
};

// A number as a file might hold it.
std::string Text(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Angles that end near a rounding boundary, on the residues of horizontal
// and vertical lines, outside the usual ranges, in exponent form and huge.
std::string AwkwardAngle(std::mt19937_64& random, int which) {
    static const char* const kFixed[] = {
        "0",     "90",     "180",    "-180",   "360",    "-360",   "270",    "-90",    "29.5",   "149.5",
        "209.5", "329.5",  "29.4999", "29.4997", "0.05",  "-0.05",  "0.25",   "12.35",  "359.96", "-0.04",
        "89.9",  "-7920",  "-8000",  "-1530",  "-1531",  "1e2",    "2.5e1",  ".5",     "5.",     "+45",
        "1e19",  "1e10",   "-1e10",  "0.0001", "-0.0001", "1e-50", "89.95",  "269.95", "269.96", "99999.95",
        "123456.7", "7200", "-7200.5", "1234567", "3e20", "1.05",  "0.45",  "720",    "400",    "-1600"};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kFixed)) - 1);
    switch (which % 4) {
    case 0: return kFixed[pick(random)];
    case 1: {
        // A value a hair from a twentieth of a degree.
        std::uniform_int_distribution<int> twentieths(-7200, 7200);
        std::uniform_real_distribution<double> hair(-2e-5, 2e-5);
        return Text(twentieths(random) / 20.0 + hair(random), 7);
    }
    case 2: {
        std::uniform_real_distribution<double> wide(-1e6, 1e6);
        return Text(wide(random), 3);
    }
    default: {
        std::uniform_int_distribution<int> tenths(-3600, 3600);
        return Text(tenths(random) / 10.0, 1);
    }
    }
}

// count records: mostly ordinary one-decimal angles, every fifth line an
// awkward one, with the blank and line-end forms the reader accepts.
std::string GeneratedInput(int count, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> strike(0, 3599), dip(0, 900), rake(-1800, 1800), kind(0, 19);
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * 24);
    for (int i = 0; i < count; ++i) {
        const int k = kind(random);
        std::string s = Text(strike(random) / 10.0, 1), d = Text(dip(random) / 10.0, 1), r = Text(rake(random) / 10.0, 1);
        if (k < 4) {
            (k % 2 ? s : r) = AwkwardAngle(random, k + i);
            if (k == 3) d = AwkwardAngle(random, i);
        }
        switch (k) {
        case 4: text += s + "\t" + d + "   " + r + "\r\n"; break;          // tabs, CR LF
        case 5: text += "  " + s + " " + d + " " + r + " extra columns, 1e\n"; break;
        case 6: text += s + " " + d + "\n" + r + " the rest of the next line\n"; break;  // split over two lines
        case 7: text += "\n" + s + " " + d + " " + r + "\n"; break;         // an empty line first
        default: text += s + " " + d + " " + r + "\n"; break;
        }
    }
    return text;
}

TEST_F(EquivalenceTest, LargeGeneratedFileGivesTheSameBytesOnEveryRoute) {
    const std::string input = Write("large.txt", GeneratedInput(200000, 1));
    const TRun plain = ExpectSameOnEveryRoute(input);
    EXPECT_EQ(plain.Status, kExitSuccess) << plain.Errors;
    EXPECT_GT(plain.Output.size(), 200000u * 28u);
    // The same bytes from standard input, read once into memory.
    ExpectSameOnEveryRoute("-", {}, input);
}

TEST_F(EquivalenceTest, TableGivesTheSameTextsOnEveryRoute) {
    const std::string input = Write("table.txt", GeneratedInput(30000, 2));
    const TRun plain = ExpectSameOnEveryRoute(input, {"--table"});
    EXPECT_EQ(plain.Status, kExitSuccess) << plain.Errors;
}

TEST_F(EquivalenceTest, RecordsOverTwoLinesEverywhereStillSplitRight) {
    // Every record takes two lines, so a run that begins at a line start
    // begins inside a record half of the time.
    std::string text;
    for (int i = 0; i < 60000; ++i) text += std::to_string(i % 360) + " 45\n" + std::to_string(i % 181 - 90) + " x\n";
    const TRun plain = ExpectSameOnEveryRoute(Write("two-lines.txt", text));
    EXPECT_EQ(plain.Status, kExitSuccess) << plain.Errors;
}

// A line of ordinary records.
std::string OrdinaryLines(int count, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> strike(0, 3599), dip(0, 900), rake(-1800, 1800);
    std::string text;
    for (int i = 0; i < count; ++i)
        text += Text(strike(random) / 10.0, 1) + " " + Text(dip(random) / 10.0, 1) + " " + Text(rake(random) / 10.0, 1) + "\n";
    return text;
}

// Failures and messages, placed in the first and in the later parts of the
// data: the same message, line and exit status, no output, and the same
// "Zero divide" warnings in the same order.
struct TFailureCase {
    const char* name;
    std::string text;
};

TEST_F(EquivalenceTest, FailuresAndWarningsAreThoseOfOneThread) {
    const std::string a = OrdinaryLines(40000, 3), b = OrdinaryLines(40000, 4), c = OrdinaryLines(40000, 5);
    const std::string zero = "0 1e21 1e21\n";     // zero-length slip vector: a warning
    const std::string badStrike = "4e21 30 0\n";  // invalid operation in the fault-plane pass
    const std::string badRake = "10 30 4e21\n";   // invalid operation in the slip pass
    const TFailureCase cases[] = {
        {"invalid number late", a + b + "1 2 x3\n" + c},
        {"invalid numbers early and late", a + "1,5 2 3\n" + b + "1 2 x\n" + c},
        {"too large for single late", a + b + "1e39 2 3\n" + c},
        {"warnings in every part", a + zero + b + zero + zero + c + zero},
        {"fault-plane failure after warnings", a + zero + b + badStrike + c},
        {"slip failure after warnings", a + zero + b + zero + badRake + zero + c + zero},
        {"slip failure early, fault-plane failure late", zero + badRake + a + b + badStrike + c},
        {"end of data in the middle", a + b + "\x1a" + "never read: 1 2 x\n" + c},
    };
    for (const TFailureCase& failure : cases) {
        SCOPED_TRACE(failure.name);
        ExpectSameOnEveryRoute(Write("case.txt", failure.text));
    }
    // The messages themselves, once: the line of a late invalid number.
    const TRun late = Convert(Write("late.txt", a + b + "1 2 x3\n" + c), false, 2);
    EXPECT_EQ(late.Status, kExitFailure);
    EXPECT_NE(late.Errors.find(":80001: invalid number 'x3'"), std::string::npos) << late.Errors;
    EXPECT_FALSE(late.OutputExists);
    const TRun warned = Convert(Write("warned.txt", a + zero + b + zero + badRake + zero + c), false, 2);
    EXPECT_EQ(warned.Status, kExitFailure);
    std::size_t warnings = 0;
    for (std::size_t at = warned.Errors.find("Zero divide"); at != std::string::npos; at = warned.Errors.find("Zero divide", at + 1)) ++warnings;
    EXPECT_EQ(warnings, 2u) << warned.Errors;
}

// A flag raised before a record (by code that runs between the records of a
// pass, or before a single record) ends that record at its first step, with
// one test per record as with one per step.
void RaiseDivisionByZeroFlag() {
    volatile long double zero = 0.0L;
    volatile long double quotient = 1.0L / zero;
    (void)quotient;
}

// Raises the flag while taking the text of one chosen cell.
class TFlagRaisingGrid final : public TGridCells {
public:
    int Row = 0;
    void SetCell(int, int row, std::string_view) override {
        if (row == Row) RaiseDivisionByZeroFlag();
    }
};

TEST(RecordChecksTest, AFlagRaisedBeforeARecordEndsItAtItsFirstStep) {
    InitFloatingPoint();
    TDat d;
    d.Strike = 30;
    d.Dip = 45;
    d.Rake = 90;
    RaiseDivisionByZeroFlag();
    EXPECT_THROW(ComputeFaultPlane(d), EZeroDivide);
    EXPECT_EQ(d.Faz, 0.0f);
    RaiseDivisionByZeroFlag();
    EXPECT_THROW(ComputeSlipLine(d), EZeroDivide);
    EXPECT_EQ(d.Sense, 0);

    TDataSet set;
    ResizeData(set, 5);
    set.DataCount = 5;
    for (std::size_t i = 1; i <= 5; ++i) set.Data[i] = d;
    TFlagRaisingGrid grid;
    grid.Row = 2;
    EXPECT_THROW(ComputeFaultPlanes(set, grid), EZeroDivide);
    EXPECT_EQ(set.Data[2].Faz, 120.0f);  // written before its cells
    EXPECT_EQ(set.Data[3].Faz, 0.0f);
    EXPECT_THROW(ComputeSlipLines(set, grid), EZeroDivide);
    EXPECT_EQ(set.Data[2].Sense, 'R');
    EXPECT_EQ(set.Data[3].Sense, 0);
    InitFloatingPoint();
}

}  // namespace
