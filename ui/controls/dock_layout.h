#pragma once

#include <QLayout>
#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QRectF>

class TDockLayout;

// Where a widget sits in its parent and how large it is, in fractional device-independent pixels:
// its alignment, its margins and its own bounds. Every widget has one, made on first use; when the
// parent's layout is a TDockLayout holding the widget, that layout places the widget from it and
// writes the resulting bounds back, otherwise a change is applied to the widget at once. Place a
// docked widget through its TDock, never with resize() or move(): the layout would undo those.
class TDock : public QObject {
  Q_OBJECT
  Q_PROPERTY(TAlignLayout Align READ Align WRITE SetAlign)
  Q_PROPERTY(QMarginsF Margins READ Margins WRITE SetMargins)
  Q_PROPERTY(Qt::Edges Anchors READ Anchors WRITE SetAnchors)
  Q_PROPERTY(qreal X READ X WRITE SetX)
  Q_PROPERTY(qreal Y READ Y WRITE SetY)
  Q_PROPERTY(qreal Width READ Width WRITE SetWidth)
  Q_PROPERTY(qreal Height READ Height WRITE SetHeight)

public:
  // Contents covers the whole parent, ignoring its padding. The Most... alignments dock at the
  // very edge, the plain ones next to them further in; Client fills what remains and Center
  // centres the widget there at its own size; None keeps its own bounds (moved or stretched by
  // its anchors when the parent is resized).
  enum TAlignLayout {
    alNone,
    alTop,
    alLeft,
    alRight,
    alBottom,
    alMostTop,
    alMostLeft,
    alMostRight,
    alMostBottom,
    alClient,
    alContents,
    alCenter
  };
  Q_ENUM(TAlignLayout)

  // The widget's dock, made on first use from its current geometry.
  static TDock* Of(QWidget* aWidget);

  TAlignLayout Align() const { return FAlign; }
  void SetAlign(TAlignLayout aAlign);
  QMarginsF Margins() const { return FMargins; }
  void SetMargins(const QMarginsF& aMargins);
  Qt::Edges Anchors() const { return FAnchors; }
  void SetAnchors(Qt::Edges aAnchors);

  QRectF Bounds() const { return FBounds; }
  void SetBounds(const QRectF& aBounds);
  qreal X() const { return FBounds.x(); }
  void SetX(qreal aX);
  qreal Y() const { return FBounds.y(); }
  void SetY(qreal aY);
  qreal Width() const { return FBounds.width(); }
  void SetWidth(qreal aWidth);
  qreal Height() const { return FBounds.height(); }
  void SetHeight(qreal aHeight);
  void SetSize(const QSizeF& aSize);

private:
  friend class TDockLayout;

  explicit TDock(QWidget* aWidget);

  QWidget* Widget() const;
  // The layout that places the widget, if any.
  TDockLayout* Layout() const;
  void Changed();

  TAlignLayout FAlign = alNone;
  QMarginsF FMargins;
  Qt::Edges FAnchors = Qt::LeftEdge | Qt::TopEdge;
  QRectF FBounds;
};

using TAlignLayout = TDock::TAlignLayout;
using enum TDock::TAlignLayout;

// A layout that docks its widgets to the sides of the parent, like a form designer does. The
// parent's padding is the layout's contents margins (0 unless set). Widgets of one alignment are
// placed in the order they were added, each next to the previous one going inwards from its edge.
// Hidden widgets take no room. The layout works on the whole rectangle of its parent.
class TDockLayout : public QLayout {
  Q_OBJECT

public:
  explicit TDockLayout(QWidget* aParent);
  ~TDockLayout() override;

  // Adds a widget with its alignment and margins; answers its dock for the rest.
  TDock* Add(QWidget* aWidget, TAlignLayout aAlign, const QMarginsF& aMargins = {});

  void addItem(QLayoutItem* aItem) override;
  int count() const override;
  QLayoutItem* itemAt(int aIndex) const override;
  QLayoutItem* takeAt(int aIndex) override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& aRect) override;

  // Whole pixels for fractional bounds; neighbours that touch keep touching.
  static QRect SnapToPixels(const QRectF& aRect);

private:
  void Place(QWidget* aWidget, const QRectF& aBounds);
  void ApplyAnchors(const QSizeF& aNewSize);

  QList<QLayoutItem*> FItems;
  QSizeF FLastSize;
};

// The parent's docking layout, made when it has none.
TDockLayout* DockLayoutOf(QWidget* aParent);

// Makes a named widget and docks it in aParent. An empty extent of aSize is left to the docking.
template <class TWidget>
TWidget* Place(QWidget* aParent, const char* aName, TAlignLayout aAlign, const QSizeF& aSize = {},
               const QMarginsF& aMargins = {}) {
  auto* lWidget = new TWidget(aParent);
  lWidget->setObjectName(QLatin1String(aName));
  TDock* lDock = DockLayoutOf(aParent)->Add(lWidget, aAlign, aMargins);
  if (aSize.width() > 0)
    lDock->SetWidth(aSize.width());
  if (aSize.height() > 0)
    lDock->SetHeight(aSize.height());
  return lWidget;
}
