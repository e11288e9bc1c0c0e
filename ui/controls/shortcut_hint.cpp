#include "shortcut_hint.h"

#include <QKeySequence>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* KeysProperty = "CorvalleShortcut";

QString KeysSuffix(const QString& aKeys) {
  return QStringLiteral(" (%1)").arg(aKeys);
}

} // namespace

void SetShortcutHint(QWidget* aControl, QKeyCombination aKeys) {
  const QString lHint = HintWithoutShortcut(aControl);
  const QString lKeys = QKeySequence(aKeys).toString(QKeySequence::NativeText);
  aControl->setProperty(KeysProperty, lKeys);
  aControl->setToolTip(lHint.isEmpty() ? lKeys : lHint + KeysSuffix(lKeys));
}

// A hint written anew since carries no keys.
QString HintWithoutShortcut(const QWidget* aControl) {
  const QString lHint = aControl->toolTip();
  const QString lKeys = ShortcutText(aControl);
  if (lKeys.isEmpty() || lHint == lKeys)
    return lKeys.isEmpty() ? lHint : QString();
  return lHint.endsWith(KeysSuffix(lKeys)) ? lHint.chopped(KeysSuffix(lKeys).size()) : lHint;
}

QString ShortcutText(const QWidget* aControl) {
  return aControl->property(KeysProperty).toString();
}
