// The real windows on the offscreen platform: the main window's start state,
// menu and geometry, the About window, the message and error boxes, the file
// dialogs and a whole Open through the dialog.
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QWindow>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/decimal_separator.h"
#include "commands/application_title.h"
#include "qt/dispatcher.h"
#include "qt/file_dialogs.h"
#include "qt/fonts.h"
#include "qt/form_about.h"
#include "qt/form_tollivar_window.h"
#include "qt/message_box.h"
#include "qt/stereonet_window.h"
#include "qt/string_grid.h"
#include "qt/stress_window.h"
#include "support/modal_helper.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace pelvaro::qt {
namespace {

using testing::TTempFolder;
using testing::WhenModal;
using testing::AcceptFile;

QString CellText(const TStringGrid* grid, int column, int row) {
    const std::string_view t = grid->Cell(column, row);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.SetShowAbout([this] { about.ShowAbout(); });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    TFormAbout about;
    TFormTollivarWindow window;
};

TEST_F(MainWindowTest, StartState) {
    EXPECT_EQ(window.windowTitle(), "Pelvaro");
    EXPECT_EQ(window.StatusText(), "");
    const TStringGrid* grid = window.StringGrid1;
    ASSERT_EQ(grid->RowCount(), 22);
    EXPECT_EQ(grid->ColCount(), 9);
    EXPECT_EQ(grid->FixedRows(), 1);
    EXPECT_EQ(grid->FixedCols(), 1);
    EXPECT_EQ(CellText(grid, 0, 0), "");
    EXPECT_EQ(CellText(grid, 1, 0), "Strike");
    EXPECT_EQ(CellText(grid, 8, 0), "Sense");
    for (int r = 1; r <= 21; ++r) {
        EXPECT_EQ(CellText(grid, 0, r), QString::number(r));
        EXPECT_EQ(CellText(grid, 5, r), "");
    }
    EXPECT_EQ(window.Commands().DataCount(), 0);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(MainWindowTest, MenuCaptionsAndStates) {
    const QList<QAction*> bar = window.MainMenu1->actions();
    ASSERT_EQ(bar.size(), 4);
    EXPECT_EQ(bar[0]->text(), "&File");
    EXPECT_EQ(bar[1]->text(), "&Edit");
    EXPECT_EQ(bar[2]->text(), "&View");
    EXPECT_EQ(bar[3]->text(), "&About");
    EXPECT_TRUE(bar[0]->isEnabled());
    EXPECT_FALSE(bar[1]->isEnabled());
    EXPECT_TRUE(bar[1]->menu()->actions().isEmpty());
    // View holds Stereonet and Stress inversion.
    ASSERT_NE(bar[2]->menu(), nullptr);
    ASSERT_EQ(bar[2]->menu()->actions().size(), 2);
    EXPECT_EQ(bar[2]->menu()->actions()[0]->text(), "&Stereonet");
    EXPECT_EQ(bar[2]->menu()->actions()[1]->text(), "Stress &inversion");
    EXPECT_TRUE(bar[2]->isEnabled());
    // About runs at once from the bar: it has no drop-down.
    EXPECT_EQ(bar[3]->menu(), nullptr);
    EXPECT_TRUE(bar[3]->isEnabled());

    const QList<QAction*> file = window.MenuFile->actions();
    ASSERT_EQ(file.size(), 4);
    EXPECT_EQ(file[0]->text(), "&Open");
    EXPECT_EQ(file[1]->text(), "&Save");
    EXPECT_TRUE(file[2]->isSeparator());
    EXPECT_EQ(file[3]->text(), "E&xit");
    for (QAction* a : file) EXPECT_TRUE(a->isEnabled());
    for (QAction* a : file + bar + bar[2]->menu()->actions())
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
}

TEST_F(MainWindowTest, WindowAndTableGeometry) {
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(191, 120));
    const QWidget* client = window.centralWidget();
    EXPECT_EQ(client->width(), 483);
    EXPECT_EQ(client->height() + window.StatusBar1->height(), 267);
    EXPECT_EQ(window.StatusBar1->height(), 19);
    EXPECT_EQ(window.StatusBar1->geometry().top() - client->geometry().top(), 248);
    EXPECT_EQ(window.StatusBar1->width(), 483);
    EXPECT_EQ(client->geometry().top(), window.MainMenu1->geometry().bottom() + 1);
    EXPECT_EQ(window.StringGrid1->geometry(), QRect(0, 0, 481, 249));
    EXPECT_EQ(window.StringGrid1->DefaultColWidth(), 50);
    EXPECT_EQ(window.StringGrid1->DefaultRowHeight(), 20);
    EXPECT_EQ(window.StringGrid1->CellRect(2, 3), QRect(102, 63, 50, 20));
    // Nine columns fit beside the vertical scroll bar that 22 rows need.
    EXPECT_TRUE(window.StringGrid1->verticalScrollBar()->isVisible());
    EXPECT_FALSE(window.StringGrid1->horizontalScrollBar()->isVisible());
}

// What the window manager is told: maximise and minimise are offered, the
// size may grow (window managers offer maximise only then), but only in
// steps larger than any screen while the window is not maximised, so a drag
// of the frame always ends at the designed size.
TEST_F(MainWindowTest, MaximisableAndRestorableButNotResizableByDragging) {
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    const QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    const QSize designed = window.DesignedSize();
    EXPECT_EQ(designed, QSize(483, 267 + window.MainMenu1->height()));
    const QRect screens = handle->screen()->virtualGeometry();
    const auto expectDragsKeepTheDesignedSize = [&] {
        EXPECT_EQ(window.size(), designed);
        EXPECT_EQ(handle->minimumSize(), designed);
        EXPECT_EQ(handle->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        EXPECT_EQ(handle->baseSize(), designed);
        EXPECT_GT(handle->sizeIncrement().width(), 2 * screens.width());
        EXPECT_GT(handle->sizeIncrement().height(), 2 * screens.height());
    };
    expectDragsKeepTheDesignedSize();

    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() != designed; }, 3000));
    EXPECT_TRUE(window.isMaximized());
    EXPECT_GT(window.width(), designed.width());
    EXPECT_GT(window.height(), designed.height());
    EXPECT_EQ(handle->sizeIncrement(), QSize(1, 1));
    QApplication::processEvents();
    // The table keeps its place and size; the status bar follows the bottom
    // edge and the width.
    EXPECT_EQ(window.StringGrid1->geometry(), QRect(0, 0, 481, 249));
    EXPECT_EQ(window.StringGrid1->mapTo(&window, QPoint(0, 0)), QPoint(0, window.MainMenu1->height()));
    EXPECT_EQ(window.StatusBar1->geometry(), QRect(0, window.height() - 19, window.width(), 19));

    window.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == designed; }, 3000));
    EXPECT_FALSE(window.isMaximized());
    expectDragsKeepTheDesignedSize();
    EXPECT_EQ(window.StatusBar1->geometry(), QRect(0, designed.height() - 19, designed.width(), 19));
}

