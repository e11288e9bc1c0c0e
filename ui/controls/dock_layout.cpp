#include "dock_layout.h"

#include <QWidget>
#include <array>

// ---- TDock -----------------------------------------------------------------------------------

TDock::TDock(QWidget* aWidget) : QObject(aWidget), FBounds(aWidget->geometry()) {}

TDock* TDock::Of(QWidget* aWidget) {
  if (auto* lDock = aWidget->findChild<TDock*>(QString(), Qt::FindDirectChildrenOnly))
    return lDock;
  return new TDock(aWidget);
}

QWidget* TDock::Widget() const {
  return static_cast<QWidget*>(parent());
}

TDockLayout* TDock::Layout() const {
  const QWidget* lParent = Widget()->parentWidget();
  auto* lLayout = lParent ? qobject_cast<TDockLayout*>(lParent->layout()) : nullptr;
  return lLayout && lLayout->indexOf(Widget()) >= 0 ? lLayout : nullptr;
}

void TDock::Changed() {
  QWidget* lWidget = Widget();
  if (TDockLayout* lLayout = Layout()) {
    lLayout->invalidate();
  } else if (lWidget->isWindow()) {
    lWidget->resize(TDockLayout::SnapToPixels(FBounds).size());
  } else if (lWidget->parentWidget()->layout()) {
    // Another kind of layout places the widget: it asks for the size through the size hint.
    lWidget->updateGeometry();
  } else {
    lWidget->setGeometry(TDockLayout::SnapToPixels(FBounds));
  }
}

void TDock::SetAlign(TAlignLayout aAlign) {
  if (aAlign == FAlign)
    return;
  FAlign = aAlign;
  Changed();
}

void TDock::SetMargins(const QMarginsF& aMargins) {
  if (aMargins == FMargins)
    return;
  FMargins = aMargins;
  Changed();
}

void TDock::SetAnchors(Qt::Edges aAnchors) {
  FAnchors = aAnchors;
}

void TDock::SetBounds(const QRectF& aBounds) {
  if (aBounds == FBounds)
    return;
  FBounds = aBounds;
  Changed();
}

void TDock::SetX(qreal aX) {
  SetBounds(QRectF(aX, FBounds.y(), FBounds.width(), FBounds.height()));
}

void TDock::SetY(qreal aY) {
  SetBounds(QRectF(FBounds.x(), aY, FBounds.width(), FBounds.height()));
}

void TDock::SetWidth(qreal aWidth) {
  SetSize(QSizeF(aWidth, FBounds.height()));
}

void TDock::SetHeight(qreal aHeight) {
  SetSize(QSizeF(FBounds.width(), aHeight));
}

void TDock::SetSize(const QSizeF& aSize) {
  SetBounds(QRectF(FBounds.topLeft(), aSize));
}

// ---- TDockLayout -----------------------------------------------------------------------------

TDockLayout* DockLayoutOf(QWidget* aParent) {
  if (auto* lLayout = qobject_cast<TDockLayout*>(aParent->layout()))
    return lLayout;
  return new TDockLayout(aParent);
}

