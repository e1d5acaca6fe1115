// The three passes: derived attitudes, sense letters and table texts of each
// record, and how the passes fail.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "faultdata/fault_data.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "platform/messages.h"
#include "support/float_match.h"
#include "support/recording_grid.h"

namespace pelvaro {
namespace {

using testing::MatchesDecimal;
using testing::RecordingGrid;

// "19.62158 (19.6)" checks the value and its table text, "90.0" the text and
// the value 90, "" nothing.

void CheckField(const char* name, float value, const std::string& gridText, const char* expected) {
    std::string e = expected;
    if (e.empty()) return;
    SCOPED_TRACE(name);
    const auto open = e.find(" (");
    if (open == std::string::npos) {
        EXPECT_EQ(gridText, e);
        EXPECT_TRUE(MatchesDecimal(value, e));
    } else {
        EXPECT_EQ(gridText, e.substr(open + 2, e.size() - open - 3));
        EXPECT_TRUE(MatchesDecimal(value, e.substr(0, open)));
    }
}

struct PassCase {
    float strike, dip, rake;
    const char *faz, *fpl, *saz, *spl;
    char sense;
};

const PassCase kPassCases[] = {
    // Ordinary faults.
    {0, 90, 0, "90.0", "90.0", "180.0", "0.0", 'S'},
    {0, 45, 90, "90.0", "45.0", "90.0", "45.0", 'R'},
    {0, 45, -90, "90.0", "45.0", "90.0", "45.0", 'N'},
    {30, 60, 180, "120.0", "60.0", "210.0", "0.0", 'D'},
    {350, 10, -30, "80.0", "10.0", "19.62158 (19.6)", "4.980927 (5.0)", 'S'},
    {0, 0, 0, "90.0", "0.0", "0.0", "0.0", 'S'},
    {0, 90, 90, "90.0", "90.0", "90.0", "90.0", 'R'},
    {120, 30, 45, "210.0", "30.0", "259.1066 (259.1)", "20.70481 (20.7)", 'R'},
    // Sense classes at their bounds.
    {0, 45, 29.4f, "90.0", "45.0", "158.2760 (158.3)", "20.31135 (20.3)", 'S'},
    {0, 45, 29.4997f, "90.0", "45.0", "158.1958 (158.2)", "20.37682 (20.4)", 'S'},
    {0, 45, 29.4999f, "90.0", "45.0", "158.1956 (158.2)", "20.37695 (20.4)", 'R'},
    {0, 45, 29.5f, "90.0", "45.0", "158.1956 (158.2)", "20.37701 (20.4)", 'R'},
    {0, 45, 30, "90.0", "45.0", "157.7924 (157.8)", "20.70481 (20.7)", 'R'},
    {0, 45, 149.5f, "90.0", "45.0", "22.61255 (22.6)", "21.03166 (21.0)", 'D'},
    {0, 45, 150, "90.0", "45.0", "22.20764 (22.2)", "20.70481 (20.7)", 'D'},
    {0, 45, 209.5f, "90.0", "45.0", "158.1956 (158.2)", "20.37701 (20.4)", 'N'},
    {0, 45, 210, "90.0", "45.0", "157.7924 (157.8)", "20.70481 (20.7)", 'N'},
    {0, 45, 329.5f, "90.0", "45.0", "22.61255 (22.6)", "21.03166 (21.0)", 'S'},
    {0, 45, 330, "90.0", "45.0", "22.20764 (22.2)", "20.70481 (20.7)", 'S'},
    {0, 45, -30, "90.0", "45.0", "22.20764 (22.2)", "20.70481 (20.7)", 'S'},
    {0, 45, 360, "90.0", "45.0", "0.0", "0.0", 'S'},
    {0, 45, -360, "90.0", "45.0", "0.0", "0.0", 'S'},
    {0, 45, -7920, "90.0", "45.0", "0.0", "0.0", 'S'},
    {0, 45, -8000, "90.0", "45.0", "75.99805 (76.0)", "44.13603 (44.1)", 'S'},
    // Horizontal and vertical slip, decided by the residues of right angles.
    {0, 45, 0, "90.0", "45.0", "0.0", "0.0", 'S'},
    {0, 45, 180, "90.0", "45.0", "180.0", "0.0", 'D'},
    {0, 45, -180, "90.0", "45.0", "180.0", "0.0", 'D'},
    {0, 89.9f, 0, "90.0", "89.9", "0.0", "0.0", 'S'},
    {30, 90, 0, "120.0", "90.0", "210.0", "0.0", 'S'},
    {0, 90, 180, "90.0", "90.0", "180.0", "0.0", 'D'},
    {30, 90, 180, "120.0", "90.0", "210.0", "0.0", 'D'},
    {0, 90, -180, "90.0", "90.0", "0.0", "0.0", 'D'},
    {0, 90, 360, "90.0", "90.0", "180.0", "0.0", 'S'},
    {0, 90, -360, "90.0", "90.0", "0.0", "0.0", 'S'},
    {0, 90, 0.0001f, "90.0", "90.0", "180.0", "0.00009918213 (0.0)", 'S'},
    {0, 90, -0.0001f, "90.0", "90.0", "0.0", "0.00009918213 (0.0)", 'S'},
    {0, 0, 90, "90.0", "0.0", "270.0", "0.0", 'R'},
    {45, 0, 30, "135.0", "0.0", "15.0", "0.0", 'R'},
    {0, 0, 180, "90.0", "0.0", "180.0", "0.0", 'D'},
    {0, 90, -90, "90.0", "90.0", "270.0", "90.0", 'N'},
    {30, 90, 90, "120.0", "90.0", "120.0", "90.0", 'R'},
    {30, 90, -90, "120.0", "90.0", "300.0", "90.0", 'N'},
    {0, 89.9f, 90, "90.0", "89.9", "90.0", "89.90109 (89.9)", 'R'},
    // Angles outside the usual ranges.
    {-90, 30, 0, "0.0", "30.0", "270.0", "0.0", 'S'},
    {400, 30, 0, "130.0", "30.0", "40.0", "0.0", 'S'},
    {720, 45, 90, "90.0", "45.0", "90.0", "45.0", 'R'},
    {-1530, 45, 90, "0.0", "45.0", "0.0", "45.0", 'R'},
    {-1531, 45, 90, "-1.0", "45.0", "359.0", "45.0", 'R'},
    {-1600, 45, 90, "-70.0", "45.0", "290.0", "45.0", 'R'},
    {0, 120, 90, "90.0", "120.0", "270.0", "60.0", 'R'},
    {0, -30, 90, "90.0", "-30.0", "270.0", "30.00001 (30.0)", 'R'},
    {0, 180, 0, "90.0", "180.0", "180.0", "0.0", 'S'},
    // Resolution of the derived azimuths.
    {1.05f, 30, 0, "91.050049 (91.1)", "30.0", "1.0500488 (1.1)", "0.0", 'S'},
    {0.45f, 30, 0, "90.449951 (90.4)", "30.0", "0.44995117 (0.4)", "0.0", 'S'},
    {269.95f, 30, 0, "359.94995 (359.9)", "30.0", "269.94995 (269.9)", "0.0", 'S'},
    {269.96f, 30, 0, "359.95996 (360.0)", "30.0", "269.95996 (270.0)", "0.0", 'S'},
    {-0.04f, 30, 0, "89.959961 (90.0)", "30.0", "359.95996 (360.0)", "0.0", 'S'},
    {359, 10, -1, "89.0", "10.0", "359.98486 (360.0)", "0.17364502 (0.2)", 'S'},
    {300, 1, 120, "30.0", "1.0", "359.99622 (360.0)", "0.86601257 (0.9)", 'R'},
};

TDataSet MakeSet(const std::vector<PassCase>& cases) {
    TDataSet set;
    ResizeData(set, static_cast<std::int32_t>(cases.size()));
    set.DataCount = static_cast<std::int32_t>(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        set.Data[i + 1].Strike = cases[i].strike;
        set.Data[i + 1].Dip = cases[i].dip;
        set.Data[i + 1].Rake = cases[i].rake;
    }
    return set;
}

class FaultDataTest : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
    void RunPasses(TDataSet& set) {
        ShowInputAngles(set, grid);
        ComputeFaultPlanes(set, grid);
        ComputeSlipLines(set, grid);
    }
    RecordingGrid grid;
};

TEST_F(FaultDataTest, PassesDeriveAttitudesSensesAndTexts) {
    std::vector<PassCase> cases(std::begin(kPassCases), std::end(kPassCases));
    TDataSet set = MakeSet(cases);
    RunPasses(set);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const PassCase& c = cases[i];
        const TDat& d = set.Data[i + 1];
        const int row = static_cast<int>(i + 1);
        SCOPED_TRACE(::testing::Message() << "strike " << c.strike << ", dip " << c.dip << ", rake " << c.rake);
        CheckField("Faz", d.Faz, grid.Cell(4, row), c.faz);
        CheckField("Fpl", d.Fpl, grid.Cell(5, row), c.fpl);
        CheckField("Saz", d.Saz, grid.Cell(6, row), c.saz);
        CheckField("Spl", d.Spl, grid.Cell(7, row), c.spl);
        EXPECT_EQ(d.Sense, c.sense);
        EXPECT_EQ(grid.Cell(8, row), std::string(1, c.sense));
        EXPECT_EQ(d.Fpl, d.Dip);
    }
    // Row 0 and column 0 belong to the window; record 0 is never used.
    EXPECT_EQ(grid.Cell(1, 0), "<unset>");
    EXPECT_EQ(grid.Cell(0, 1), "<unset>");
    EXPECT_EQ(set.Data[0].Sense, 0);
}

