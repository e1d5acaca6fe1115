// The Stress inversion window.
#include "qt/stress_window.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "qt/busy_cursor.h"
#include "qt/dispatcher.h"

namespace pelvaro::qt {

TStressPictureView::TStressPictureView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TStressPictureView::SetPicture(std::shared_ptr<const plot::TStressPicture> picture) {
    // Dropping the cached pixels makes the next paint render the new picture, because a null
    // image's width of 0 differs from the side of a shown view.
    picture_ = std::move(picture);
    image_ = QImage();
    update();
}

void TStressPictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!picture_) return;
    // Rendering happens only here, at paint time, and only when the side differs from the cached
    // image: 500x600 to 520x600 renders again at 520, while 500x600 to 500x700 keeps the pixels.
    const int side = std::min(width(), height());
    if (image_.width() != side) {
        // The rendering goes through Dispatch like the commands, with locals captured by
        // reference; if image_ is still null afterwards, the test below draws nothing and the view
        // stays white.
        Dispatch([&] {
            const plot::TImage pixels = plot::RenderStressImage(*picture_, side);
            // pixels is local, so copy() gives image_ its own buffer before pixels goes out of
            // scope.
            image_ = QImage(pixels.Pixels.data(), pixels.Width, pixels.Height, pixels.Stride, QImage::Format_RGB32).copy();
        });
    }
    // Drawn one to one, centred on the longer dimension.
    if (!image_.isNull()) painter.drawImage((width() - side) / 2, (height() - side) / 2, image_);
}

