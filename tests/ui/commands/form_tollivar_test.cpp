// The main window's command logic, driven through a recording window.
#include "commands/form_tollivar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "commands/dispatch.h"
#include "commands/ui_texts.h"
#include "faultdata/number_text.h"
#include "platform/errors.h"
#include "support/recording_window.h"
#include "support/temp_folder.h"

namespace pelvaro::ui {
namespace {

using testing::TRecordingWindow;
using testing::TTempFolder;

const char* const kHeaders[9] = {"", "Strike", "Dip", "Rake", "Faz", "Fpl", "Saz", "Spl", "Sense"};

class FormTollivarTest : public ::testing::Test {
protected:
    void SetUp() override { form.FormCreate(); }

    // Opens a file through the scripted dialog.
    void Open(const std::string& path) {
        window.openChoices.push_back(path);
        form.Open1Click();
    }
    // Runs a command as the program does: an escaping error goes to the
    // general error handler, here recorded.
    bool Dispatched(void (TFormTollivar::*command)()) {
        return DispatchHandler([&] { (form.*command)(); }, [&](const std::string& text) { reports.push_back(text); });
    }

    // Every shown cell of a loaded table: headers, row numbers and the data
    // of each record in the number texts of the passes.
    void ExpectTableShowsData() {
        const TDataSet& set = form.DataSet();
        ASSERT_EQ(window.RowCount(), set.DataCount + 1);
        for (int c = 1; c <= 8; ++c) EXPECT_EQ(window.Cell(c, 0), kHeaders[c]);
        EXPECT_EQ(window.Cell(0, 0), "");
        for (std::int32_t r = 1; r <= set.DataCount; ++r) {
            const TDat& d = set.Data[static_cast<std::size_t>(r)];
            EXPECT_EQ(window.Cell(0, r), std::to_string(r));
            const float values[7] = {d.Strike, d.Dip, d.Rake, d.Faz, d.Fpl, d.Saz, d.Spl};
            for (int c = 1; c <= 7; ++c) EXPECT_EQ(window.Cell(c, r), GridNumberText(values[c - 1])) << c << "," << r;
            EXPECT_EQ(window.Cell(8, r), std::string(1, d.Sense));
        }
    }