// Every cell text of up to seven characters fits its 50-pixel cell in the
// font the table really draws with, at the designed 12 pixels.
TEST_F(MainWindowTest, EveryCellTextFitsItsCellInTheTableFont) {
    const QFont font = window.StringGrid1->font();
    EXPECT_EQ(QFontInfo(font).pixelSize(), 12) << QFontInfo(font).family().toStdString();
    const QFontMetricsF metrics(font);
    const qreal room = window.StringGrid1->DefaultColWidth() - 2 * kCellTextMargin;
    QStringList texts{"12346.0", "-1234.5", "12346,0", "-1234,5", "9999999", "1234567", "-1.2E5", "-9.9E9",
                      "-INF", "NAN", "S", "R", "D", "N", "Strike", "Sense"};
    // Seven of each character the number texts use, the widest case of all.
    for (const char* c = kCellCharacters; *c != '\0'; ++c) texts << QString(kCellTextLength, QLatin1Char(*c));
    for (const QString& t : texts) {
        EXPECT_LE(metrics.horizontalAdvance(t), room) << t.toStdString();
        // The ink too, not only the advance.
        EXPECT_LE(metrics.boundingRect(t).right(), room) << t.toStdString();
    }
    // The widest digit as wide as the designed font's half-width digits.
    qreal digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    EXPECT_LE(digit, 6.0);
}

