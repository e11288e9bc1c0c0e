#include "list_item_view.h"

#include "item_templates.h"
#include "list_box.h"
#include "part_property.h"
#include "ui/controls/control.h"

TListItemView::TListItemView(const QString& aStyleLookup, QWidget* aParent)
    : QWidget(aParent), FStyleLookup(aStyleLookup) {
  // A list's viewport has the background role of an input field, which would make its texts
  // take the field's text colour rather than their own.
  setBackgroundRole(QPalette::Window);
  BuildItemTemplate(aStyleLookup, this);
}

// The list's keys reach the parts of its rows; Tab passes over them.
void TListItemView::AddPart(const QString& aName, QObject* aPart) {
  aPart->setObjectName(aName);
  if (auto* lControl = qobject_cast<TControl*>(aPart))
    lControl->SetTabStop(false);
  FParts.insert(aName, aPart);
}

void TListItemView::Bind(TListBoxItem* aItem) {
  FItem = aItem;
  for (auto lIt = FTemplateValues.cbegin(); lIt != FTemplateValues.cend(); ++lIt) {
    if (!aItem->Data(lIt.key()).isValid())
      Apply(lIt.key(), lIt.value());
  }
  for (const auto& [lName, lValue] : aItem->PartValues())
    Apply(lName, lValue);
}

void TListItemView::Apply(const QString& aName, const QVariant& aValue) {
  const qsizetype lDot = aName.indexOf(QLatin1Char('.'));
  QObject* lPart = FParts.value(aName.left(lDot));
  if (!lPart)
    return;
  const QStringView lProperty = QStringView(aName).mid(lDot + 1);
  if (!FTemplateValues.contains(aName))
    FTemplateValues.insert(aName, ReadPartProperty(lPart, lProperty));
  WritePartProperty(lPart, lProperty, aValue);
}