    TTempFolder folder;
    TRecordingWindow window;
    TFormTollivar form{window};
    std::vector<std::string> reports;
};

const std::string kThreeFaults = "0 45 90\n30 60 180\n350 10 -30\n";
const std::string kTwoFaults = "120 30 45 first\n212.5 38.2 -97.4\n";

TEST_F(FormTollivarTest, CreationShowsHeaderRowAnd21NumberedEmptyRows) {
    EXPECT_EQ(window.RowCount(), 22);
    EXPECT_EQ(window.fixedRows, 1);
    for (int c = 0; c <= 8; ++c) EXPECT_EQ(window.Cell(c, 0), kHeaders[c]);
    for (int r = 1; r <= 21; ++r) {
        EXPECT_EQ(window.Cell(0, r), std::to_string(r));
        for (int c = 1; c <= 8; ++c) EXPECT_EQ(window.Cell(c, r), "");
    }
    EXPECT_EQ(window.caption, "Pelvaro");
    EXPECT_EQ(window.status, "");
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(form.DataCount(), 0);
    EXPECT_EQ(form.DataSet().Data.size(), 21u);
}

TEST_F(FormTollivarTest, OpenShowsFileNameCountAndConvertedTable) {
    window.log.clear();
    Open(folder.Write("jan.txt", kThreeFaults));
    EXPECT_EQ(window.caption, "Pelvaro  [ jan.txt ]");
    EXPECT_EQ(window.status, "Number of Data = 3");
    EXPECT_EQ(form.DataCount(), 3);
    ASSERT_EQ(form.DataSet().Data.size(), 4u);
    const TDat& first = form.DataSet().Data[1];
    EXPECT_EQ(first.Strike, 0.0f);
    EXPECT_EQ(first.Dip, 45.0f);
    EXPECT_EQ(first.Rake, 90.0f);
    EXPECT_EQ(first.Sense, 'R');
    EXPECT_EQ(window.Cell(4, 1), "90.0");
    EXPECT_EQ(form.DataSet().Data[2].Sense, 'D');
    EXPECT_EQ(form.DataSet().Data[3].Sense, 'S');
    ExpectTableShowsData();
    EXPECT_TRUE(window.messages.empty());
    // Caption and status come after the counting pass and before the table is resized.
    const std::vector<std::string> expectedOrder{"open dialog", "caption", "status", "rows 4"};
    EXPECT_EQ(window.log, expectedOrder);
}

// The caption names the file after its last folder separator: on POSIX
// systems "\\" and ":" are characters of the name.
TEST_F(FormTollivarTest, CaptionTakesTheNameAfterThePlatformsLastSeparator) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names hold neither \\ nor :";
#else
    for (const char* name : {"a:b.txt", "back\\slash.txt", "c:\\d:e.prn"}) {
        Open(folder.Write(name, kThreeFaults));
        EXPECT_EQ(window.caption, std::string("Pelvaro  [ ") + name + " ]");
        EXPECT_EQ(window.status, "Number of Data = 3");
    }
#endif
}

TEST_F(FormTollivarTest, CancelledOpenChangesNothing) {
    Open(folder.Write("a.txt", kThreeFaults));
    const auto before = window.Snapshot();
    const long long writes = window.cellWrites;
    window.openChoices.push_back(std::nullopt);
    form.Open1Click();
    EXPECT_EQ(window.Snapshot(), before);
    EXPECT_EQ(window.cellWrites, writes);
    EXPECT_EQ(form.DataCount(), 3);
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(FormTollivarTest, CountingPassFailureShowsInvalidDataFormatAndKeepsEverything) {
    Open(folder.Write("good.txt", kThreeFaults));
    const auto before = window.Snapshot();
    const TDatArray dataBefore = form.DataSet().Data;
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing file", folder.Path("missing.txt")},
        {"folder instead of a file", folder.Root().string()},
        {"token that is not a number", folder.Write("bad.txt", "10 20 30\n10 2x 30\n")},
        {"decimal comma", folder.Write("comma.txt", "10,5 20 30\n")},
        {"value beyond single precision", folder.Write("huge.txt", "1e39 20 30\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.messages.clear();
        Open(c.path);
        ASSERT_EQ(window.messages.size(), 1u);
        EXPECT_EQ(window.messages[0], "Invalid Data Format");
        EXPECT_EQ(window.Snapshot(), before);
        EXPECT_EQ(form.DataCount(), 3);
        ASSERT_EQ(form.DataSet().Data.size(), dataBefore.size());
        for (std::size_t i = 0; i < dataBefore.size(); ++i) {
            EXPECT_EQ(form.DataSet().Data[i].Strike, dataBefore[i].Strike);
            EXPECT_EQ(form.DataSet().Data[i].Saz, dataBefore[i].Saz);
        }
    }
}

TEST_F(FormTollivarTest, EmptyFileLeavesOnlyTheHeaderRowUnfixedForTheRestOfTheRun) {
    Open(folder.Write("empty.txt", ""));
    EXPECT_EQ(window.caption, "Pelvaro  [ empty.txt ]");
    EXPECT_EQ(window.status, "Number of Data = 0");
    EXPECT_EQ(form.DataCount(), 0);
    EXPECT_EQ(window.RowCount(), 1);
    EXPECT_EQ(window.fixedRows, 0);
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(window.Cell(c, 0), kHeaders[c]);
    EXPECT_TRUE(window.messages.empty());

    Open(folder.Write("two.txt", kTwoFaults));
    EXPECT_EQ(window.fixedRows, 0);
    EXPECT_EQ(window.status, "Number of Data = 2");
    ExpectTableShowsData();
}

TEST_F(FormTollivarTest, SmallerSecondFileShrinksTheTableAndShowsOnlyItsData) {
    Open(folder.Write("three.txt", kThreeFaults));
    Open(folder.Write("two.txt", kTwoFaults));
    EXPECT_EQ(window.caption, "Pelvaro  [ two.txt ]");
    EXPECT_EQ(window.status, "Number of Data = 2");
    EXPECT_EQ(window.RowCount(), 3);
    EXPECT_EQ(window.fixedRows, 1);
    EXPECT_EQ(form.DataSet().Data.size(), 3u);
    EXPECT_EQ(window.Cell(1, 1), "120.0");
    EXPECT_EQ(window.Cell(1, 2), "212.5");
    ExpectTableShowsData();
}

TEST_F(FormTollivarTest, FailedValuePassKeepsTheStateReachedAndReportsTheError) {
    Open(folder.Write("old.txt", kThreeFaults));
    const auto oldRows = window.rows;
    // Counted as three records, then changed before the value pass: the
    // first record stays readable, the second is no number any more.
    const std::string path = folder.Write("changing.txt", "10 20 30\n40 50 60\n70 80 90\n");
    window.onCaption = [&] { folder.Write("changing.txt", "11 21 31\n4x 50 60\n70 80 90\n"); };
    window.openChoices.push_back(path);
    EXPECT_FALSE(Dispatched(&TFormTollivar::Open1Click));

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], ErrorReportText(InOutErrorText(io_codes::InvalidNumber)));
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(window.caption, "Pelvaro  [ changing.txt ]");
    EXPECT_EQ(window.status, "Number of Data = 3");
    EXPECT_EQ(form.DataCount(), 3);
    ASSERT_EQ(window.RowCount(), 4);
    // Headers and row numbers are rewritten, the data cells are not.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c <= 8; ++c) EXPECT_EQ(window.Cell(c, r), oldRows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
    }
    const TDatArray& data = form.DataSet().Data;
    ASSERT_EQ(data.size(), 4u);
    EXPECT_EQ(data[1].Strike, 11.0f);
    EXPECT_EQ(data[1].Rake, 31.0f);
    EXPECT_EQ(data[3].Strike, 0.0f);
    EXPECT_EQ(data[3].Rake, 0.0f);
    for (const TDat& d : data) {
        EXPECT_EQ(d.Faz, 0.0f);
        EXPECT_EQ(d.Spl, 0.0f);
        EXPECT_EQ(d.Sense, 0);
    }

