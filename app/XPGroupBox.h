#pragma once

#include <QGroupBox>

// A group box filled whole with its palette's window colour, its caption set into the frame line
// near the top-left corner. Children are placed relative to the box's top-left corner.
class XPGroupBox : public QGroupBox {
  public:
    XPGroupBox(const QString& caption, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};
