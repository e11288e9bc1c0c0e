#include "combo_box_arrow.h"

#include "icon_loader.h"
#include "icon_names.h"
#include "icon_renderer.h"
#include "window_look.h"

#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

const QSize ArrowSize(9, 9);
// The view box of the icon documents: the arrow keeps the margins its document gives it.
const QRectF IconViewBox(0, 0, 50, 50);
// The text colour of a disabled box in the style sheet.
const QColor DisabledArrowColor = QColor::fromRgba(0xFFA0A0A0);

const QString& ArrowPath() {
  static const QString sPath = LoadIconPath(icon_expand_arrow);
  return sPath;
}

void DrawArrow(QComboBox& aBox) {
  QStyleOptionComboBox lOption;
  lOption.initFrom(&aBox);
  const QRect lDropDown =
      aBox.style()->subControlRect(QStyle::CC_ComboBox, &lOption, QStyle::SC_ComboBoxArrow, &aBox);
  const QRect lArrow =
      QStyle::alignedRect(aBox.layoutDirection(), Qt::AlignCenter, ArrowSize, lDropDown);
  QPainter lPainter(&aBox);
  DrawIconPathInViewBox(lPainter, lArrow, IconViewBox, ArrowPath(),
                        aBox.isEnabled() ? Look::IconColor : DisabledArrowColor);
}

// Lets the box paint, then paints the arrow over it.
class TExpandArrowPainter : public QObject {
public:
  explicit TExpandArrowPainter(QComboBox* aBox) : QObject(aBox), FBox(aBox) {
    setObjectName(Name);
    aBox->installEventFilter(this);
  }
  static inline const QString Name = QStringLiteral("ExpandArrowPainter");

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    if (aWatched != FBox || aEvent->type() != QEvent::Paint)
      return false;
    FBox->event(aEvent);
    DrawArrow(*FBox);
    return true;
  }

private:
  QComboBox* FBox;
};

} // namespace

// A box given its look again keeps its one painter.
void ShowExpandArrow(QComboBox* aBox) {
  if (!aBox->findChild<QObject*>(TExpandArrowPainter::Name, Qt::FindDirectChildrenOnly))
    new TExpandArrowPainter(aBox);
}
