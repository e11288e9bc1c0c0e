#pragma once

#include <QWidget>

// A bar the user drags to share the height between the control docked next to it (the one it
// resizes, docked to the same edge) and the control that fills the rest. Neither is made smaller
// than the minimum size.
class TSplitter : public QWidget {
  Q_OBJECT

public:
  explicit TSplitter(QWidget* aParent);

  void SetResizedControl(QWidget* aControl) { FResizedControl = aControl; }
  int MinSize() const { return FMinSize; }
  void SetMinSize(int aMinSize) { FMinSize = aMinSize; }
  // Gives the resized control aHeight, within the bounds a drag has, once both controls have
  // their places.
  void SetResizedHeight(qreal aHeight);

protected:
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;

private:
  // The height of the sibling that fills what the docked controls leave.
  int ClientHeight() const;
  // aHeight for the resized control, from one that was aStartHeight while the filling control
  // had aStartClientHeight: neither gets less than the minimum size (the resized control keeps
  // aStartHeight when the filling one had no more to give).
  qreal Bounded(qreal aHeight, qreal aStartHeight, int aStartClientHeight) const;

  QWidget* FResizedControl = nullptr;
  int FMinSize = 30;
  bool FDragging = false;
  qreal FStartY = 0;
  qreal FStartHeight = 0;
  int FStartClientHeight = 0;
};