    // A later Save writes these records: three lines, the last of zeros.
    window.saveChoices.push_back(folder.Path("after.kfl"));
    EXPECT_TRUE(Dispatched(&TFormTollivar::MenuSaveClick));
    const std::string written = TTempFolder::Read(folder.Path("after.kfl"));
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3);
}

TEST_F(FormTollivarTest, SaveBeforeOpenCreatesOrEmptiesTheFileSilently) {
    const std::string fresh = folder.Path("fresh.kfl");
    const std::string used = folder.Write("used.kfl", "old content\r\n");
    for (const std::string& path : {fresh, used}) {
        window.saveChoices.push_back(path);
        EXPECT_TRUE(Dispatched(&TFormTollivar::MenuSaveClick));
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(TTempFolder::Read(path), "");
    }
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(FormTollivarTest, SaveWritesOneLinePerRecordAndChangesNoState) {
    Open(folder.Write("in.txt", kThreeFaults));
    const auto before = window.Snapshot();
    window.saveChoices.push_back(folder.Path("out.kfl"));
    form.MenuSaveClick();
    const std::string written = TTempFolder::Read(folder.Path("out.kfl"));
    EXPECT_EQ(written.substr(0, written.find("\r\n")), "  90.0 45.0   90.0 45.0  R");
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 3);
    EXPECT_EQ(window.Snapshot(), before);
}

TEST_F(FormTollivarTest, CancelledSaveWritesNothing) {
    window.saveChoices.push_back(std::nullopt);
    form.MenuSaveClick();
    EXPECT_TRUE(std::filesystem::is_empty(folder.Root()));
}