// Longer texts (angles from 100,000 degrees, row numbers from ten million)
// are drawn whole in a smaller size: still readable, never cut.
TEST_F(MainWindowTest, LongerCellTextsAreDrawnSmallerButWhole) {
    const QFont font = window.StringGrid1->font();
    const qreal room = window.StringGrid1->DefaultColWidth() - 2 * kCellTextMargin;
    QStringList texts{"-1.2346E5", "1.2346E5", "-1.2346E10", "-3.4028E38", "12345678", "2147483647", "-1,2346E5"};
    for (int length = kCellTextLength + 1; length <= kLongestCellText; ++length)
        for (const char* c = kCellCharacters; *c != '\0'; ++c) texts << QString(length, QLatin1Char(*c));
    for (const QString& t : texts) {
        const QFont fitted = CellTextFont(font, t, room);
        const QFontMetricsF metrics(fitted);
        EXPECT_LE(metrics.horizontalAdvance(t), room) << t.toStdString();
        EXPECT_LE(metrics.boundingRect(t).right(), room) << t.toStdString();
        EXPECT_GE(fitted.pixelSize(), 8) << t.toStdString();
        EXPECT_LE(fitted.pixelSize(), font.pixelSize()) << t.toStdString();
    }
    // What fits keeps the table's font.
    EXPECT_EQ(CellTextFont(font, "12346.0", room), font);

    // In the table: the cell shows exactly the text drawn whole in the
    // smaller font (a cell outside the selection, on the base colour).
    const QString longText = "-1.2346E5";
    window.StringGrid1->SetCell(3, 2, longText.toStdString());
    const QRect cell = window.StringGrid1->CellRect(3, 2);
    const QImage shot = window.StringGrid1->viewport()->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected(shot.size(), QImage::Format_RGB32);
    expected.setDevicePixelRatio(shot.devicePixelRatio());
    expected.fill(window.StringGrid1->palette().color(QPalette::Base));
    {
        QPainter p(&expected);
        p.setFont(CellTextFont(font, longText, room));
        p.setPen(window.StringGrid1->palette().color(QPalette::Text));
        p.drawText(QRect(kCellTextMargin, 0, cell.width() - 2 * kCellTextMargin, cell.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, longText);
    }
    // The grid lines lie outside the cell's rectangle.
    long differing = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (std::abs(qGray(shot.pixel(x, y)) - qGray(expected.pixel(x, y))) > 40) ++differing;
    EXPECT_LE(differing, 2) << "the cell does not show the whole text in the smaller font";
}

// A family too wide for the cells at 12 pixels (a proportional gothic's or a
// plain sans's digits) is set as large as still fits.
TEST(CellFontTest, AWideFamilyIsMadeSmallerUntilTheTextsFit) {
    for (const char* family : {"IPAPGothic", "DejaVu Sans"}) {
        QFont wide;
        wide.setFamily(family);
        wide.setPixelSize(12);
        const qreal room = kCellWidth - 2 * kCellTextMargin;
        if (WidestCellText(wide) <= room) continue;
        const QFont fitted = FittedToCells(wide);
        EXPECT_LT(fitted.pixelSize(), 12) << family;
        EXPECT_LE(WidestCellText(fitted), room) << family;
        QFont larger = fitted;
        larger.setPixelSize(fitted.pixelSize() + 1);
        EXPECT_GT(WidestCellText(larger), room) << family;
        EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance("12346.0"), room) << family;
    }
}