TEST_F(FaultDataTest, InputAnglesAreShownByTheGridRule) {
    TDataSet set = MakeSet({{12.35f, 123456.7f, -0.04f, "", "", "", "", 'S'}, {99999.95f, 5, -0.05f, "", "", "", "", 'S'}});
    ShowInputAngles(set, grid);
    EXPECT_EQ(grid.Cell(1, 1), "12.4");
    EXPECT_EQ(grid.Cell(2, 1), "1.2346E5");
    EXPECT_EQ(grid.Cell(3, 1), "0.0");
    EXPECT_EQ(grid.Cell(1, 2), "1E5");
    EXPECT_EQ(grid.Cell(2, 2), "5.0");
    EXPECT_EQ(grid.Cell(3, 2), "-0.1");
    EXPECT_EQ(grid.cells.size(), 6u);
}

TEST_F(FaultDataTest, HugeStrikeEndsTheFaultPlanePass) {
    TDataSet set = MakeSet({{10, 20, 30, "", "", "", "", 'S'}, {4e21f, 45, 90, "", "", "", "", 'S'},
                            {10, 20, 30, "", "", "", "", 'S'}});
    ShowInputAngles(set, grid);
    try {
        ComputeFaultPlanes(set, grid);
        FAIL() << "no error";
    } catch (const EInvalidOp& e) {
        EXPECT_STREQ(e.what(), "不正な浮動小数点数演算命令");
    }
    EXPECT_TRUE(MatchesDecimal(set.Data[1].Faz, "100"));
    EXPECT_EQ(grid.Cell(4, 1), "100.0");
    // The failing record and the ones after it keep their zeros and cells.
    EXPECT_EQ(set.Data[2].Faz, 0.0f);
    EXPECT_EQ(set.Data[2].Fpl, 0.0f);
    EXPECT_EQ(grid.Cell(4, 2), "<unset>");
    EXPECT_EQ(set.Data[3].Faz, 0.0f);
}

