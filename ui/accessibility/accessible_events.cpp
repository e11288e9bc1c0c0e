#include "accessible_events.h"

#include "accessible_list_box.h"
#include "accessible_row_texts.h"

#include "ui/lists/item_parts.h"
#include "ui/lists/list_box.h"
#include "ui/panels/frame_side_panel.h"

#include <QAccessible>

namespace {

void AnnounceRowStateChange(TListBox* aListBox, int aShownIndex) {
  QAccessible::State lChanged;
  lChanged.checked = true;
  QAccessibleStateChangeEvent lEvent(aListBox, lChanged);
  lEvent.setChild(aShownIndex);
  QAccessible::updateAccessibility(&lEvent);
}

void AnnounceRowEvent(TListBox* aListBox, int aShownIndex, QAccessible::Event aType) {
  QAccessibleEvent lEvent(aListBox, aType);
  lEvent.setChild(aShownIndex);
  QAccessible::updateAccessibility(&lEvent);
}

} // namespace

// Rows are written to thousands of times while a list fills: nothing is looked up unless
// assistive technology listens.
void AnnounceRowChange(TListBox* aListBox, const TListBoxItem* aItem, const QString& aValueName) {
  if (!QAccessible::isActive())
    return;
  const bool lName = ChangesRowName(aValueName);
  const bool lDescription = ChangesRowDescription(aValueName);
  const bool lChecked = aValueName == ItemPart::CheckBoxChecked;
  if (!lName && !lDescription && !lChecked)
    return;
  const int lShownIndex = ShownRowIndex(*aListBox, aItem);
  if (lShownIndex < 0)
    return;
  if (lChecked)
    AnnounceRowStateChange(aListBox, lShownIndex);
  else
    AnnounceRowEvent(aListBox, lShownIndex,
                     lName ? QAccessible::NameChanged : QAccessible::DescriptionChanged);
}

void AnnounceCurrentRow(TListBox* aListBox) {
  const int lCurrent = aListBox->CurrentIndex();
  if (!QAccessible::isActive() || !aListBox->hasFocus() || lCurrent < 0)
    return;
  const int lShownIndex = ShownRowIndex(*aListBox, aListBox->ItemByIndex(lCurrent));
  if (lShownIndex >= 0)
    AnnounceRowEvent(aListBox, lShownIndex, QAccessible::Focus);
}

void AnnouncePanel(TFrameSidePanel* aPanel) {
  QAccessibleEvent lEvent(aPanel, QAccessible::Alert);
  QAccessible::updateAccessibility(&lEvent);
}