TEST_F(MainWindowTest, StressInversionWindowShowsTheWorkersResult) {
    TTempFolder folder;
    window.Commands().FormDropFiles(
        {folder.Write("few.txt", "10 40 -80\n100 60 10\n200 30 90\n300 50 -170\n40 70 30\n120 80 -20\n")});
    window.MenuStress->trigger();
    TStressWindow* stress = window.StressWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stress));
    // The worker's result arrives through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stress->SaveResultsButton->isEnabled(); }, 20000));
    EXPECT_FALSE(stress->CancelButton->isEnabled());
    EXPECT_FALSE(stress->Progress->isVisible());
    EXPECT_TRUE(stress->Report->toPlainText().startsWith("mechanisms        6\n")) << stress->Report->toPlainText().toStdString();
    EXPECT_EQ(stress->StatusLabel->text(), "6 mechanisms of few.txt");
    // Each tab draws its picture: not all white.
    for (int k = 0; k < 3; ++k) {
        stress->Pictures->setCurrentIndex(k);
        EXPECT_EQ(stress->ShownKind(), static_cast<plot::TStressPlotKind>(k));
        const QImage shot = stress->Views[static_cast<std::size_t>(k)]->grab().toImage();
        int inked = 0;
        for (int y = 0; y < shot.height(); y += 3)
            for (int x = 0; x < shot.width(); x += 3) inked += shot.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        EXPECT_GT(inked, 20) << k;
    }
}

TEST_F(MainWindowTest, CopyKeyPutsTheSelectedRectangleOnTheClipboard) {
    TTempFolder folder;
    window.Commands().FormDropFiles({folder.Write("jan.txt", "0 45 90\n30 60 180\n")});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.StringGrid1->setFocus();
    ASSERT_TRUE(window.StringGrid1->SelectCell(4, 1));
    ASSERT_TRUE(window.StringGrid1->SelectCell(5, 2, true));
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}) {
        QGuiApplication::clipboard()->setText("before");
        QTest::keySequence(window.StringGrid1, key);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "90.0\t45.0\n120.0\t60.0\n") << key.toString().toStdString();
    }
    // The keyboard's Copy key (XF86Copy on X11), which types no text.
    QGuiApplication::clipboard()->setText("before");
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_Copy, Qt::NoModifier);
    QApplication::sendEvent(window.StringGrid1, &copy);
    EXPECT_TRUE(copy.isAccepted());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "90.0\t45.0\n120.0\t60.0\n");
}

TEST_F(MainWindowTest, DroppedFilesOpenTheFirstAfterTheDrop) {
    TTempFolder folder;
    QMimeData mime;
    mime.setUrls({QUrl("https://example.org/x.txt"), QUrl::fromLocalFile(QString::fromStdString(folder.Write("feb.txt", "0 45 90\n"))),
                  QUrl::fromLocalFile(QString::fromStdString(folder.Write("mar.txt", "1 2 3\n4 5 6\n")))});
    const QPoint at = window.StringGrid1->mapTo(&window, QPoint(100, 100));
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The Open runs once the drop has returned.
    EXPECT_EQ(window.windowTitle(), "Pelvaro");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.windowTitle() != "Pelvaro"; }, 3000));
    EXPECT_EQ(window.windowTitle(), "Pelvaro  [ feb.txt ]");
    EXPECT_EQ(window.StatusText(), "Number of Data = 1");
    EXPECT_EQ(CellText(window.StringGrid1, 4, 1), "90.0");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The dialog's remembered choice stays the dialog's.
    EXPECT_TRUE(window.OpenDialog1.LastPath().isEmpty());

    // A drop of no local file is refused.
    QMimeData web;
    web.setUrls({QUrl("https://example.org/y.txt")});
    QDragEnterEvent refused(at, Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    refused.setAccepted(false);
    QApplication::sendEvent(&window, &refused);
    EXPECT_FALSE(refused.isAccepted());

    // A file that cannot be read: the message of Open, nothing else changes.
    QMimeData missing;
    missing.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.Path("gone.txt")))});
    bool shown = false;
    WhenModal<TMessageBox>([&](TMessageBox* box) {
        shown = box->Text() == "Invalid Data Format";
        if (!shown) ADD_FAILURE() << box->Text().toStdString();
        box->OkButton()->click();
    });
    QDragEnterEvent enterMissing(at, Qt::CopyAction, &missing, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enterMissing);
    QDropEvent dropMissing(at, Qt::CopyAction, &missing, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &dropMissing);
    EXPECT_TRUE(dropMissing.isAccepted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 3000));
    EXPECT_EQ(window.windowTitle(), "Pelvaro  [ feb.txt ]");
}

