#include "accessible_control.h"

#include "ui/controls/button_control.h"
#include "ui/controls/control.h"
#include "ui/controls/shortcut_hint.h"

#include <QPointer>
#include <QTimer>

namespace {

// A navigation button's caption with its counter when it shows one.
QString ButtonName(const TButton_* aButton) {
  if (!aButton->CountEnabled() || aButton->TextCount().isEmpty())
    return aButton->Text();
  return aButton->Text() + QStringLiteral(", ") + aButton->TextCount();
}

// A hint names its icon by its first words, up to a colon that begins its explanation:
// "Rules: the updates to hide..." names the rules icon "Rules".
QString HintName(const QString& aHint) {
  return aHint.section(QLatin1Char(':'), 0, 0);
}

} // namespace

TAccessibleControl::TAccessibleControl(TControl* aControl)
    : QAccessibleWidget(aControl, QAccessible::Button) {}

TControl* TAccessibleControl::Control() const {
  return static_cast<TControl*>(widget());
}

bool TAccessibleControl::IsClickable() const {
  return bool(Control()->OnClick());
}

QAccessible::Role TAccessibleControl::role() const {
  return IsClickable() ? QAccessible::Button : QAccessible::Graphic;
}

QString TAccessibleControl::Name() const {
  if (!Control()->accessibleName().isEmpty())
    return Control()->accessibleName();
  if (const auto* lButton = qobject_cast<const TButton_*>(Control()))
    return ButtonName(lButton);
  return HintName(HintWithoutShortcut(Control()));
}

QString TAccessibleControl::text(QAccessible::Text aText) const {
  switch (aText) {
  case QAccessible::Name:
    return Name();
  case QAccessible::Description:
    return HintWithoutShortcut(Control());
  case QAccessible::Accelerator:
    return ShortcutText(Control());
  default:
    return QAccessibleWidget::text(aText);
  }
}

QStringList TAccessibleControl::actionNames() const {
  QStringList lNames = QAccessibleWidget::actionNames();
  if (IsClickable() && Control()->isEnabled())
    lNames.prepend(pressAction());
  return lNames;
}

// The handler runs once the caller has had its answer: assistive technology waits for it, and a
// handler may open a panel or start a long operation.
void TAccessibleControl::doAction(const QString& aActionName) {
  if (aActionName != pressAction() || !IsClickable() || !Control()->isEnabled()) {
    QAccessibleWidget::doAction(aActionName);
    return;
  }
  QTimer::singleShot(0, Control(), [lControl = QPointer<TControl>(Control())] {
    if (lControl && lControl->isEnabled() && lControl->OnClick())
      lControl->OnClick()(lControl);
  });
}