TStressWindow::TStressWindow(ui::TStressCommands& commands) : commands_(commands) {
    setObjectName("StressInversion");
    setWindowTitle(QStringLiteral("Stress inversion"));
    setWindowFlags(Qt::Window);

    StatusLabel = new QLabel(this);
    // Plain text shows a file name with markup characters exactly as named.
    StatusLabel->setTextFormat(Qt::PlainText);
    Progress = new QProgressBar(this);
    // 1000 steps give tenths of a percent; SetState scales the state's fraction into this range.
    Progress->setRange(0, 1000);
    Progress->setTextVisible(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    InvertButton = new QPushButton(QStringLiteral("&Invert again"), this);
    Report = new QPlainTextEdit(this);
    Report->setObjectName("Report");
    Report->setReadOnly(true);
    // A fixed-width font without wrapping keeps the report's columns lined up; long lines scroll
    // sideways.
    Report->setLineWrapMode(QPlainTextEdit::NoWrap);
    Report->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Pictures = new QTabWidget(this);
    // Three names for three views: tab index k is also the plot kind ShownKind returns.
    const char* names[] = {"S&tress axes", "&Mohr circles", "Shape &ratio"};
    for (std::size_t k = 0; k < Views.size(); ++k) {
        Views[k] = new TStressPictureView(Pictures);
        // The tab widget owns each view once it is added.
        Pictures->addTab(Views[k], QString::fromUtf8(names[k]));
    }
    SaveResultsButton = new QPushButton(QStringLiteral("Save r&esults..."), this);
    SavePictureButton = new QPushButton(QStringLiteral("Save &picture..."), this);

    auto* top = new QHBoxLayout;
    top->addWidget(StatusLabel, 1);
    top->addWidget(Progress);
    top->addWidget(CancelButton);
    top->addWidget(InvertButton);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(Report);
    split->addWidget(Pictures);
    // The report keeps its width as the window grows; the pictures take the extra room.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({470, 510});
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(SaveResultsButton);
    bottom->addWidget(SavePictureButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);

    connect(CancelButton, &QPushButton::clicked, this, [this] { Dispatch([this] { commands_.CancelClick(); }); });
    connect(InvertButton, &QPushButton::clicked, this, [this] { Dispatch([this] { commands_.InvertClick(); }); });
    connect(SaveResultsButton, &QPushButton::clicked, this, [this] { Dispatch([this] { commands_.SaveResultsClick(); }); });
    connect(SavePictureButton, &QPushButton::clicked, this,
            [this] { Dispatch([this] { commands_.SavePictureClick(ShownKind()); }); });
    // The default state sets the label, the buttons and the report before any real state arrives.
    SetState(ui::TStressViewState());
    resize(1000, 620);
}

void TStressWindow::ShowStress() {
    show();
    raise();
    activateWindow();
}

plot::TStressPlotKind TStressWindow::ShownKind() const {
    // currentIndex is -1 while there is no tab; max turns that into kind 0.
    return static_cast<plot::TStressPlotKind>(std::max(0, Pictures->currentIndex()));
}

void TStressWindow::SetState(const ui::TStressViewState& state) {
    using TPhase = ui::TStressViewState::TPhase;
    const QString name = QString::fromUtf8(state.FileName.c_str());
    // The cast to qulonglong selects one overload of QString::number for the count.
    const QString count = QString::number(static_cast<qulonglong>(state.Mechanisms));
    switch (state.Phase) {
        case TPhase::NoData: StatusLabel->setText(QStringLiteral("No data: open a file first.")); break;
        case TPhase::Running:
            StatusLabel->setText(QStringLiteral("Inverting %1 mechanisms of %2...").arg(count, name));
            break;
        case TPhase::Cancelled: StatusLabel->setText(QStringLiteral("Cancelled: %1").arg(name)); break;
        case TPhase::Failed: StatusLabel->setText(QStringLiteral("The inversion of %1 failed").arg(name)); break;
        case TPhase::Done: StatusLabel->setText(QStringLiteral("%1 mechanisms of %2").arg(count, name)); break;
    }
    // running and done drive which controls are usable below.
    const bool running = state.Phase == TPhase::Running, done = state.Phase == TPhase::Done;
    Progress->setVisible(running);
    // Rounded to the nearest step, also while hidden: a fraction of 0.4567 gives 456.7 + 0.5 =
    // 457.2, set as 457.
    Progress->setValue(static_cast<int>(state.Progress * 1000 + 0.5));
    CancelButton->setEnabled(running);
    // "Invert again" is offered only after a cancel or a failure; while running, done or without
    // data it stays disabled.
    InvertButton->setEnabled(state.Phase == TPhase::Cancelled || state.Phase == TPhase::Failed);
    SaveResultsButton->setEnabled(done);
    SavePictureButton->setEnabled(done);
    // The whole report text is replaced on every state.
    Report->setPlainText(QString::fromUtf8(state.Text.c_str()));
    // state.Pictures is indexed by the same k as Views, and each SetPicture drops that view's
    // cached pixels, so it renders again on its next paint.
    for (std::size_t k = 0; k < Views.size(); ++k) Views[k]->SetPicture(state.Pictures[k]);
}

std::optional<QString> ChooseResultsFile(QWidget* parent, QString& lastPath) {
    static const QStringList filters{QStringLiteral("Text report (*.txt)"), QStringLiteral("JSON (*.json)")};
    static const QStringList suffixes{QStringLiteral("txt"), QStringLiteral("json")};
    TBusyCursor::TPause pause;
    QFileDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Save results"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // Only a last path ending in ".json", in any case, selects JSON; an empty path or any other
    // name selects the text report.
    const int selected = lastPath.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive) ? 1 : 0;
    dialog.selectNameFilter(filters[selected]);
    dialog.setDefaultSuffix(suffixes[selected]);
    // Pairs filter i with suffix i, as in the picture dialog, and the dialog is the connection's
    // context.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        const qsizetype i = filters.indexOf(filter);
        if (i >= 0) dialog.setDefaultSuffix(suffixes[i]);
    });
    if (!lastPath.isEmpty()) dialog.selectFile(lastPath);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    lastPath = chosen.front();
    return lastPath;
}

}  // namespace pelvaro::qt