TEST_F(FaultDataTest, HugeRakeEndsTheSlipPassBeforeTheSenseIsSet) {
    TDataSet set = MakeSet({{0, 45, 90, "", "", "", "", 'S'}, {0, 45, 4e21f, "", "", "", "", 'S'}});
    ComputeFaultPlanes(set, grid);
    EXPECT_THROW(ComputeSlipLines(set, grid), EInvalidOp);
    EXPECT_EQ(set.Data[1].Sense, 'R');
    EXPECT_EQ(grid.Cell(8, 1), "R");
    EXPECT_EQ(set.Data[2].Sense, 0);
    EXPECT_EQ(set.Data[2].Saz, 0.0f);
    EXPECT_EQ(grid.Cell(6, 2), "<unset>");
    // The fault plane of that record was derived before.
    EXPECT_EQ(grid.Cell(4, 2), "90.0");
}

TEST_F(FaultDataTest, VanishingSlipVectorShowsZeroDivideAndGoesOn) {
    std::vector<std::string> messages;
    TDataSet set = MakeSet({{0, 1e21f, 1e21f, "", "", "", "", 'S'}, {0, 45, 90, "", "", "", "", 'S'}});
    {
        const TMessageHandlerScope recorder([&](std::string_view t) { messages.emplace_back(t); });
        RunPasses(set);
    }
    EXPECT_EQ(messages, std::vector<std::string>{"Zero divide"});
    const TDat& d = set.Data[1];
    CheckField("Faz", d.Faz, grid.Cell(4, 1), "90.0");
    EXPECT_EQ(grid.Cell(5, 1), "1E21");
    CheckField("Saz", d.Saz, grid.Cell(6, 1), "90.0");
    CheckField("Spl", d.Spl, grid.Cell(7, 1), "-90.0");
    EXPECT_EQ(d.Sense, 'D');
    EXPECT_EQ(set.Data[2].Sense, 'R');
}

TEST_F(FaultDataTest, EmptyOrNegativeCountChangesNothing) {
    TDataSet set = MakeSet({{10, 20, 30, "", "", "", "", 'S'}});
    set.DataCount = 0;
    RunPasses(set);
    set.DataCount = -3;
    RunPasses(set);
    EXPECT_TRUE(grid.cells.empty());
    EXPECT_EQ(set.Data[1].Faz, 0.0f);
    EXPECT_EQ(set.Data[1].Sense, 0);
}

