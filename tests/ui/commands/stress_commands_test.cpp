// The Stress inversion window's command logic through a recording window:
// the inversion of the last Open on its worker, its progress, Cancel, a newer
// Open while it runs, failures, and the saved results and pictures, which
// are pelvaro-stress's bytes for the same file.
#include "commands/stress_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "commands/dispatch.h"
#include "commands/form_tollivar.h"
#include "support/recording_window.h"
#include "support/scoped_environment.h"
#include "support/stress_example.h"
#include "support/stress_run.h"
#include "support/temp_folder.h"

namespace pelvaro::ui {
namespace {

using testing::TRecordingWindow;
using testing::TTempFolder;
using TPhase = TStressViewState::TPhase;

// STRESSINVERSE's example as an input file of strike, dip and rake per line.
std::string ExampleText() {
    std::string text;
    for (const std::string& line : testing::StressExampleLines()) text += line + "\n";
    return text;
}

class StressCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.FormCreate();
        example = folder.Write("example.txt", ExampleText());
    }
    void Open(const std::string& path) {
        window.openChoices.push_back(path);
        DispatchHandler([&] { form.Open1Click(); }, [&](const std::string& text) { reports.push_back(text); });
    }
    bool RunUntil(TPhase phase) {
        return window.RunTasksUntil([&] { return window.stressState.Phase == phase; });
    }
    // pelvaro-stress's output for the file with the arguments.
    std::string Program(const std::string& input, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), input);
        const testing::TStressRun run = testing::RunStressHere(folder, arguments);
        EXPECT_EQ(run.Status, 0) << run.Errors;
        return run.Output;
    }

    TTempFolder folder;
    TRecordingWindow window;
    TFormTollivar form{window};
    std::string example;
    std::vector<std::string> reports;
};

TEST_F(StressCommandsTest, WithoutDataTheWindowSaysSo) {
    form.MenuStressClick();
    EXPECT_EQ(window.stressRequests, 1);
    EXPECT_EQ(window.stressState.Phase, TPhase::NoData);
    // Nothing to save.
    form.Stress().SaveResultsClick();
    form.Stress().SavePictureClick(plot::TStressPlotKind::Stress);
    EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "results dialog"), 0);
}

TEST_F(StressCommandsTest, InvertsTheLastOpenOnceShownWithProgress) {
    Open(example);
    // Nothing runs before the window is shown.
    EXPECT_TRUE(window.stressStates.empty());
    form.MenuStressClick();
    EXPECT_EQ(window.stressState.Phase, TPhase::Running);
    EXPECT_EQ(window.stressState.Mechanisms, 167u);
    EXPECT_EQ(window.stressState.FileName, "example.txt");
    ASSERT_TRUE(RunUntil(TPhase::Done));
    const TStressViewState& s = window.stressState;
    EXPECT_EQ(s.Progress, 1.0);
    ASSERT_NE(s.Result, nullptr);
    EXPECT_EQ(s.Result->Fits.size(), 167u);
    EXPECT_EQ(s.Result->Realizations.size(), 100u);
    for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_NE(s.Pictures[k], nullptr);
        EXPECT_EQ(static_cast<std::size_t>(s.Pictures[k]->Options().Kind), k);
        EXPECT_EQ(&s.Pictures[k]->Result(), s.Result.get());
    }
    // The report is the program's for the same file and settings.
    EXPECT_EQ(s.Text, Program(example, {}));
    EXPECT_NE(s.Text.find("sigma1   138.6    35.1"), std::string::npos) << s.Text;
    // Showing the window again inverts nothing anew.
    const std::size_t states = window.stressStates.size();
    form.MenuStressClick();
    EXPECT_EQ(window.stressStates.size(), states + 1);
    EXPECT_EQ(window.stressState.Phase, TPhase::Done);
    EXPECT_FALSE(window.RunTasksUntil([] { return false; }, std::chrono::seconds(1)));
}

