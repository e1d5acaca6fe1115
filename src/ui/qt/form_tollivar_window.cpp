// The main window.
#include "qt/form_tollivar_window.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <cfenv>
#include <vector>

#include "commands/ui_texts.h"
#include "platform/decimal_separator.h"
#include "qt/busy_cursor.h"
#include "qt/dispatcher.h"
#include "qt/fonts.h"
#include "qt/icons.h"
#include "qt/message_box.h"
#include "qt/stereonet_window.h"
#include "qt/string_grid.h"

namespace pelvaro::qt {

namespace {

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Window operations run toolkit code in the middle of a command, between steps
// of the core that test the sticky floating-point flags: keep the toolkit's
// flags and control settings out of the command.
class TFloatingPointGuard {
public:
    TFloatingPointGuard() { std::fegetenv(&saved_); }
    ~TFloatingPointGuard() { std::fesetenv(&saved_); }
    TFloatingPointGuard(const TFloatingPointGuard&) = delete;
    TFloatingPointGuard& operator=(const TFloatingPointGuard&) = delete;

private:
    std::fenv_t saved_;
};

// Qt hides a "[*]" in a title unless it is doubled.
QString LiteralTitle(QString title) { return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")); }

}  // namespace

TFormTollivarWindow::TFormTollivarWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(MainWindowIcon());
    setWindowTitle(ui::kMainCaption);

    auto* client = new QWidget(this);
    client->setBackgroundRole(QPalette::Button);
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    StringGrid1 = new TStringGrid(client);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setFont(MainWindowFont());
    StringGrid1->SetColCount(ui::kColumnCount);
    StringGrid1->SetDefaultColWidth(50);
    StringGrid1->SetDefaultRowHeight(20);
    StringGrid1->SetFixedCols(1);
    StringGrid1->SetFixedRows(1);
    // The table keeps its place and size whatever the window's size; its
    // last pixel row lies under the status bar.
    StringGrid1->setGeometry(0, 0, 481, 249);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(19);
    StatusBar1->setFont(MainWindowFont());
    statusPanel_ = new QLabel(StatusBar1);
    statusPanel_->setObjectName("StatusPanel");
    statusPanel_->setTextFormat(Qt::PlainText);
    statusPanel_->setMinimumWidth(50);
    // The only panel reaches to the right end of the bar.
    StatusBar1->addWidget(statusPanel_, 1);
    setStatusBar(StatusBar1);

    MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    MenuFile = MainMenu1->addMenu(QStringLiteral("&File"));
    MenuFile->setObjectName("MenuFile");
    Open1 = MenuFile->addAction(QStringLiteral("&Open"));
    MenuSave = MenuFile->addAction(QStringLiteral("&Save"));
    N1 = MenuFile->addSeparator();
    MenuExit = MenuFile->addAction(QStringLiteral("E&xit"));
    MenuEdit = MainMenu1->addMenu(QStringLiteral("&Edit"));
    MenuEdit->setObjectName("MenuEdit");
    MenuEdit->setEnabled(false);
    MenuEdit->menuAction()->setEnabled(false);
    MenuView = MainMenu1->addMenu(QStringLiteral("&View"));
    MenuView->setObjectName("MenuView");
    MenuStereonet = MenuView->addAction(QStringLiteral("&Stereonet"));
    MenuStereonet->setObjectName("MenuStereonet");
    MenuAbout = MainMenu1->addAction(QStringLiteral("&About"));
    Open1->setObjectName("Open1");
    MenuSave->setObjectName("MenuSave");
    N1->setObjectName("N1");
    MenuExit->setObjectName("MenuExit");
    MenuAbout->setObjectName("MenuAbout");

    connect(Open1, &QAction::triggered, this, [this] { Dispatch([this] { commands_.Open1Click(); }); });
    connect(MenuSave, &QAction::triggered, this, [this] { Dispatch([this] { commands_.MenuSaveClick(); }); });
    connect(MenuExit, &QAction::triggered, this, [this] { Dispatch([this] { commands_.MenuExitClick(); }); });
    connect(MenuAbout, &QAction::triggered, this, [this] { Dispatch([this] { commands_.MenuAboutClick(); }); });
    connect(MenuStereonet, &QAction::triggered, this, [this] { Dispatch([this] { commands_.MenuStereonetClick(); }); });
    connect(StringGrid1, &TStringGrid::CopyRequested, this, [this] { Dispatch([this] { commands_.StringGrid1Copy(); }); });
    setAcceptDrops(true);

    // The client area is fixed; the menu bar lies above it.
    designedSize_ = QSize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
    ApplySizeHints();
    resize(designedSize_);
    move(kLeft, kTop);

