// The converter's --plot: the picture beside the output, the options that
// shape it, the axes of the mechanisms, and failures that write nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "converter.h"
#include "support/converter_here.h"
#include "support/plot_test_support.h"
#include "support/temp_folder.h"

namespace pelvaro::plot {
namespace {

using pelvaro::testing::TTempFolder;
using testing::HasInk;
using testing::Near;
using testing::TPng;

using TRun = pelvaro::testing::TConverterRun;

// The run, its standard output's file removed: the folder holds only what
// the run itself wrote.
TRun Convert(const TTempFolder& folder, const std::vector<std::string>& arguments) {
    TRun run = pelvaro::testing::RunConverterHere(folder, arguments);
    std::filesystem::remove(folder.Path("stdout"));
    return run;
}

TEST(ConverterPlot, PictureAndOutputTogether) {
    TTempFolder folder;
    const std::string input = folder.Write("faults.txt", "0 45 90\n0 90 0\n");
    const TRun plain = Convert(folder, {input});
    ASSERT_EQ(plain.Status, 0) << plain.Err;
    const TRun both = Convert(folder, {input, "-o", folder.Path("faults.kfl"), "--plot", folder.Path("net.png"),
                                       "--net", "wulff", "--size", "300"});
    ASSERT_EQ(both.Status, 0) << both.Err;
    EXPECT_EQ(both.Err, "");
    EXPECT_EQ(TTempFolder::Read(folder.Path("faults.kfl")), plain.Out);
    TPng png(folder.Path("net.png"));
    ASSERT_TRUE(png.Ok());
    EXPECT_EQ(png.Width(), 300);
    const TNetLayout L = NetLayout(300);
    // The Wulff radius of the 45 degree slip line of 0/45/90.
    EXPECT_TRUE(Near(png.At(L.CentreX + L.Radius * std::tan(std::numbers::pi / 8), L.CentreY), SenseColour('R')));
    EXPECT_TRUE(HasInk(png, L.CentreX, L.CentreY - L.Radius / 2, SenseColour('S')));
    // Without -o the text still goes to standard output.
    const TRun toStdout = Convert(folder, {input, "--plot", folder.Path("net.svg"), "--plot-kind", "hoeppener"});
    ASSERT_EQ(toStdout.Status, 0);
    EXPECT_EQ(toStdout.Out, plain.Out);
    EXPECT_EQ(TTempFolder::Read(folder.Path("net.svg")).rfind("<?xml", 0), 0u);
}

TEST(ConverterPlot, AxesOfTheMechanisms) {
    // A pure normal fault: P vertical at the centre, T horizontal east-west.
    TTempFolder folder;
    const std::string input = folder.Write("normal.txt", "0 45 -90\n");
    ASSERT_EQ(Convert(folder, {input, "--plot", folder.Path("pt.png"), "--plot-kind", "pt", "--size", "500"}).Status, 0);
    TPng png(folder.Path("pt.png"));
    const TNetLayout L = NetLayout(500);
    EXPECT_TRUE(Near(png.At(L.CentreX + 2, L.CentreY + 2), kPColour));
    EXPECT_TRUE(Near(png.At(L.CentreX + L.Radius - 0.6 * L.Unit, L.CentreY + 0.3 * L.Unit), kTColour) ||
                Near(png.At(L.CentreX - L.Radius + 0.6 * L.Unit, L.CentreY + 0.3 * L.Unit), kTColour));
}

TEST(ConverterPlot, BothPlanesDashTheAuxiliaryOnes) {
    TTempFolder folder;
    const std::string input = folder.Write("faults.txt", "30 60 -70\n120 30 45\n");
    ASSERT_EQ(Convert(folder, {input, "--plot", folder.Path("given.svg")}).Status, 0);
    ASSERT_EQ(Convert(folder, {input, "--plane", "both", "--plot", folder.Path("both.svg")}).Status, 0);
    EXPECT_EQ(TTempFolder::Read(folder.Path("given.svg")).find("stroke-dasharray"), std::string::npos);
    EXPECT_NE(TTempFolder::Read(folder.Path("both.svg")).find("stroke-dasharray"), std::string::npos);
}

TEST(ConverterPlot, ManyRecordsDrawThePolesDensityWithAWarning) {
    TTempFolder folder;
    std::string text;
    for (int i = 0; i <= 20000; ++i) text += std::to_string(i % 360) + " " + std::to_string(10 + i % 70) + " 30\n";
    const std::string input = folder.Write("many.txt", text);
    const TRun run = Convert(folder, {input, "-o", folder.Path("many.kfl"), "--plot", folder.Path("many.png")});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "pelvaro-convert: warning: Over 20000 records: the poles' density is drawn instead of great circles\n");
    EXPECT_TRUE(std::filesystem::exists(folder.Path("many.png")));
}

TEST(ConverterPlot, FailuresWriteNothing) {
    TTempFolder folder;
    const std::string input = folder.Write("faults.txt", "0 45 90\n");
    const std::string bad = folder.Write("bad.txt", "0 45 x\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{input, "-o", folder.Path("out.kfl"), "--plot", folder.Path("missing/net.png")},
         "cannot write '" + folder.Path("missing/net.png") + "'"},
        {{bad, "-o", folder.Path("out.kfl"), "--plot", folder.Path("net.png")}, "invalid number 'x'"},
        {{input, "-o", folder.Path("missing/out.kfl"), "--plot", folder.Path("net.svg")},
         "cannot write '" + folder.Path("missing/out.kfl") + "'"},
    };
    for (const Case& c : cases) {
        const TRun run = Convert(folder, c.arguments);
        EXPECT_EQ(run.Status, kExitFailure);
        EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
        // Only the two input files are there.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()), std::filesystem::directory_iterator()), 2)
            << run.Err;
    }
}

TEST(ConverterPlot, UsageErrors) {
    TTempFolder folder;
    const std::string input = folder.Write("faults.txt", "0 45 90\n");
    const std::string png = folder.Path("net.png");
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{input, "--plot", folder.Path("net.jpg")}, "unknown picture format"},
        {{input, "--plot", png, "--plot-kind", "rose"}, "unknown plot kind 'rose'"},
        {{input, "--plot", png, "--net", "polar"}, "unknown net 'polar'"},
        {{input, "--plot", png, "--size", "99"}, "invalid size '99'"},
        {{input, "--plot", png, "--size", "12a"}, "invalid size '12a'"},
        {{input, "--plot", folder.Path("net.svg"), "--size", "400"}, "'--size' is for PNG pictures only"},
        {{input, "--net", "wulff"}, "option '--net' needs --plot"},
        {{input, "--plot", png, "-o", png}, "the picture and the output are the same file"},
        {{input, "--plot"}, "option '--plot' needs a value"},
        {{input, "--plot", png, "--contour-above", "-1"}, "invalid record count '-1'"},
    };
    for (const Case& c : cases) {
        const TRun run = Convert(folder, c.arguments);
        EXPECT_EQ(run.Status, kExitUsage) << c.message;
        EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace pelvaro::plot
