#include "splitter.h"

#include "ui/controls/dock_layout.h"

#include <QMouseEvent>

TSplitter::TSplitter(QWidget* aParent) : QWidget(aParent) {
  setCursor(Qt::SizeVerCursor);
}

int TSplitter::ClientHeight() const {
  for (QWidget* lSibling : parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!lSibling->isHidden() && TDock::Of(lSibling)->Align() == alClient)
      return lSibling->height();
  }
  return 0;
}

qreal TSplitter::Bounded(qreal aHeight, qreal aStartHeight, int aStartClientHeight) const {
  const qreal lMaximum = qMax<qreal>(aStartHeight, aStartHeight + aStartClientHeight - FMinSize);
  return qBound<qreal>(FMinSize, aHeight, lMaximum);
}

void TSplitter::SetResizedHeight(qreal aHeight) {
  TDock* lDock = TDock::Of(FResizedControl);
  lDock->SetHeight(Bounded(aHeight, lDock->Height(), ClientHeight()));
}

void TSplitter::mousePressEvent(QMouseEvent* aEvent) {
  FDragging = aEvent->button() == Qt::LeftButton && FResizedControl;
  if (!FDragging)
    return;
  FStartY = aEvent->globalPosition().y();
  FStartHeight = TDock::Of(FResizedControl)->Height();
  FStartClientHeight = ClientHeight();
}

void TSplitter::mouseMoveEvent(QMouseEvent* aEvent) {
  if (!FDragging)
    return;
  TDock* lDock = TDock::Of(FResizedControl);
  // Dragging towards the resized control's edge makes it smaller.
  const qreal lDelta = aEvent->globalPosition().y() - FStartY;
  const qreal lGrowth = lDock->Align() == alBottom ? -lDelta : lDelta;
  lDock->SetHeight(Bounded(FStartHeight + lGrowth, FStartHeight, FStartClientHeight));
}

void TSplitter::mouseReleaseEvent(QMouseEvent*) {
  FDragging = false;
}