// The Stereonet window draws on the worker: it says so at once, the window
// stays usable, and the pixels come for the view's side, again when the
// window is resized.
TEST_F(MainWindowTest, StereonetWindowDrawsInTheBackgroundForTheViewsSide) {
    TTempFolder folder;
    window.Commands().FormDropFiles({folder.Write("jan.txt", "0 45 90\n30 60 180\n350 10 -30\n")});
    TStereonetWindow* net = window.StereonetWindow();
    window.MenuStereonet->trigger();
    EXPECT_TRUE(net->isVisible());
    EXPECT_TRUE(net->View->Drawing());
    EXPECT_EQ(net->View->cursor().shape(), Qt::BusyCursor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !net->View->Drawing(); }, 20000));
    ASSERT_FALSE(net->View->Image().isNull());
    EXPECT_EQ(net->View->Image().width(), net->View->Side());
    EXPECT_EQ(net->View->cursor().shape(), Qt::ArrowCursor);

    net->resize(net->width() + 120, net->height() + 80);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !net->View->Drawing() && net->View->Image().width() == net->View->Side(); }, 20000));
    const int side = net->View->Side();
    // A change of kind: drawn anew, at the same side.
    net->KindBox->setCurrentIndex(2);
    emit net->KindBox->activated(2);
    EXPECT_TRUE(net->View->Drawing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !net->View->Drawing(); }, 20000));
    EXPECT_EQ(window.Commands().Stereonet().Picture()->Options().Kind, plot::TPlotKind::Pt);
    EXPECT_EQ(net->View->Image().width(), side);
    net->hide();
}

// Task bars link the running window to its desktop entry by the window's
// class, which is the application title of the installed program.
TEST(DesktopEntryTest, StartupWMClassIsTheInstalledProgramsTitle) {
    std::ifstream entry(PELVARO_DESKTOP_ENTRY);
    ASSERT_TRUE(entry) << PELVARO_DESKTOP_ENTRY;
    std::string line, wmClass, exec;
    while (std::getline(entry, line)) {
        if (line.rfind("StartupWMClass=", 0) == 0) wmClass = line.substr(15);
        if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
    }
    EXPECT_EQ(exec, PELVARO_DESKTOP_PROGRAM);
    EXPECT_EQ(wmClass, ui::ApplicationTitle(std::string("/usr/bin/") + PELVARO_DESKTOP_PROGRAM));
}

TEST_F(MainWindowTest, StatusTextSpansTheWholeBar) {
    window.SetStatusText("Number of Data = 1234567");
    const QLabel* panel = window.StatusBar1->findChild<QLabel*>("StatusPanel");
    ASSERT_NE(panel, nullptr);
    QApplication::processEvents();
    EXPECT_GT(panel->width(), 400);
    EXPECT_EQ(window.StatusText(), "Number of Data = 1234567");
}

TEST_F(MainWindowTest, CaptionShowsBracketsLiterally) {
    window.SetCaption("Pelvaro  [ a[*]b.txt ]");
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_EQ(window.windowTitle(), "Pelvaro  [ a[*][*]b.txt ]");
}

