#pragma once

#include <QKeyCombination>
#include <QString>

class QWidget;

// A control's shortcut kept beside its hint: the hint shows the keys after its text ("Check for
// updates (F5)"), while assistive technology tells them as the control's keys, apart from its
// name.
void SetShortcutHint(QWidget* aControl, QKeyCombination aKeys);
// The hint without the keys a shortcut added to it.
QString HintWithoutShortcut(const QWidget* aControl);
// The control's shortcut as the system writes it ("Ctrl+F"); empty when it has none.
QString ShortcutText(const QWidget* aControl);
