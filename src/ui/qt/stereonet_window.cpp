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

// Expanding lets the layout give the view all the room the choices row leaves, and the minimum
// keeps its square at 200 pixels or more while the layout honours it.
TStereonetView::TStereonetView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TStereonetView::SetImage(std::shared_ptr<const plot::TImage> image) {
    if (image) {
        // A QImage built over a foreign buffer does not own those bytes, so copy() gives image_
        // its own pixels, which stay valid after the plot's image is released; Stride is the byte
        // length of one line.
        image_ = QImage(image->Pixels.data(), image->Width, image->Height, image->Stride, QImage::Format_RGB32).copy();
    } else {
        // A null image leaves only the white background and, while drawing, the notice in
        // paintEvent.
        image_ = QImage();
    }
    update();
}

void TStereonetView::SetDrawing(bool drawing) {
    // Reporting the same state twice changes neither the cursor nor the picture and costs no
    // repaint.
    if (drawing_ == drawing) return;
    drawing_ = drawing;
    // The pointer over the picture says so too; the window stays usable.
    if (drawing) setCursor(Qt::BusyCursor);
    else unsetCursor();
    update();
}

void TStereonetView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Called on every resize, also when only the longer dimension changed: 300x400 to 300x500
    // reports 300 again. An empty SideChanged is skipped.
    if (SideChanged) SideChanged(Side());
}

void TStereonetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The square is the largest that fits, centred: a 600x400 view gives side 400 and a square
    // whose top-left corner is at (100, 0).
    const int side = Side();
    const QRect square((width() - side) / 2, (height() - side) / 2, side, side);
    if (!image_.isNull()) {
        // Pixels drawn for this side are copied one to one; pixels drawn for an earlier side are
        // scaled smoothly into the square, so a 400-pixel image in a 500-pixel square is stretched
        // by 1.25 until SetImage brings new ones.
        if (image_.width() == side) {
            painter.drawImage(square.topLeft(), image_);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(square, image_);
        }
    }
    if (drawing_) {
        // Over the old picture, pale: it is not yet the one chosen.
        painter.fillRect(square, QColor(255, 255, 255, 150));
        QFont big = font();
        // The notice is set half as large again as the widget's font.
        big.setPointSizeF(font().pointSizeF() * 1.5);
        painter.setFont(big);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(square, Qt::AlignCenter, QStringLiteral("Drawing\u2026"));
    }
}

TStereonetWindow::TStereonetWindow(ui::TStereonetCommands& commands) : commands_(commands) {
    setObjectName("Stereonet");
    setWindowTitle(QStringLiteral("Stereonet"));
    setWindowFlags(Qt::Window);

    KindBox = new QComboBox(this);
    // The item order is the index mapping used in the activated handler: 0 Angelier, 1 Hoeppener,
    // any other index Pt.
    KindBox->addItems({QStringLiteral("Angelier: planes and slip lines"), QStringLiteral("Hoeppener: poles and slip"),
                       QStringLiteral("P, T and B axes")});
    NetBox = new QComboBox(this);
    // Index 0 maps to Schmidt and any other index to Wulff.
    NetBox->addItems({QStringLiteral("Schmidt (equal area)"), QStringLiteral("Wulff (equal angle)")});
    GridBox = new QCheckBox(QStringLiteral("&Grid"), this);
    SaveButton = new QPushButton(QStringLiteral("Save &picture..."), this);
    View = new TStereonetView(this);

    auto* kindLabel = new QLabel(QStringLiteral("&Kind:"), this);
    // The buddy makes the label's Alt shortcut move the focus to the box it names.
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
    // Stretch 1 gives the view every pixel of height the choices row does not need.
    layout->addWidget(View, 1);

    // activated is emitted only for a choice the user makes, not when code calls setCurrentIndex,
    // so setting the box from code runs no command.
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
    // toggled, unlike activated, is emitted for every change of state, including one made by
    // setChecked from code.
    connect(GridBox, &QCheckBox::toggled, this, [this](bool on) { Dispatch([this, on] { commands_.GridChanged(on); }); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { Dispatch([this] { commands_.SavePictureClick(); }); });
    // Each resize of the view reaches the commands through the same dispatcher as the choices.
    View->SideChanged = [this](int side) { Dispatch([this, side] { commands_.ViewSideChanged(side); }); };
    resize(600, 640);
}

void TStereonetWindow::ShowStereonet() {
    show();
    raise();
    // raise and activateWindow bring an already open window in front and give it the keyboard.
    activateWindow();
}

void TStereonetWindow::SetPicture(std::shared_ptr<const plot::TStereonet> /*picture*/,
                                  std::shared_ptr<const plot::TImage> image) {
    // Only the pixels are shown; the picture description is not used here.
    View->SetImage(std::move(image));
}

void TStereonetWindow::SetDrawing(bool drawing) { View->SetDrawing(drawing); }

void ConfigurePictureDialog(QFileDialog& dialog, const QString& lastPath) {
    // Both lists share one order, so filter i and suffix i belong together; the filterSelected
    // handler relies on that.
    static const QStringList filters{QStringLiteral("SVG picture (*.svg)"), QStringLiteral("PDF document (*.pdf)"),
                                     QStringLiteral("PNG picture (*.png)")};
    static const QStringList suffixes{QStringLiteral("svg"), QStringLiteral("pdf"), QStringLiteral("png")};
    dialog.setWindowTitle(QStringLiteral("Save picture"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // False keeps the question before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    int selected = 0;
    // The last path's suffix picks the type without regard to case: "net.PDF" selects index 1, the
    // PDF filter and suffix "pdf". An empty path or any other suffix keeps SVG.
    for (int i = 0; i < suffixes.size(); ++i)
        if (lastPath.endsWith(QStringLiteral(".") + suffixes[i], Qt::CaseInsensitive)) selected = i;
    dialog.selectNameFilter(filters[selected]);
    dialog.setDefaultSuffix(suffixes[selected]);
    // Choosing another type changes the suffix added to a name typed without one; the dialog is
    // the connection's context, so the connection ends with it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        const qsizetype i = filters.indexOf(filter);
        if (i >= 0) dialog.setDefaultSuffix(suffixes[i]);
    });
    if (!lastPath.isEmpty()) dialog.selectFile(lastPath);
}

std::optional<QString> ChoosePictureFile(QWidget* parent, QString& lastPath) {
    // The pause lives until the function returns, across the whole modal exec().
    TBusyCursor::TPause pause;
    QFileDialog dialog(parent);
    ConfigurePictureDialog(dialog, lastPath);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog with no name or an empty one counts as a cancel and leaves lastPath
    // unchanged.
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    // Only a successful choice is remembered, so the next dialog opens on it.
    lastPath = chosen.front();
    return lastPath;
}

}  // namespace pelvaro::qt