TEST_F(MainWindowTest, OpenThroughTheDialogFillsTheTableAndRemembersThePath) {
    TTempFolder folder;
    const std::string path = folder.Write("jan.txt", "0 45 90\n30 60 180\n");
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Open data file in NIED format");
        AcceptFile(d, QString::fromStdString(folder.Root().string()), "jan.txt");
    });
    window.Open1->trigger();
    EXPECT_EQ(window.windowTitle(), "Pelvaro  [ jan.txt ]");
    EXPECT_EQ(window.StatusText(), "Number of Data = 2");
    ASSERT_EQ(window.StringGrid1->RowCount(), 3);
    EXPECT_EQ(CellText(window.StringGrid1, 4, 1), "90.0");
    EXPECT_EQ(CellText(window.StringGrid1, 8, 2), "D");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window.OpenDialog1.LastPath(), QString::fromStdString(path));

    // The missing file typed into the dialog: the message, nothing else.
    QString shown;
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->selectedFiles().value(0), QString::fromStdString(path));
        WhenModal<TMessageBox>([&](TMessageBox* box) {
            shown = box->Text();
            EXPECT_EQ(box->Kind(), TMessageBox::TKind::Plain);
            box->OkButton()->click();
        });
        AcceptFile(d, QString::fromStdString(folder.Root().string()), "gone.txt");
    });
    window.Open1->trigger();
    EXPECT_EQ(shown, "Invalid Data Format");
    EXPECT_EQ(window.windowTitle(), "Pelvaro  [ jan.txt ]");
    EXPECT_EQ(window.StringGrid1->RowCount(), 3);
}

TEST_F(MainWindowTest, SaveFailureShowsTheErrorBoxAndTheProgramGoesOn) {
    TTempFolder folder;
    QString shown;
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        WhenModal<TMessageBox>([&](TMessageBox* box) {
            shown = box->Text();
            EXPECT_EQ(box->Kind(), TMessageBox::TKind::Error);
            box->OkButton()->click();
        });
        AcceptFile(d, QString::fromStdString(folder.Root().string()), "none/out.kfl");
    });
    window.MenuSave->trigger();
    EXPECT_TRUE(shown.endsWith("."));
    EXPECT_EQ(window.windowTitle(), "Pelvaro");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, AboutFromTheMenuShowsTheAboutWindowOnce) {
    window.MenuAbout->trigger();
    ASSERT_TRUE(about.isVisible());
    about.move(40, 50);
    window.MenuAbout->trigger();
    EXPECT_EQ(about.pos(), QPoint(40, 50));
    about.Button1Click();
    EXPECT_FALSE(about.isVisible());
}

TEST_F(MainWindowTest, LocaleChangeReadsTheDecimalSeparatorAgain) {
    // The C locale's decimal point is the full stop.
    const testing::TScopedEnvironment locale("LC_ALL", "C");
    SetDecimalSeparator(',');
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(&window, &change);
    EXPECT_EQ(DecimalSeparator(), '.');
}

class AboutWindowTest : public ::testing::Test {
protected:
    void ShowIt() {
        about.ShowAbout();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        about.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    }
    TFormAbout about;
};

