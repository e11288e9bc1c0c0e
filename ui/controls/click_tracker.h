#pragma once

#include <QMouseEvent>
#include <QWidget>

// A click is a press and a release of the left button over the same widget, as with a button.
class TClickTracker {
public:
  void Press(QMouseEvent* aEvent) {
    FPressed = aEvent->button() == Qt::LeftButton;
    aEvent->accept();
  }

  // True when this release completes a click on aWidget.
  bool Release(const QWidget& aWidget, QMouseEvent* aEvent) {
    const bool lClicked = FPressed && aEvent->button() == Qt::LeftButton &&
                          aWidget.rect().contains(aEvent->position().toPoint());
    FPressed = false;
    aEvent->accept();
    return lClicked;
  }

private:
  bool FPressed = false;
};
