/*
 * Paints the group box by hand. It draws a grey rounded frame whose top edge runs through the
 * middle of the caption's line height, then lays a patch of window colour under the caption so the
 * frame line breaks behind the text.
 */
#include "XPGroupBox.h"

#include <QPainter>

namespace {

const QColor frameColour(0xA0, 0xA0, 0xA0);
constexpr int captionLeft = 8;
constexpr int captionPadding = 2;

} // namespace

XPGroupBox::XPGroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {
    setAutoFillBackground(true);
}

void XPGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int frameTop = metrics.height() / 2;
    painter.setPen(frameColour);
    // The half-pixel insets put the one-pixel pen on pixel centres, so all four edges stay crisp
    // and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, frameTop + 0.5, -0.5, -0.5), 2, 2);
    const QRect caption(captionLeft, 0, metrics.horizontalAdvance(title()) + 2 * captionPadding,
                        metrics.height());
    painter.fillRect(caption, palette().color(QPalette::Window));
    // A disabled box takes the palette's disabled text colour for its caption.
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter, title());
}