TEST_F(AboutWindowTest, PartsSizesAndTexts) {
    EXPECT_EQ(about.windowTitle(), "Tollivar");
    EXPECT_EQ(about.size(), QSize(242, 135));
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_FALSE(about.isModal());
    EXPECT_EQ(about.Image1->geometry(), QRect(8, 8, 32, 32));
    EXPECT_EQ(about.Image1->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(about.StaticText1->geometry(), QRect(112, 0, 115, 37));
    EXPECT_EQ(about.StaticText1->text(), "Pelvaro");
    EXPECT_EQ(about.StaticText1->font().pixelSize(), 24);
    EXPECT_EQ(about.StaticText5->geometry(), QRect(112, 40, 66, 19));
    EXPECT_EQ(about.StaticText5->text(), "Version 1.2");
    EXPECT_EQ(about.StaticText2->geometry(), QRect(8, 72, 232, 19));
    EXPECT_EQ(about.StaticText2->text(), "Data Converter for stress tensor inversion");
    EXPECT_EQ(about.Button1->geometry(), QRect(160, 96, 75, 33));
    EXPECT_EQ(about.Button1->text(), "&Ok");
    EXPECT_EQ(about.font().pixelSize(), 12);
    // A close button only (under Openbox also its type: tests/programs/desktop/xvfb_session.sh).
    EXPECT_TRUE(about.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The texts fit their labels.
    for (const QLabel* l : {about.StaticText1, about.StaticText2, about.StaticText5})
        EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
}

TEST_F(AboutWindowTest, ShownCentredFirstThenWhereItWasHidden) {
    EXPECT_FALSE(about.isVisible());
    ShowIt();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE((about.frameGeometry().center() - screen.center()).manhattanLength(), 1);
    about.move(30, 40);
    about.ShowAbout();
    EXPECT_EQ(about.pos(), QPoint(30, 40));
    about.Button1Click();
    EXPECT_FALSE(about.isVisible());
    ShowIt();
    EXPECT_EQ(about.pos(), QPoint(30, 40));
}

// About while the window is shown but minimised, behind another window or
// without the focus: it comes back, in front and active, where it was.
TEST_F(AboutWindowTest, AboutBringsAShownWindowBackWhateverWasDoneToIt) {
    ShowIt();
    about.move(60, 70);
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    about.ShowAbout();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&about));
    EXPECT_EQ(about.pos(), QPoint(60, 70));

    about.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return about.isMinimized(); }, 2000));
    other.activateWindow();
    about.ShowAbout();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !about.isMinimized(); }, 2000));
    EXPECT_TRUE(about.isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&about));
    EXPECT_EQ(about.pos(), QPoint(60, 70));
}

TEST_F(AboutWindowTest, EnterAndAccessKeyPressOkEscDoesNothingCloseHides) {
    ShowIt();
    EXPECT_TRUE(about.Button1->hasFocus() || QApplication::focusWidget() == about.Button1);
    QTest::keyClick(about.Button1, Qt::Key_Escape);
    EXPECT_TRUE(about.isVisible());
    QTest::keyClick(about.Button1, Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
    ShowIt();
    QTest::keyClick(about.Button1, Qt::Key_O);
    EXPECT_FALSE(about.isVisible());
    ShowIt();
    // Through the window system, where the access keys are looked up.
    QTest::keyClick(about.windowHandle(), Qt::Key_O, Qt::AltModifier);
    // An access key clicks the button as an animation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !about.isVisible(); }, 2000));
    ShowIt();
    about.close();
    EXPECT_FALSE(about.isVisible());
    ShowIt();
    EXPECT_TRUE(about.isVisible());
}

TEST(GeneralErrorHandlerTest, ShowsTheErrorWithTheFullStopRule) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {{"Access violation", "Access violation."}, {"I/O エラー (87)", "I/O エラー (87)"}, {"入力値が数値ではありません", "入力値が数値ではありません."}};
    for (const auto& c : cases) {
        bool seen = false;
        WhenModal<TMessageBox>([&](TMessageBox* box) {
            seen = true;
            EXPECT_EQ(box->Text(), QString::fromUtf8(c.shown));
            EXPECT_EQ(box->windowTitle(), ApplicationTitle());
            EXPECT_EQ(box->Kind(), TMessageBox::TKind::Error);
            EXPECT_NE(box->findChild<QLabel*>("errorIcon"), nullptr);
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_FALSE(Dispatch([&] { throw std::runtime_error(c.message); }));
        EXPECT_TRUE(seen);
    }
}

TEST(MessageBoxTest, TitleNoIconOkByEnterOrEscAndWrappedAtHalfTheScreen) {
    SetApplicationTitle("Pelvaro");
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        bool seen = false;
        WhenModal<TMessageBox>([&](TMessageBox* box) {
            seen = true;
            EXPECT_EQ(box->windowTitle(), "Pelvaro");
            EXPECT_EQ(box->findChild<QLabel*>("errorIcon"), nullptr);
            EXPECT_EQ(box->OkButton()->text(), "OK");
            EXPECT_TRUE(box->isModal());
            EXPECT_FALSE(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
            const int half = box->screen()->geometry().width() / 2;
            const QWidget* text = box->findChild<QWidget*>("messageText");
            EXPECT_LE(text->width(), half);
            EXPECT_GT(text->height(), 3 * box->fontMetrics().height());
            const QRect screen = box->screen()->geometry();
            EXPECT_LE((box->frameGeometry().center() - screen.center()).manhattanLength(), 2);
            QTest::keyClick(box, key);
        });
        ShowMessageBox(std::string(400, 'w') + " and more words to wrap around");
        EXPECT_TRUE(seen);
    }
}

// A short text under a long caption: the box is as wide as a title bar
// needs for the caption in a bold title font, its icon and its buttons.
TEST(MessageBoxTest, WideEnoughForItsCaption) {
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    const QFontMetrics metrics(title);
    for (const char* caption : {"pelvaro", "Pelvaro", "A much longer application title than usual"}) {
        bool seen = false;
        SetApplicationTitle(caption);
        WhenModal<TMessageBox>([&](TMessageBox* box) {
            seen = true;
            EXPECT_GE(box->width(), metrics.horizontalAdvance(caption) + 3 * metrics.height()) << caption;
            // The text keeps its place: the box grows, the text is not wrapped.
            EXPECT_EQ(box->findChild<QWidget*>("messageText")->height(), box->fontMetrics().height()) << caption;
            box->OkButton()->click();
        });
        ShowMessageBox("Invalid Data Format");
        EXPECT_TRUE(seen);
    }
    SetApplicationTitle("Pelvaro");
}

TEST(FileDialogTest, OpenDialogListsTextAndPrnFilesUnderItsCommaName) {
    TTempFolder folder;
    folder.Write("a.txt", "");
    folder.Write("b.prn", "");
    folder.Write("c.dat", "");
    folder.Write("d.TXT", "");
    QFileDialog dialog;
    dialog.setDirectory(QString::fromStdString(folder.Root().string()));
    ConfigureOpenDialog(dialog, QString());
    EXPECT_EQ(dialog.windowTitle(), "Open data file in NIED format");
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Text File (*,txt; *.prn)"});
    EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
    QFileSystemModel* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->nameFilters(), (QStringList{"*.txt", "*.prn"}));
    EXPECT_FALSE(model->nameFilterDisables());
    const QModelIndex root = model->index(QString::fromStdString(folder.Root().string()));
    // The model lists the folder in the background.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) >= 3; }, 5000));
    QTest::qWait(50);
    QStringList shown;
    for (int i = 0; i < model->rowCount(root); ++i) shown << model->index(i, 0, root).data().toString();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"a.txt", "b.prn", "d.TXT"}));
}