TEST_F(StressCommandsTest, SavedResultsAndPicturesAreTheProgramsBytes) {
    // A PDF holds the time it was made; the two made here must not differ by it.
    const testing::TScopedEnvironment epoch("SOURCE_DATE_EPOCH", "1700000000");
    Open(example);
    form.MenuStressClick();
    ASSERT_TRUE(RunUntil(TPhase::Done));
    TStressCommands& s = form.Stress();
    window.resultsChoices.push_back(folder.Path("r.json"));
    s.SaveResultsClick();
    EXPECT_EQ(TTempFolder::Read(folder.Path("r.json")), Program(example, {"--format", "json"}));
    window.resultsChoices.push_back(folder.Path("r.txt"));
    s.SaveResultsClick();
    EXPECT_EQ(TTempFolder::Read(folder.Path("r.txt")), Program(example, {}));
    struct Case {
        plot::TStressPlotKind kind;
        const char* name;
        const char* option;
    };
    for (const Case& c : {Case{plot::TStressPlotKind::Stress, "s.png", "stress"}, Case{plot::TStressPlotKind::Mohr, "m.svg", "mohr"},
                          Case{plot::TStressPlotKind::Ratio, "r.pdf", "ratio"}}) {
        SCOPED_TRACE(c.name);
        window.stressPictureChoices.push_back(folder.Path(std::string("window-") + c.name));
        s.SavePictureClick(c.kind);
        const std::string saved = TTempFolder::Read(folder.Path(std::string("window-") + c.name));
        ASSERT_FALSE(saved.empty());
        Program(example, {"-o", folder.Path("report.txt"), "--plot", folder.Path(c.name), "--plot-kind", c.option});
        EXPECT_TRUE(saved == TTempFolder::Read(folder.Path(c.name)));
    }
    // Cancel writes nothing; a name of no picture format is an error.
    const auto files = std::distance(std::filesystem::directory_iterator(folder.Root()), std::filesystem::directory_iterator());
    window.stressPictureChoices.push_back(std::nullopt);
    s.SavePictureClick(plot::TStressPlotKind::Stress);
    window.resultsChoices.push_back(std::nullopt);
    s.SaveResultsClick();
    window.stressPictureChoices.push_back(folder.Path("net.jpg"));
    EXPECT_THROW(s.SavePictureClick(plot::TStressPlotKind::Mohr), plot::EPlotError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()), std::filesystem::directory_iterator()), files);
}

TEST_F(StressCommandsTest, CancelStopsAndInvertAgainRestarts) {
    Open(example);
    // Enough realizations that the cancel comes long before the end.
    form.Stress().Settings().NoiseRealizations = 200000;
    form.MenuStressClick();
    ASSERT_TRUE(window.RunTasksUntil([&] { return window.stressState.Progress > 0; }));
    form.Stress().CancelClick();
    ASSERT_TRUE(RunUntil(TPhase::Cancelled));
    EXPECT_EQ(window.stressState.Result, nullptr);
    form.Stress().Settings().NoiseRealizations = 10;
    form.Stress().InvertClick();
    EXPECT_EQ(window.stressState.Phase, TPhase::Running);
    ASSERT_TRUE(RunUntil(TPhase::Done));
    EXPECT_EQ(window.stressState.Result->Realizations.size(), 10u);
}

TEST_F(StressCommandsTest, NewerOpenReplacesARunningInversion) {
    Open(example);
    form.Stress().Settings().NoiseRealizations = 200000;
    form.MenuStressClick();
    form.Stress().Settings().NoiseRealizations = 5;
    const std::string few = folder.Write("few.txt", "10 40 -80\n100 60 10\n200 30 90\n300 50 -170\n40 70 30\n");
    Open(few);
    // The older job's tasks are ignored; the state is the newer file's.
    EXPECT_EQ(window.stressState.FileName, "few.txt");
    ASSERT_TRUE(RunUntil(TPhase::Done));
    EXPECT_EQ(window.stressState.Mechanisms, 5u);
    EXPECT_EQ(window.stressState.Result->Mechanisms, 5u);
    EXPECT_EQ(window.stressState.FileName, "few.txt");
}

TEST_F(StressCommandsTest, TooFewMechanismsFail) {
    Open(folder.Write("two.txt", "10 40 -80\n100 60 10\n"));
    form.MenuStressClick();
    ASSERT_TRUE(RunUntil(TPhase::Failed));
    EXPECT_NE(window.stressState.Text.find("too few"), std::string::npos) << window.stressState.Text;
    form.Stress().SaveResultsClick();
    EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "results dialog"), 0);
    // A good Open while the window is shown inverts at once.
    Open(example);
    EXPECT_EQ(window.stressState.Phase, TPhase::Running);
    ASSERT_TRUE(RunUntil(TPhase::Done));
}

}  // namespace
}  // namespace pelvaro::ui
