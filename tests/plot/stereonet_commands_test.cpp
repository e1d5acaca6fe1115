// The Stereonet window's command logic through a recording window: what it
// shows after each Open, its choices, and Save picture, whose file is the
// converter's picture of the same data.
#include "commands/stereonet.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "commands/dispatch.h"
#include "commands/form_tollivar.h"
#include "converter.h"
#include "ui/recording_window.h"
#include "ui/temp_folder.h"

namespace pelvaro::ui {
namespace {

using testing::TRecordingWindow;
using testing::TTempFolder;

class StereonetCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.FormCreate();
        faults = folder.Write("faults.txt", "0 45 90\n0 45 -90\n30 60 180\n");
    }
    void Open(const std::string& path) {
        window.openChoices.push_back(path);
        DispatchHandler([&] { form.Open1Click(); }, [&](const std::string& text) { reports.push_back(text); });
    }
    long Pictures() const { return std::count(window.log.begin(), window.log.end(), "stereonet picture"); }

    TTempFolder folder;
    TRecordingWindow window;
    TFormTollivar form{window};
    std::string faults;
    std::vector<std::string> reports;
};

TEST_F(StereonetCommandsTest, ShowsTheLastOpenThatRanToItsEnd) {
    // Before any Open: an empty net.
    form.MenuStereonetClick();
    EXPECT_EQ(window.stereonetRequests, 1);
    ASSERT_NE(window.picture, nullptr);
    EXPECT_EQ(window.picture->RecordCount(), 0);

    Open(faults);
    ASSERT_NE(window.picture, nullptr);
    EXPECT_EQ(window.picture->RecordCount(), 3);
    EXPECT_EQ(window.picture->Options().FileName, "faults.txt");
    EXPECT_EQ(window.picture->Records()[1].Given.Sense, 'N');

    // An Open whose value pass fails, and one the counting pass rejects,
    // leave the picture of the last good one.
    const std::string changing = folder.Write("changing.txt", "0 45 90\n10 45 90\n");
    window.onCaption = [&] { folder.Write("changing.txt", "0 45 90\n1x 45 90\n"); };
    Open(changing);
    window.onCaption = nullptr;
    ASSERT_EQ(reports.size(), 1u);
    Open(folder.Write("bad.txt", "0 x 1\n"));
    EXPECT_EQ(window.messages.back(), "Invalid Data Format");
    EXPECT_EQ(window.picture->RecordCount(), 3);
    EXPECT_EQ(window.picture->Options().FileName, "faults.txt");

    // The next good Open replaces it; showing the window again draws nothing new.
    Open(folder.Write("one.txt", "10 20 30\n"));
    EXPECT_EQ(window.picture->RecordCount(), 1);
    const long before = Pictures();
    form.MenuStereonetClick();
    EXPECT_EQ(window.stereonetRequests, 2);
    EXPECT_EQ(Pictures(), before);
}

TEST_F(StereonetCommandsTest, NoPictureIsMadeUntilTheWindowIsShown) {
    Open(faults);
    EXPECT_EQ(Pictures(), 0);
    EXPECT_EQ(window.picture, nullptr);
    form.MenuStereonetClick();
    ASSERT_NE(window.picture, nullptr);
    EXPECT_EQ(window.picture->RecordCount(), 3);
}

TEST_F(StereonetCommandsTest, ChoicesRedrawThePicture) {
    Open(faults);
    form.MenuStereonetClick();
    TStereonetCommands& s = form.Stereonet();
    s.KindChanged(plot::TPlotKind::Pt);
    EXPECT_EQ(window.picture->Options().Kind, plot::TPlotKind::Pt);
    ASSERT_TRUE(window.picture->Records()[0].HasAxes);
    s.NetChanged(plot::TNet::Wulff);
    s.GridChanged(true);
    EXPECT_EQ(window.picture->Options().Net, plot::TNet::Wulff);
    EXPECT_TRUE(window.picture->Options().Grid);
    // The same choice again changes nothing.
    const long before = Pictures();
    s.NetChanged(plot::TNet::Wulff);
    EXPECT_EQ(Pictures(), before);
    // The choices stay for the next Open.
    Open(faults);
    EXPECT_EQ(window.picture->Options().Kind, plot::TPlotKind::Pt);
}

// The converter's picture of a file.
std::string ConverterPicture(const TTempFolder& folder, const std::string& input, const std::string& picture,
                             const std::vector<std::string>& options) {
    std::vector<std::string> arguments{input, "-o", folder.Path("converted.kfl"), "--plot", picture};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::ostringstream errors;
    EXPECT_EQ(RunConverter(arguments, {0, 1, &errors}), kExitSuccess) << errors.str();
    return TTempFolder::Read(picture);
}

TEST_F(StereonetCommandsTest, SavedPictureIsTheConvertersPicture) {
    Open(faults);
    form.MenuStereonetClick();
    TStereonetCommands& s = form.Stereonet();
    struct Case {
        plot::TPlotKind kind;
        plot::TNet net;
        const char* name;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {plot::TPlotKind::Angelier, plot::TNet::Schmidt, "a.png", {}},
        {plot::TPlotKind::Hoeppener, plot::TNet::Wulff, "h.svg", {"--plot-kind", "hoeppener", "--net", "wulff"}},
        {plot::TPlotKind::Pt, plot::TNet::Schmidt, "pt.png", {"--plot-kind", "pt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.KindChanged(c.kind);
        s.NetChanged(c.net);
        window.pictureChoices.push_back(folder.Path(std::string("window-") + c.name));
        s.SavePictureClick();
        const std::string saved = TTempFolder::Read(folder.Path(std::string("window-") + c.name));
        ASSERT_FALSE(saved.empty());
        EXPECT_TRUE(saved == ConverterPicture(folder, faults, folder.Path(c.name), c.options));
    }
    // Cancel writes nothing; a name of no picture format is an error.
    const auto files = std::distance(std::filesystem::directory_iterator(folder.Root()), std::filesystem::directory_iterator());
    window.pictureChoices.push_back(std::nullopt);
    s.SavePictureClick();
    window.pictureChoices.push_back(folder.Path("net.jpg"));
    EXPECT_THROW(s.SavePictureClick(), plot::EPlotError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Root()), std::filesystem::directory_iterator()), files);
}

}  // namespace
}  // namespace pelvaro::ui