TEST_F(FormTollivarTest, SaveFailureReachesTheGeneralErrorHandlerAndChangesNothing) {
    Open(folder.Write("in.txt", kThreeFaults));
    const auto before = window.Snapshot();
    const std::string unreachable = folder.Path("no-such-folder/out.kfl");

    window.saveChoices.push_back(unreachable);
    try {
        form.MenuSaveClick();
        FAIL() << "the save did not fail";
    } catch (const EInOutError& e) {
        window.saveChoices.push_back(unreachable);
        EXPECT_FALSE(Dispatched(&TFormTollivar::MenuSaveClick));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], ErrorReportText(InOutErrorText(e.ErrorCode())));
    }
    EXPECT_EQ(window.Snapshot(), before);
    EXPECT_EQ(form.DataCount(), 3);
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(FormTollivarTest, ExitEndsTheApplicationAndAboutShowsTheAboutWindow) {
    window.log.clear();
    const auto before = window.Snapshot();
    form.MenuAboutClick();
    form.MenuAboutClick();
    EXPECT_EQ(window.aboutRequests, 2);
    form.MenuExitClick();
    EXPECT_EQ(window.endRequests, 1);
    const std::vector<std::string> expected{"about", "about", "end"};
    EXPECT_EQ(window.log, expected);
    EXPECT_EQ(window.Snapshot(), before);
}

TEST_F(FormTollivarTest, SetupGridWritesOnlyHeadersAndRowNumbers) {
    window.SetCell(0, 0, "corner");
    window.SetCell(3, 2, "kept");
    form.SetupGrid(2);
    EXPECT_EQ(window.RowCount(), 3);
    EXPECT_EQ(window.Cell(0, 0), "corner");
    EXPECT_EQ(window.Cell(3, 2), "kept");
    EXPECT_EQ(window.Cell(0, 2), "2");
    // A negative count leaves one row, which then is no longer fixed.
    form.SetupGrid(-5);
    EXPECT_EQ(window.RowCount(), 1);
    EXPECT_EQ(window.fixedRows, 0);
    EXPECT_EQ(window.Cell(8, 0), "Sense");
}

TEST_F(FormTollivarTest, CopyGivesTheSelectedRectangleAsTabSeparatedLines) {
    Open(folder.Write("jan.txt", kThreeFaults));
    const auto before = window.Snapshot();
    const struct {
        TCellRange range;
        std::string text;
    } cases[] = {
        {{4, 1, 4, 1}, "90.0\n"},
        {{4, 1, 5, 2}, "90.0\t45.0\n120.0\t60.0\n"},
        {{1, 3, 8, 3}, "350.0\t10.0\t-30.0\t80.0\t10.0\t" + window.Cell(6, 3) + "\t" + window.Cell(7, 3) + "\tS\n"},
    };
    for (const auto& c : cases) {
        window.selection = c.range;
        window.log.clear();
        form.StringGrid1Copy();
        EXPECT_EQ(window.clipboard, c.text);
        EXPECT_EQ(window.log, std::vector<std::string>{"clipboard"});
    }
    // The whole table, as it is shown.
    window.selection = {1, 1, 8, 3};
    form.StringGrid1Copy();
    std::string whole;
    for (int r = 1; r <= 3; ++r)
        for (int col = 1; col <= 8; ++col) whole += window.Cell(col, r) + (col < 8 ? "\t" : "\n");
    EXPECT_EQ(window.clipboard, whole);
    EXPECT_EQ(window.Snapshot(), before);

    // An empty file leaves the header row selectable: it copies like data.
    Open(folder.Write("empty.txt", ""));
    window.selection = {1, 0, 3, 0};
    form.StringGrid1Copy();
    EXPECT_EQ(window.clipboard, "Strike\tDip\tRake\n");
}

