// Message box and error box.
#include "qt/message_box.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "qt/busy_cursor.h"
#include "qt/frame_centring.h"
#include "qt/unminimisable.h"

namespace pelvaro::qt {

namespace {

QString titleText;

// Lays the text out at most maxWidth wide; returns the size it needs.
QSize LayOut(QTextLayout& layout, int maxWidth) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0, widest = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(maxWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSize(static_cast<int>(std::ceil(widest)), static_cast<int>(std::ceil(y)));
}

QScreen* ScreenOf(const QWidget* w) {
    QScreen* s = w != nullptr ? w->screen() : nullptr;
    return s != nullptr ? s : QGuiApplication::primaryScreen();
}

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

int CaptionWidth(const QString& caption) {
    // Title bars draw in a bold face of about the title font's size; the
    // window manager adds the window's icon and up to three buttons, each
    // about as wide as the bar is high.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = metrics.height() + 8;
    return metrics.horizontalAdvance(caption) + 4 * bar;
}

TWrappedText::TWrappedText(const QString& text, int maxWidth, QWidget* parent)
    : QWidget(parent), text_(text), maxWidth_(std::max(maxWidth, 1)) {
    // Line breaks in the text stay line breaks.
    QString laid = text_;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font());
    size_ = LayOut(layout, maxWidth_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TWrappedText::paintEvent(QPaintEvent*) {
    QString laid = text_;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font());
    LayOut(layout, maxWidth_);
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    layout.draw(&p, QPointF(0, 0));
}

TMessageBox::TMessageBox(TKind kind, const QString& caption, const QString& text, QWidget* parent)
    : QDialog(parent), kind_(kind) {
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    const QScreen* screen = ScreenOf(parent);
    const int halfScreen = screen != nullptr ? screen->geometry().width() / 2 : 400;

    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(16, 16, 16, 12);
    outer->setSpacing(14);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    if (kind == TKind::Error) {
        auto* icon = new QLabel(this);
        icon->setObjectName("errorIcon");
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(32, 32));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon, 0, Qt::AlignTop);
    }
    text_ = new TWrappedText(text, halfScreen, this);
    text_->setObjectName("messageText");
    row->addWidget(text_, 0, Qt::AlignVCenter);
    outer->addLayout(row);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    ok_->setMinimumWidth(75);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    outer->addWidget(ok_, 0, Qt::AlignHCenter);
    // As wide as the title bar needs for the whole caption, also when the
    // text is short.
    const QMargins margins = outer->contentsMargins();
    outer->addStrut(std::max(0, CaptionWidth(caption) - margins.left() - margins.right()));
    // Esc reaches QDialog::reject, which closes the box like OK.
    centring_ = new TFrameCentring(this);
}

void TMessageBox::setVisible(bool visible) {
    if (visible && !isVisible()) {
        // Laid out and centred by its outer frame before the window system
        // shows it, and again once the window manager has framed it.
        layout()->activate();
        centring_->Centre();
        // A minimised modal box would leave the program waiting for an
        // answer that nobody can give.
        KeepFromMinimising(this);
    }
    QDialog::setVisible(visible);
}

const QString& TMessageBox::Text() const { return text_->Text(); }

void TMessageBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Openbox hands no focus to a toolbar by itself.
    activateWindow();
    ok_->setFocus();
}

void SetApplicationTitle(const QString& title) { titleText = title; }

QString ApplicationTitle() { return titleText; }

namespace {

void Run(TMessageBox::TKind kind, std::string_view text) {
    TBusyCursor::TPause pause;
    TMessageBox box(kind, titleText, FromUtf8(text), QApplication::activeWindow());
    box.exec();
}

}  // namespace

void ShowMessageBox(std::string_view text) { Run(TMessageBox::TKind::Plain, text); }

void ShowErrorBox(std::string_view text) { Run(TMessageBox::TKind::Error, text); }

}  // namespace pelvaro::qt
