/*
 * Hands each paint event of the preview box to the owner's handler, with a painter on the box.
 */
#include "PreviewPaintBox.h"

#include <QPainter>

void PreviewPaintBox::paintEvent(QPaintEvent* event) {
    // Until a handler is set, the box paints as a plain widget.
    if (!paint_) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter painter(this);
    paint_(painter);
}