// A drop and the open dialog lead into the same Open: the same calls, texts,
// table, data and failures, for every kind of file.
TEST_F(FormTollivarTest, DroppedFileIsOpenedAsTheChosenFileIs) {
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"three.txt", kThreeFaults}, {"empty.txt", ""}, {"bad.txt", "10 20 x\n"}, {"missing.txt", ""},
        {"changing.txt", "10 20 30\n40 50 60\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            std::string(c.name) == "missing.txt" ? folder.Path(c.name) : folder.Write(c.name, c.content);
        TRecordingWindow chosenWindow, droppedWindow;
        TFormTollivar chosen{chosenWindow}, dropped{droppedWindow};
        std::vector<std::string> chosenReports, droppedReports;
        for (TRecordingWindow* w : {&chosenWindow, &droppedWindow}) {
            // The file changes after the counting pass: the value pass fails.
            if (std::string(c.name) == "changing.txt")
                w->onCaption = [&] { folder.Write(c.name, "10 20 30\n4x 50 60\n"); };
        }
        chosen.FormCreate();
        dropped.FormCreate();
        chosenWindow.openChoices.push_back(path);
        chosenWindow.log.clear();
        droppedWindow.log.clear();
        const bool chosenCompleted = DispatchHandler([&] { chosen.Open1Click(); },
                                                     [&](const std::string& t) { chosenReports.push_back(t); });
        if (std::string(c.name) == "changing.txt") folder.Write(c.name, c.content);
        const bool droppedCompleted =
            DispatchHandler([&] { dropped.FormDropFiles({path, folder.Write("second.txt", kTwoFaults)}); },
                            [&](const std::string& t) { droppedReports.push_back(t); });

        // Each kind takes its own way through Open.
        const std::string name = c.name;
        EXPECT_EQ(chosenReports.size(), name == "changing.txt" ? 1u : 0u);
        EXPECT_EQ(chosenWindow.messages.size(), name == "bad.txt" || name == "missing.txt" ? 1u : 0u);
        EXPECT_EQ(droppedCompleted, chosenCompleted);
        EXPECT_EQ(droppedReports, chosenReports);
        EXPECT_EQ(droppedWindow.Snapshot(), chosenWindow.Snapshot());
        EXPECT_EQ(droppedWindow.messages, chosenWindow.messages);
        // The same steps, without the dialog.
        std::vector<std::string> chosenSteps = chosenWindow.log;
        ASSERT_FALSE(chosenSteps.empty());
        EXPECT_EQ(chosenSteps.front(), "open dialog");
        chosenSteps.erase(chosenSteps.begin());
        EXPECT_EQ(droppedWindow.log, chosenSteps);
        EXPECT_EQ(dropped.DataCount(), chosen.DataCount());
        ASSERT_EQ(dropped.DataSet().Data.size(), chosen.DataSet().Data.size());
        for (std::size_t i = 0; i < chosen.DataSet().Data.size(); ++i) {
            EXPECT_EQ(dropped.DataSet().Data[i].Strike, chosen.DataSet().Data[i].Strike);
            EXPECT_EQ(dropped.DataSet().Data[i].Saz, chosen.DataSet().Data[i].Saz);
            EXPECT_EQ(dropped.DataSet().Data[i].Sense, chosen.DataSet().Data[i].Sense);
        }
    }
    // The first of several files is opened; the others are not read.
    TRecordingWindow w;
    TFormTollivar f{w};
    f.FormCreate();
    f.FormDropFiles({folder.Write("a.txt", kTwoFaults), folder.Path("not-there.txt")});
    EXPECT_EQ(w.caption, "Pelvaro  [ a.txt ]");
    EXPECT_TRUE(w.messages.empty());
    // Nothing dropped: nothing happens.
    w.log.clear();
    const auto before = w.Snapshot();
    f.FormDropFiles({});
    EXPECT_TRUE(w.log.empty());
    EXPECT_EQ(w.Snapshot(), before);
}

}  // namespace
}  // namespace pelvaro::ui