TEST(FileDialogTest, SaveDialogSettings) {
    QFileDialog dialog;
    ConfigureSaveDialog(dialog, "/tmp/last.kfl");
    EXPECT_EQ(dialog.windowTitle(), "Save data in KFL format");
    EXPECT_EQ(dialog.nameFilters(), (QStringList{"Kfl file (*.kfl)", "Kmv file (*.kmv)"}));
    EXPECT_EQ(dialog.selectedNameFilter(), "Kfl file (*.kfl)");
    EXPECT_EQ(dialog.defaultSuffix(), "kfl");
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.selectedFiles().value(0), "/tmp/last.kfl");
}

TEST(FileDialogTest, SaveDialogAddsTheDefaultSuffix) {
    TTempFolder folder;
    TFileDialog save(TFileDialog::TKind::Save);
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        AcceptFile(d, QString::fromStdString(folder.Root().string()), "result");
    });
    const std::optional<QString> chosen = save.Execute(nullptr);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QString::fromStdString(folder.Path("result.kfl")));
}

TEST(FontTest, SubstitutesAreFound) {
    const QFontInfo main(MainWindowFont());
    EXPECT_EQ(main.pixelSize(), 12);
    const QFontInfo arial(AboutFont());
    EXPECT_EQ(arial.pixelSize(), 12);
    EXPECT_FALSE(arial.family().isEmpty());
    EXPECT_GE(QFontInfo(AboutTitleFont()).weight(), QFont::Bold);
}

}  // namespace
}  // namespace pelvaro::qt