TEST_F(FaultDataTest, ResizeDataReplacesEveryRecord) {
    TDataSet fresh;
    EXPECT_EQ(fresh.Data.size(), 21u);
    EXPECT_EQ(fresh.DataCount, 0);

    TDataSet set = MakeSet({{10, 20, 30, "", "", "", "", 'S'}, {1, 2, 3, "", "", "", "", 'S'}});
    RunPasses(set);
    ResizeData(set, 3);
    ASSERT_EQ(set.Data.size(), 4u);
    for (const TDat& d : set.Data) {
        EXPECT_EQ(d.Strike, 0.0f);
        EXPECT_EQ(d.Faz, 0.0f);
        EXPECT_EQ(d.Sense, 0);
        EXPECT_TRUE(d.SenseText().empty());
    }
    EXPECT_EQ(set.DataCount, 2);  // left to the caller
    ResizeData(set, 0);
    EXPECT_EQ(set.Data.size(), 1u);
}

// What one record gives: its fields, the error that ended it and the
// messages it showed; the fields as hexadecimal floats.
std::string OutcomeOfRecord(float strike, float dip, float rake) {
    std::string outcome;
    TDat d;
    d.Strike = strike;
    d.Dip = dip;
    d.Rake = rake;
    {
        const TMessageHandlerScope recorder([&](std::string_view t) { outcome += "message " + std::string(t) + "; "; });
        try {
            ComputeFaultPlane(d);
            ComputeSlipLine(d);
        } catch (const EMathError& e) {
            outcome += std::string("error ") + e.what() + "; ";
        }
    }
    char fields[128];
    std::snprintf(fields, sizeof fields, "%a %a %a %a ", static_cast<double>(d.Faz), static_cast<double>(d.Fpl),
                  static_cast<double>(d.Saz), static_cast<double>(d.Spl));
    outcome += fields;
    outcome += d.SenseText();
    return outcome;
}

// Records far outside the angles' range: angles of many turns,
// a slip vector of zero length (its message, and the angles it leaves) and
// the steps that fail (the fields stored before the failing step stay).
TEST_F(FaultDataTest, RecordsOutsideTheAnglesRangeGiveTheirFieldsMessagesAndErrors) {
    const float kMax = 3.4028235e38f;
    const struct {
        std::array<float, 3> record;
        const char* outcome;
    } kCases[] = {
        // Angles of many turns.
        {{1e19f, 30, 1e19f}, "0x1.38p+8 0x1.ep+4 0x1.5788cp+6 0x1.5ace3p+4 N"},
        {{3e20f, 80, -3e20f}, "0x1.8p+6 0x1.4p+6 0x1.49d108p+8 0x1.2c38a8p+6 S"},
        {{2e18f, 45, 7e18f}, "0x1.4p+6 0x1.68p+5 0x1.83adap+7 0x1.60e548p+4 N"},
        {{-1e10f, 45, -1e10f}, "-0x1p+5 0x1.68p+5 0x1.12008p+8 0x1.611698p+5 S"},
        // A slip vector of zero length.
        {{0, 1e21f, 1e21f}, "message Zero divide; 0x1.68p+6 0x1.b1ae4ep+69 0x1.68p+6 -0x1.68p+6 D"},
        {{1e21f, 1e21f, 0}, "message Zero divide; 0x1.8p+7 0x1.b1ae4ep+69 0x1.68p+6 -0x1.68p+6 S"},
        // Failing steps.
        {{4e21f, 45, 90}, "error 不正な浮動小数点数演算命令; 0x0p+0 0x0p+0 0x0p+0 0x0p+0 "},
        {{10, 30, 4e21f}, "error 不正な浮動小数点数演算命令; 0x1.9p+6 0x1.ep+4 0x0p+0 0x0p+0 "},
        {{kMax, 10, 10}, "error 不正な浮動小数点数演算命令; 0x0p+0 0x0p+0 0x0p+0 0x0p+0 "},
        {{10, 10, -kMax}, "error 不正な浮動小数点数演算命令; 0x1.9p+6 0x1.4p+3 0x0p+0 0x0p+0 "},
        {{10, kMax, 10}, "0x1.9p+6 0x1.fffffep+127 0x1.4p+3 0x0p+0 S"},
    };
    for (const auto& c : kCases) {
        const auto& [strike, dip, rake] = c.record;
        SCOPED_TRACE(::testing::Message() << strike << " " << dip << " " << rake);
        EXPECT_EQ(OutcomeOfRecord(strike, dip, rake), c.outcome);
    }
}

}  // namespace
}  // namespace pelvaro
