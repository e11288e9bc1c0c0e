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
  const qreal lMaximum = qMax<qreal>(FStartHeight, FStartHeight + FStartClientHeight - FMinSize);
  lDock->SetHeight(qBound<qreal>(FMinSize, FStartHeight + lGrowth, lMaximum));
}

void TSplitter::mouseReleaseEvent(QMouseEvent*) {
  FDragging = false;
}
