#include "accessible_side_panel.h"

#include "ui/controls/text_label.h"
#include "ui/panels/frame_side_panel.h"

TAccessibleSidePanel::TAccessibleSidePanel(TFrameSidePanel* aPanel)
    : QAccessibleWidget(aPanel, QAccessible::Dialog) {}

QString TAccessibleSidePanel::text(QAccessible::Text aText) const {
  if (aText != QAccessible::Name)
    return QAccessibleWidget::text(aText);
  return static_cast<TFrameSidePanel*>(widget())->TextHeaderTitle->text();
}
