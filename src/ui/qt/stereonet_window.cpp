// The Stereonet window.
#include "qt/stereonet_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/busy_cursor.h"
#include "qt/dispatcher.h"

namespace pelvaro::qt {

TStereonetView::TStereonetView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TStereonetView::SetPicture(std::shared_ptr<const plot::TStereonet> picture) {
    picture_ = std::move(picture);
    image_ = QImage();
    update();
}

void TStereonetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!picture_) return;
    const int side = std::min(width(), height());
    if (image_.width() != side) {
        // The drawing of every output, into memory; an error leaves the view
        // white and goes to the general error handler.
        Dispatch([&] {
            const plot::TImage pixels = plot::RenderImage(*picture_, side);
            image_ = QImage(pixels.Pixels.data(), pixels.Width, pixels.Height, pixels.Stride, QImage::Format_RGB32).copy();
        });
    }
    if (!image_.isNull()) painter.drawImage((width() - side) / 2, (height() - side) / 2, image_);
}

TStereonetWindow::TStereonetWindow(ui::TStereonetCommands& commands) : commands_(commands) {
    setObjectName("Stereonet");
    setWindowTitle(QStringLiteral("Stereonet"));
    setWindowFlags(Qt::Window);

    KindBox = new QComboBox(this);
    KindBox->addItems({QStringLiteral("Angelier: planes and slip lines"), QStringLiteral("Hoeppener: poles and slip"),
                       QStringLiteral("P, T and B axes")});
    NetBox = new QComboBox(this);
    NetBox->addItems({QStringLiteral("Schmidt (equal area)"), QStringLiteral("Wulff (equal angle)")});
    GridBox = new QCheckBox(QStringLiteral("&Grid"), this);
    SaveButton = new QPushButton(QStringLiteral("Save &picture..."), this);
    View = new TStereonetView(this);

    auto* kindLabel = new QLabel(QStringLiteral("&Kind:"), this);
    kindLabel->setBuddy(KindBox);
    auto* netLabel = new QLabel(QStringLiteral("&Net:"), this);
    netLabel->setBuddy(NetBox);
    auto* choices = new QHBoxLayout;
    choices->addWidget(kindLabel);
    choices->addWidget(KindBox);
    choices->addSpacing(8);
    choices->addWidget(netLabel);
    choices->addWidget(NetBox);
    choices->addSpacing(8);
    choices->addWidget(GridBox);
    choices->addStretch(1);
    choices->addWidget(SaveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(View, 1);

    connect(KindBox, &QComboBox::activated, this, [this](int index) {
        Dispatch([this, index] {
            commands_.KindChanged(index == 0   ? plot::TPlotKind::Angelier
                                  : index == 1 ? plot::TPlotKind::Hoeppener
                                               : plot::TPlotKind::Pt);
        });
    });
    connect(NetBox, &QComboBox::activated, this, [this](int index) {
        Dispatch([this, index] { commands_.NetChanged(index == 0 ? plot::TNet::Schmidt : plot::TNet::Wulff); });
    });
    connect(GridBox, &QCheckBox::toggled, this, [this](bool on) { Dispatch([this, on] { commands_.GridChanged(on); }); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { Dispatch([this] { commands_.SavePictureClick(); }); });
    resize(600, 640);
}

void TStereonetWindow::ShowStereonet() {
    show();
    raise();
    activateWindow();
}

void TStereonetWindow::SetPicture(std::shared_ptr<const plot::TStereonet> picture) { View->SetPicture(std::move(picture)); }

void ConfigurePictureDialog(QFileDialog& dialog, const QString& lastPath) {
    static const QStringList filters{QStringLiteral("SVG picture (*.svg)"), QStringLiteral("PDF document (*.pdf)"),
                                     QStringLiteral("PNG picture (*.png)")};
    static const QStringList suffixes{QStringLiteral("svg"), QStringLiteral("pdf"), QStringLiteral("png")};
    dialog.setWindowTitle(QStringLiteral("Save picture"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    int selected = 0;
    for (int i = 0; i < suffixes.size(); ++i)
        if (lastPath.endsWith(QStringLiteral(".") + suffixes[i], Qt::CaseInsensitive)) selected = i;
    dialog.selectNameFilter(filters[selected]);
    dialog.setDefaultSuffix(suffixes[selected]);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        const qsizetype i = filters.indexOf(filter);
        if (i >= 0) dialog.setDefaultSuffix(suffixes[i]);
    });
    if (!lastPath.isEmpty()) dialog.selectFile(lastPath);
}

std::optional<QString> ChoosePictureFile(QWidget* parent, QString& lastPath) {
    TBusyCursor::TPause pause;
    QFileDialog dialog(parent);
    ConfigurePictureDialog(dialog, lastPath);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    lastPath = chosen.front();
    return lastPath;
}

}  // namespace pelvaro::qt
