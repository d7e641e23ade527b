#pragma once

#include <QWidget>

#include <functional>
#include <utility>

class QPainter;

// The paint box of the texture preview: a plain area whose whole painting is done by its owner's
// paint handler, given a painter on the box.
class PreviewPaintBox : public QWidget {
  public:
    explicit PreviewPaintBox(QWidget* parent = nullptr) : QWidget(parent) {}

    void setPaintHandler(std::function<void(QPainter&)> paint) { paint_ = std::move(paint); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::function<void(QPainter&)> paint_;
};