    stereonetWindow_ = std::make_unique<TStereonetWindow>(commands_.Stereonet());
    commands_.FormCreate();
    StringGrid1->setFocus();
}

TFormTollivarWindow::~TFormTollivarWindow() = default;

QString TFormTollivarWindow::StatusText() const { return statusPanel_->text(); }

void TFormTollivarWindow::SetCaption(std::string_view text) {
    TFloatingPointGuard guard;
    setWindowTitle(LiteralTitle(FromUtf8(text)));
}

void TFormTollivarWindow::SetStatusText(std::string_view text) {
    TFloatingPointGuard guard;
    statusPanel_->setText(FromUtf8(text));
}

void TFormTollivarWindow::SetRowCount(std::int32_t count) {
    TFloatingPointGuard guard;
    StringGrid1->SetRowCount(count);
}

std::int32_t TFormTollivarWindow::RowCount() const { return StringGrid1->RowCount(); }

void TFormTollivarWindow::SetCell(int column, int row, std::string_view text) { StringGrid1->SetCell(column, row, text); }

std::optional<std::string> TFormTollivarWindow::ChooseFileToOpen() {
    TFloatingPointGuard guard;
    const std::optional<QString> path = OpenDialog1.Execute(this);
    if (!path) return std::nullopt;
    // From here on the command reads and converts: show that it is busy.
    TBusyCursor::Begin();
    return QFile::encodeName(*path).toStdString();
}

std::optional<std::string> TFormTollivarWindow::ChooseFileToSave() {
    TFloatingPointGuard guard;
    const std::optional<QString> path = SaveDialog1.Execute(this);
    if (!path) return std::nullopt;
    TBusyCursor::Begin();
    return QFile::encodeName(*path).toStdString();
}

void TFormTollivarWindow::ShowMessage(std::string_view text) {
    TFloatingPointGuard guard;
    ShowMessageBox(text);
}

void TFormTollivarWindow::EndApplication() {
    // Leaves the message loop once the running handler has returned; unlike
    // quit() it does not ask the windows to close.
    QCoreApplication::exit(0);
}

void TFormTollivarWindow::ShowAboutWindow() {
    TFloatingPointGuard guard;
    if (showAbout_) showAbout_();
}

void TFormTollivarWindow::ShowStereonetWindow() {
    TFloatingPointGuard guard;
    stereonetWindow_->ShowStereonet();
}

void TFormTollivarWindow::ShowStereonetDrawing(bool drawing) {
    TFloatingPointGuard guard;
    stereonetWindow_->SetDrawing(drawing);
}

void TFormTollivarWindow::ShowStereonet(std::shared_ptr<const plot::TStereonet> picture,
                                        std::shared_ptr<const plot::TImage> image) {
    TFloatingPointGuard guard;
    stereonetWindow_->SetPicture(std::move(picture), std::move(image));
}

void TFormTollivarWindow::PostToUiThread(std::function<void()> task) {
    // Queued to this window's thread; dropped if the window is gone first.
    QMetaObject::invokeMethod(
        this, [task = std::move(task)] { Dispatch(task); }, Qt::QueuedConnection);
}

std::optional<std::string> TFormTollivarWindow::ChooseFileToSavePicture() {
    TFloatingPointGuard guard;
    const std::optional<QString> path = ChoosePictureFile(stereonetWindow_.get(), lastPicturePath_);
    if (!path) return std::nullopt;
    TBusyCursor::Begin();
    return QFile::encodeName(*path).toStdString();
}

ui::TCellRange TFormTollivarWindow::SelectedCells() const {
    const TGridRect r = StringGrid1->Selection();
    return ui::TCellRange{r.Left, r.Top, r.Right, r.Bottom};
}

std::string TFormTollivarWindow::CellText(int column, std::int32_t row) const {
    return std::string(StringGrid1->Cell(column, row));
}

void TFormTollivarWindow::CopyToClipboard(std::string_view text) {
    TFloatingPointGuard guard;
    // The clipboard gives the lines the platform's line ends.
    QGuiApplication::clipboard()->setText(FromUtf8(text));
}

void TFormTollivarWindow::ApplySizeHints() {
    // Window managers offer maximise only to a window whose size hints let it
    // grow, and none can be told "maximise, but no dragging". So the hints
    // let it grow from its designed size in steps larger than any screen
    // (a drag always ends at the designed size) and, once it is maximised
    // or full screen, in steps of one pixel, so that it fills the screen.
    setMinimumSize(designedSize_);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setBaseSize(designedSize_);
    const bool filling = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const QSize step = filling ? QSize(1, 1) : QSize(kNoDragStep, kNoDragStep);
    setSizeIncrement(step);
    // The widget hands the step and the base size to its platform window
    // only when they change after that window exists: give them directly.
    if (QWindow* handle = windowHandle()) {
        handle->setBaseSize(designedSize_);
        handle->setSizeIncrement(step);
    }
}

void TFormTollivarWindow::showEvent(QShowEvent* event) {
    ApplySizeHints();
    QMainWindow::showEvent(event);
}

void TFormTollivarWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
    }
}

void TFormTollivarWindow::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    if (paths.empty()) return;
    event->acceptProposedAction();
    // Open after the drop has ended: the program that the file came from
    // waits for the drop's answer, and Open may read long or show a box.
    QTimer::singleShot(0, this, [this, paths] {
        TBusyCursor::Begin();
        Dispatch([this, &paths] { commands_.FormDropFiles(paths); });
    });
}

void TFormTollivarWindow::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, as Exit does.
    Dispatch([this] { commands_.MenuExitClick(); });
    event->accept();
}

void TFormTollivarWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        Dispatch([] { LoadDecimalSeparatorFromLocale(); });
    }
    if (event->type() == QEvent::WindowStateChange) ApplySizeHints();
    QMainWindow::changeEvent(event);
}

}  // namespace pelvaro::qt
