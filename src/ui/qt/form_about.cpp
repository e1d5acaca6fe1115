// The About window.
#include "qt/form_about.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "commands/ui_texts.h"
#include "qt/dispatcher.h"
#include "qt/fonts.h"
#include "qt/frame_centring.h"
#include "qt/icons.h"
#include "qt/unminimisable.h"

namespace pelvaro::qt {

namespace {

QLabel* MakeLabel(QWidget* parent, const char* text, const QRect& place) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::NoFocus);
    label->setGeometry(place);
    return label;
}

}  // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(ui::kAboutCaption);
    setModal(false);
    setFont(AboutFont());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFixedSize(242, 135);

    StaticText1 = MakeLabel(this, ui::kAboutProgramName, QRect(112, 0, 115, 37));
    StaticText1->setObjectName("StaticText1");
    StaticText1->setFont(AboutTitleFont());
    StaticText2 = MakeLabel(this, ui::kAboutDescription, QRect(8, 72, 232, 19));
    StaticText2->setObjectName("StaticText2");
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(ApplicationIconPixmap());
    Image1->setGeometry(8, 8, 32, 32);
    StaticText5 = MakeLabel(this, ui::kAboutVersion, QRect(112, 40, 66, 19));
    StaticText5->setObjectName("StaticText5");
    Button1 = new QPushButton(QString::fromUtf8(ui::kAboutButton), this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(160, 96, 75, 33);
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    Button1->setFocus();
    centring_ = new TFrameCentring(this);
    connect(Button1, &QPushButton::clicked, this, [this] { Dispatch([this] { Button1Click(); }); });
}

void TFormAbout::ShowAbout() {
    if (isVisible()) {
        // Shown already, but perhaps minimised with the main window, hidden
        // behind it or without the focus: it comes back to the front.
        if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
        raise();
        activateWindow();
        return;
    }
    KeepFromMinimising(this);
    if (hiddenAt_) {
        move(*hiddenAt_);
    } else {
        // The first time: the outer frame centred on the screen.
        centring_->Centre();
    }
    show();
    // Openbox hands no focus to a toolbar by itself.
    activateWindow();
    Button1->setFocus();
}

void TFormAbout::Button1Click() { hide(); }

void TFormAbout::closeEvent(QCloseEvent* event) {
    // The close button hides the window, exactly as Ok does.
    Dispatch([this] { Button1Click(); });
    event->accept();
}

void TFormAbout::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) hiddenAt_ = pos();
    QDialog::hideEvent(event);
}

void TFormAbout::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // The access key without Alt, as in a dialog of buttons.
    if (event->key() == Qt::Key_O && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        Button1->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace pelvaro::qt
