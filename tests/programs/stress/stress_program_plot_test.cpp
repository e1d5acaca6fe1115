// pelvaro-stress --plot run in this process: the picture of each kind beside
// the report, its usage errors, and failures that write neither.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plot/stress_plot.h"
#include "support/plot_test_support.h"
#include "support/stress_run.h"
#include "support/temp_folder.h"

namespace pelvaro {
namespace {

using pelvaro::testing::TTempFolder;
using plot::testing::TPng;

using testing::TStressRun;

class StressProgramPlot : public ::testing::Test {
protected:
    void SetUp() override {
        input = folder.Write("faults.txt", "10 40 -80\n100 60 10\n200 30 90\n300 50 -170\n40 70 30\n120 80 -20\n");
    }
    TStressRun Run(const std::vector<std::string>& arguments) { return testing::RunStressHere(folder, arguments); }
    TTempFolder folder;
    std::string input;
};

// Each kind reuses the same report path, so every pass overwrites report.txt and must still match
// a plain run.
TEST_F(StressProgramPlot, EachKindBesideTheReport) {
    for (const char* kind : {"stress", "mohr", "ratio"}) {
        SCOPED_TRACE(kind);
        const std::string picture = folder.Path(std::string(kind) + ".png");
        // The report goes to a file with -o so that it can be compared below with the standard
        // output of a run that has no picture.
        const TStressRun r = Run({input, "-o", folder.Path("report.txt"), "--plot", picture, "--plot-kind", kind, "--size", "300"});
        ASSERT_EQ(r.Status, 0) << r.Errors;
        EXPECT_EQ(r.Errors, "");
        TPng png(picture);
        ASSERT_TRUE(png.Ok());
        EXPECT_EQ(png.Width(), 300);
        // The report written beside a picture must equal, byte for byte, what `Run({input})`
        // prints without -o or --plot, so asking for a picture never changes the report.
        EXPECT_EQ(TTempFolder::Read(folder.Path("report.txt")), Run({input}).Output);
    }
    // The default kind is the stress net, the default side the stereonets'.
    ASSERT_EQ(Run({input, "--plot", folder.Path("default.png")}).Status, 0);
    TPng png(folder.Path("default.png"));
    // No --size is given here, so the PNG takes the default side from plot::kDefaultPngSide rather
    // than the 300 used above.
    EXPECT_EQ(png.Width(), plot::kDefaultPngSide);
    // SVG and PDF by the name's ending.
    ASSERT_EQ(Run({input, "--plot", folder.Path("p.svg"), "--plot-kind", "mohr"}).Status, 0);
    EXPECT_NE(TTempFolder::Read(folder.Path("p.svg")).find("<svg"), std::string::npos);
    ASSERT_EQ(Run({input, "--plot", folder.Path("p.pdf"), "--plot-kind", "ratio"}).Status, 0);
    // `rfind("%PDF-", 0)` can only match at position 0, so comparing it with 0 checks that the
    // file starts with that marker.
    EXPECT_EQ(TTempFolder::Read(folder.Path("p.pdf")).rfind("%PDF-", 0), 0u);
}

TEST_F(StressProgramPlot, UsageErrors) {
    const std::string png = folder.Path("p.png");
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // Every case must end with status 2 and its message somewhere in the errors; the messages are
    // substrings, not whole lines.
    const Case cases[] = {
        {{input, "--plot", folder.Path("p.jpg")}, "unknown picture format of"},
        {{input, "--plot", png, "--plot-kind", "net"}, "expected stress, mohr or ratio"},
        {{input, "--plot-kind", "mohr"}, "option '--plot-kind' needs --plot"},
        {{input, "--size", "300"}, "option '--size' needs --plot"},
        {{input, "--plot", folder.Path("p.svg"), "--size", "300"}, "option '--size' is for PNG pictures only"},
        {{input, "--plot", png, "--size", "99"}, "expected pixels from 100 to 10000"},
        {{input, "--plot", png, "-o", png}, "the picture and another output are the same file"},
        {{input, "--plot", png, "--plot", folder.Path("q.png")}, "more than one picture given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const TStressRun r = Run(c.arguments);
        EXPECT_EQ(r.Status, 2);
        EXPECT_NE(r.Errors.find(c.message), std::string::npos) << r.Errors;
    }
    // Several cases name p.png as a valid picture, yet none may create it: each usage error is
    // found before anything is written.
    EXPECT_FALSE(std::filesystem::exists(png));
}

TEST_F(StressProgramPlot, FailuresWriteNeitherFile) {
    const std::string picture = folder.Path("p.png"), report = folder.Path("report.txt");
    // Too few mechanisms.
    const std::string two = folder.Write("two.txt", "10 40 -80\n100 60 10\n");
    // The same two lines are refused elsewhere as too few mechanisms; the run fails with status 1
    // rather than the usage status 2.
    EXPECT_EQ(Run({two, "-o", report, "--plot", picture}).Status, 1);
    // A report that cannot be written.
    EXPECT_EQ(Run({input, "-o", folder.Path("missing/report.txt"), "--plot", picture}).Status, 1);
    // After both failed runs neither the picture nor the report exists, so a failure in either
    // step writes neither file.
    EXPECT_FALSE(std::filesystem::exists(picture));
    EXPECT_FALSE(std::filesystem::exists(report));
    // A picture that cannot be written leaves the report as it was.
    folder.Write("report.txt", "before");
    EXPECT_EQ(Run({input, "-o", report, "--plot", folder.Path("missing/p.png")}).Status, 1);
    EXPECT_EQ(TTempFolder::Read(report), "before");
}

}  // namespace
}  // namespace pelvaro