namespace {

bool IsHorizontalEdge(Qt::Edge aEdge) {
  return aEdge == Qt::LeftEdge || aEdge == Qt::RightEdge;
}

// The edges in the order their widgets are docked: the outermost ring first.
constexpr std::array<std::pair<TAlignLayout, Qt::Edge>, 8> DockingOrder{{
    {alMostTop, Qt::TopEdge},
    {alMostBottom, Qt::BottomEdge},
    {alMostLeft, Qt::LeftEdge},
    {alMostRight, Qt::RightEdge},
    {alTop, Qt::TopEdge},
    {alBottom, Qt::BottomEdge},
    {alLeft, Qt::LeftEdge},
    {alRight, Qt::RightEdge},
}};

// Takes the slot of a widget docked to aEdge out of aFree; answers the widget's bounds. The
// widget keeps its own extent across the edge and is stretched along it.
QRectF TakeFromEdge(QRectF& aFree, Qt::Edge aEdge, const QMarginsF& aMargins, const QSizeF& aOwn) {
  const QRectF lInset = aFree.marginsRemoved(aMargins);
  QRectF lBounds;
  switch (aEdge) {
  case Qt::TopEdge:
    lBounds = QRectF(lInset.left(), lInset.top(), lInset.width(), aOwn.height());
    aFree.setTop(lBounds.bottom() + aMargins.bottom());
    break;
  case Qt::BottomEdge:
    lBounds = QRectF(lInset.left(), lInset.bottom() - aOwn.height(), lInset.width(), aOwn.height());
    aFree.setBottom(lBounds.top() - aMargins.top());
    break;
  case Qt::LeftEdge:
    lBounds = QRectF(lInset.left(), lInset.top(), aOwn.width(), lInset.height());
    aFree.setLeft(lBounds.right() + aMargins.right());
    break;
  case Qt::RightEdge:
    lBounds = QRectF(lInset.right() - aOwn.width(), lInset.top(), aOwn.width(), lInset.height());
    aFree.setRight(lBounds.left() - aMargins.left());
    break;
  }
  if (aFree.width() < 0)
    aFree.setWidth(0);
  if (aFree.height() < 0)
    aFree.setHeight(0);
  return lBounds;
}

QRectF Centered(const QRectF& aArea, const QMarginsF& aMargins, const QSizeF& aOwn) {
  QRectF lBounds(QPointF(), aOwn);
  lBounds.moveCenter(aArea.marginsRemoved(aMargins).center());
  return lBounds;
}

} // namespace

TDockLayout::TDockLayout(QWidget* aParent) : QLayout(aParent) {
  setContentsMargins(0, 0, 0, 0);
  setSizeConstraint(SetNoConstraint);
  aParent->setAttribute(Qt::WA_LayoutOnEntireRect);
}

TDockLayout::~TDockLayout() {
  qDeleteAll(FItems);
}

TDock* TDockLayout::Add(QWidget* aWidget, TAlignLayout aAlign, const QMarginsF& aMargins) {
  TDock* lDock = TDock::Of(aWidget);
  lDock->FAlign = aAlign;
  lDock->FMargins = aMargins;
  addWidget(aWidget);
  return lDock;
}

void TDockLayout::addItem(QLayoutItem* aItem) {
  // Only widgets carry a dock; anything else would have no place.
  if (!aItem->widget()) {
    qWarning("TDockLayout holds widgets only");
    delete aItem;
    return;
  }
  FItems.append(aItem);
  invalidate();
}

int TDockLayout::count() const {
  return int(FItems.size());
}

QLayoutItem* TDockLayout::itemAt(int aIndex) const {
  return FItems.value(aIndex);
}

QLayoutItem* TDockLayout::takeAt(int aIndex) {
  if (aIndex < 0 || aIndex >= FItems.size())
    return nullptr;
  QLayoutItem* lItem = FItems.takeAt(aIndex);
  invalidate();
  return lItem;
}

QRect TDockLayout::SnapToPixels(const QRectF& aRect) {
  const QPoint lTopLeft(qRound(aRect.left()), qRound(aRect.top()));
  const QPoint lBottomRight(qRound(aRect.right()), qRound(aRect.bottom()));
  return QRect(lTopLeft, QSize(lBottomRight.x() - lTopLeft.x(), lBottomRight.y() - lTopLeft.y()));
}

void TDockLayout::Place(QWidget* aWidget, const QRectF& aBounds) {
  const QRectF lBounds(aBounds.topLeft(), aBounds.size().expandedTo(QSizeF(0, 0)));
  TDock::Of(aWidget)->FBounds = lBounds;
  aWidget->setGeometry(SnapToPixels(lBounds));
}

