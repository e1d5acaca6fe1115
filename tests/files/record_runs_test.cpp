// The runs in which the threaded reader counts and reads a text, against one
// pass over the same text: each run begins at a line start where one pass
// begins a record, the runs follow each other in order, and one pass from a
// run's start finds the records, values and lines that one pass over the
// whole text finds there. The merging of the runs relies on exactly this.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/input_reader.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "support/error_capture.h"

namespace pelvaro {
namespace {

constexpr std::size_t kKiB = 1024;
constexpr int kThreads = 4;
const std::string kName = "input.txt";

// Copies of a pattern up to about `bytes` bytes.
std::string Repeat(const std::string& pattern, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + pattern.size());
    while (text.size() < bytes) text += pattern;
    return text;
}

TDatArray ReadAll(std::string_view text, std::int32_t count) {
    TDatArray data(static_cast<std::size_t>(count) + 1);
    ReadRecordsFromText(text, kName, count, data);
    return data;
}

bool SameAngles(const TDat& a, const TDat& b) {
    return std::bit_cast<std::uint32_t>(a.Strike) == std::bit_cast<std::uint32_t>(b.Strike) &&
           std::bit_cast<std::uint32_t>(a.Dip) == std::bit_cast<std::uint32_t>(b.Dip) &&
           std::bit_cast<std::uint32_t>(a.Rake) == std::bit_cast<std::uint32_t>(b.Rake);
}

// Index of the first record where two reads differ (0 when none does).
std::size_t FirstDifference(const TDatArray& a, std::size_t aFrom, const TDatArray& b,
                            std::size_t bFrom, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!SameAngles(a[aFrom + i], b[bFrom + i])) return i + 1;
    return 0;
}

struct TRunsCase {
    const char* name;
    std::string text;
    std::size_t minRuns;  // at least this many runs are found
};

std::vector<TRunsCase> Cases() {
    std::vector<TRunsCase> cases;
    cases.push_back({"one record a line", Repeat("10.5 20 -30\n", 1200 * kKiB), 4});
    cases.push_back({"CR LF, tabs, blank lines and the rest of a line",
                     Repeat("\t1.5e1  2 3 anything else\r\n\r\n  -4 5.25 6\r\n", 1100 * kKiB), 4});
    // Most line starts lie inside a record (the first of its two lines is
    // the longer): the runs either fit or give way to one pass.
    std::string twoLines;
    for (int i = 0; twoLines.size() < 1100 * kKiB; ++i)
        twoLines += std::to_string(i % 360) + " 45" + std::string(24, ' ') + "\n" + std::to_string(i % 181 - 90) + " the rest\n";
    cases.push_back({"every record over two lines", twoLines, 1});
    // Lines longer than a reading block.
    cases.push_back({"lines longer than a block", Repeat("7 8 9" + std::string(300 * kKiB, ' ') + "\n", 1300 * kKiB), 2});
    // The last runs hold no record: the last run found begins after it.
    cases.push_back({"only blanks after the records", Repeat("1 2 3\n", 300 * kKiB) + Repeat("  \n\n", 800 * kKiB), 2});
    // The data end inside the second run: no run after it is taken.
    cases.push_back({"byte 26 in the second run",
                     Repeat("1 2 3\n", 400 * kKiB) + "4 5\x1a" + "6\n" + Repeat("x y z\n", 700 * kKiB), 2});
    return cases;
}