void TDockLayout::ApplyAnchors(const QSizeF& aNewSize) {
  const qreal lDx = aNewSize.width() - FLastSize.width();
  const qreal lDy = aNewSize.height() - FLastSize.height();
  for (QLayoutItem* lItem : std::as_const(FItems)) {
    TDock* lDock = TDock::Of(lItem->widget());
    if (lDock->FAlign != alNone)
      continue;
    const Qt::Edges lAnchors = lDock->FAnchors;
    QRectF& lBounds = lDock->FBounds;
    // Anchored to both edges of a direction it stretches; to the far edge only, it moves; to
    // neither, it keeps its relative place.
    if (lAnchors & Qt::RightEdge)
      (lAnchors & Qt::LeftEdge) ? lBounds.setWidth(lBounds.width() + lDx)
                                : lBounds.translate(lDx, 0);
    else if (!(lAnchors & Qt::LeftEdge))
      lBounds.translate(lDx / 2, 0);
    if (lAnchors & Qt::BottomEdge)
      (lAnchors & Qt::TopEdge) ? lBounds.setHeight(lBounds.height() + lDy)
                               : lBounds.translate(0, lDy);
    else if (!(lAnchors & Qt::TopEdge))
      lBounds.translate(0, lDy / 2);
  }
}

void TDockLayout::setGeometry(const QRect& aRect) {
  QLayout::setGeometry(aRect);
  const QRectF lWhole(aRect);
  if (FLastSize.isValid() && FLastSize != lWhole.size())
    ApplyAnchors(lWhole.size());
  FLastSize = lWhole.size();

  QRectF lFree = lWhole.marginsRemoved(QMarginsF(contentsMargins()));
  for (const auto& [lAlign, lEdge] : DockingOrder) {
    for (QLayoutItem* lItem : std::as_const(FItems)) {
      const TDock* lDock = TDock::Of(lItem->widget());
      if (lDock->FAlign == lAlign && !lItem->isEmpty())
        Place(lItem->widget(), TakeFromEdge(lFree, lEdge, lDock->FMargins, lDock->FBounds.size()));
    }
  }
  for (QLayoutItem* lItem : std::as_const(FItems)) {
    const TDock* lDock = TDock::Of(lItem->widget());
    if (lItem->isEmpty())
      continue;
    switch (lDock->FAlign) {
    case alClient:
      Place(lItem->widget(), lFree.marginsRemoved(lDock->FMargins));
      break;
    case alCenter:
      Place(lItem->widget(), Centered(lFree, lDock->FMargins, lDock->FBounds.size()));
      break;
    case alContents:
      Place(lItem->widget(), lWhole.marginsRemoved(lDock->FMargins));
      break;
    case alNone:
      Place(lItem->widget(), lDock->FBounds);
      break;
    default:
      break;
    }
  }
}

QSize TDockLayout::sizeHint() const {
  // Built from the inside out: what sits in the middle at its own size, then each docked ring
  // around it. Docking stretches a widget along its edge and Client fills what is left, so only
  // the extents that docking keeps count.
  QSizeF lSize(0, 0);
  for (QLayoutItem* lItem : FItems) {
    const TDock* lDock = TDock::Of(lItem->widget());
    if (lItem->isEmpty())
      continue;
    if (lDock->FAlign == alNone)
      lSize = lSize.expandedTo(QSizeF(lDock->FBounds.right(), lDock->FBounds.bottom()));
    else if (lDock->FAlign == alCenter)
      lSize = lSize.expandedTo(lDock->FBounds.size().grownBy(lDock->FMargins));
  }
  for (auto lStep = DockingOrder.rbegin(); lStep != DockingOrder.rend(); ++lStep) {
    for (QLayoutItem* lItem : FItems) {
      const TDock* lDock = TDock::Of(lItem->widget());
      if (lDock->FAlign != lStep->first || lItem->isEmpty())
        continue;
      const QSizeF lOwn = lDock->FBounds.size().grownBy(lDock->FMargins);
      if (IsHorizontalEdge(lStep->second))
        lSize.rwidth() += lOwn.width();
      else
        lSize.rheight() += lOwn.height();
    }
  }
  return lSize.grownBy(QMarginsF(contentsMargins())).toSize();
}