TEST(RecordRunsTest, EveryRunBeginsWhereOnePassBeginsARecord) {
    InitFloatingPoint();
    for (const TRunsCase& c : Cases()) {
        {
            SCOPED_TRACE(c.name);
            const std::string_view text = c.text;
            const std::int32_t count = CountRecordsInText(text, kName);
            TRecordRuns runs;
            ASSERT_EQ(CountRecordsInText(text, kName, kThreads, runs), count);
            ASSERT_EQ(runs.Start.size(), runs.FirstRecord.size());
            ASSERT_GE(runs.Start.size(), c.minRuns);
            EXPECT_EQ(runs.Start[0], 0u);
            EXPECT_EQ(runs.FirstRecord[0], 1);
            const TDatArray whole = ReadAll(text, count);
            for (std::size_t k = 1; k < runs.Start.size(); ++k) {
                SCOPED_TRACE(::testing::Message() << "run " << k << " at byte " << runs.Start[k]);
                const std::size_t start = runs.Start[k];
                const std::int32_t first = runs.FirstRecord[k];
                EXPECT_GT(start, runs.Start[k - 1]);
                ASSERT_LT(start, text.size());
                EXPECT_EQ(text[start - 1], '\n');
                EXPECT_GT(first, runs.FirstRecord[k - 1]);
                EXPECT_LE(first, count + 1);
                // The records before the run end before its start, and one
                // pass from its start reads the rest of them.
                EXPECT_EQ(CountRecordsInText(text.substr(0, start), kName), first - 1);
                const std::string_view rest = text.substr(start);
                const std::int32_t restCount = CountRecordsInText(rest, kName);
                ASSERT_EQ(restCount, count - first + 1);
                const TDatArray tail = ReadAll(rest, restCount);
                EXPECT_EQ(FirstDifference(whole, static_cast<std::size_t>(first), tail, 1,
                                          static_cast<std::size_t>(restCount)),
                          0u);
            }
            // The value pass in the runs stores what one pass stores.
            TDatArray inRuns(static_cast<std::size_t>(count) + 1);
            ReadRecordsFromText(text, kName, count, inRuns, runs);
            EXPECT_EQ(FirstDifference(whole, 1, inRuns, 1, static_cast<std::size_t>(count)), 0u);
        }
    }
}

// An error in a later run carries the line of one pass: the run's own line
// after the line ends of the text before its start.
TEST(RecordRunsTest, AnErrorInALaterRunHasTheLineOfOnePass) {
    InitFloatingPoint();
    const std::string before = Repeat("1 2 3\n\n", 800 * kKiB);
    const std::string after = Repeat("4 5 6\n", 600 * kKiB);
    const std::string valid = before + "7 8 9\n" + after;
    const std::string invalid = before + "7 8 9x\n" + after;
    TRecordRuns runs;
    CountRecordsInText(valid, kName, kThreads, runs);
    ASSERT_GE(runs.Start.size(), 4u);
    // The run that holds the invalid number: the third.
    std::size_t k = 0;
    while (k + 1 < runs.Start.size() && runs.Start[k + 1] <= before.size()) ++k;
    ASSERT_EQ(k, 2u);

    const EInOutError onePass = testing::InOutErrorOf([&] { CountRecordsInText(invalid, kName); });
    TRecordRuns invalidRuns;
    const EInOutError inRuns = testing::InOutErrorOf([&] { CountRecordsInText(invalid, kName, kThreads, invalidRuns); });
    EXPECT_EQ(inRuns.ErrorCode(), onePass.ErrorCode());
    EXPECT_EQ(inRuns.Line(), onePass.Line());
    EXPECT_EQ(inRuns.Token(), "9x");

    const std::string_view rest = std::string_view(invalid).substr(runs.Start[k]);
    const EInOutError fromRun = testing::InOutErrorOf([&] { CountRecordsInText(rest, kName); });
    const auto lineEndsBefore =
        std::count(invalid.begin(), invalid.begin() + static_cast<std::ptrdiff_t>(runs.Start[k]), '\n');
    EXPECT_EQ(fromRun.Line() + lineEndsBefore, onePass.Line());
}

// Runs that the counting pass cannot have found are refused, not read.
TEST(RecordRunsTest, RunsOutOfOrderAreRefused) {
    InitFloatingPoint();
    const std::string text = Repeat("1 2 3\n", 600 * kKiB);
    TRecordRuns runs;
    const std::int32_t count = CountRecordsInText(text, kName, 2, runs);
    ASSERT_EQ(runs.Start.size(), 2u);
    TDatArray data(static_cast<std::size_t>(count) + 1);
    for (const auto& spoil : std::vector<void (*)(TRecordRuns&)>{
             [](TRecordRuns& r) { r.Start[0] = 6; },
             [](TRecordRuns& r) { r.FirstRecord[1] = r.FirstRecord[0]; },
             [](TRecordRuns& r) { r.Start[1] = r.Start[0]; },
             [](TRecordRuns& r) { r.FirstRecord.pop_back(); },
         }) {
        TRecordRuns spoilt = runs;
        spoil(spoilt);
        EXPECT_THROW(ReadRecordsFromText(text, kName, count, data, spoilt), std::invalid_argument);
    }
}

}  // namespace
}  // namespace pelvaro
