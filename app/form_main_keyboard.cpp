// The window's keyboard: the order in which Tab goes through its controls, and its shortcuts.

#include "form_main.h"

#include "ui/controls/button_control.h"
#include "ui/controls/check_box_control.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/shortcut_hint.h"
#include "ui/lists/list_box.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// A control's command run by a key, as a click runs it: not while it is hidden or disabled.
void ClickByKey(TControl* aControl) {
  if (aControl->isVisible() && aControl->isEnabled() && aControl->OnClick())
    aControl->OnClick()(aControl);
}

} // namespace

QList<TFormMain::TShortcut> TFormMain::Shortcuts() {
  return {
      {QKeyCombination(Qt::Key_F5), IconSearch, &TFormMain::ClickSearch},
      {QKeyCombination(Qt::ControlModifier, Qt::Key_F), EditFilter, &TFormMain::FocusFilter},
      {QKeyCombination(Qt::ControlModifier, Qt::Key_A), CheckBoxSelectAll, &TFormMain::SelectAll}};
}

// The side panel's list buttons, the command icons, the list with what sits above it, the filter
// box, the settings and the log. Tab passes over what is hidden or disabled.
void TFormMain::SetTabOrder() {
  const QList<QWidget*> lOrder{ButtonWindowsUpdate,
                               ButtonInstalled,
                               ButtonHidden,
                               ButtonHistory,
                               IconSearch,
                               IconDownload,
                               IconInstall,
                               IconUninstall,
                               IconShowHide,
                               IconCancel,
                               ListBoxWindowsUpdate,
                               ListBoxInstalled,
                               ListBoxHidden,
                               ListBoxHistory,
                               CheckBoxSelectAll,
                               CheckBoxSelectedByWU,
                               IconRules,
                               IconReboot,
                               EditFilter,
                               ComboBoxServices,
                               CheckBoxMicrosoftUpdate,
                               CheckBoxIncludeSuperseded,
                               CheckBoxIncludeDrivers,
                               CheckBoxOfflineMode,
                               ComboBoxWindowsUpdateGPO,
                               MemoLog};
  for (qsizetype i = 1; i < lOrder.size(); ++i)
    setTabOrder(lOrder[i - 1], lOrder[i]);
}

void TFormMain::ShowShortcutsInHints() {
  for (const TShortcut& lShortcut : Shortcuts())
    SetShortcutHint(lShortcut.Control, lShortcut.Keys);
}

// A key that reached the window is one its focused control left, as a text field leaves F5 but
// keeps Ctrl+A for its text: one of the window's shortcuts runs. Answers whether it was one.
bool TFormMain::KeyPressed(QObject* aReceiver, QKeyEvent* aEvent) {
  if (aReceiver != this)
    return false;
  const QKeyCombination lKeys(aEvent->modifiers() & ~Qt::KeypadModifier, Qt::Key(aEvent->key()));
  for (const TShortcut& lShortcut : Shortcuts()) {
    if (lShortcut.Keys == lKeys) {
      (this->*lShortcut.Run)();
      return true;
    }
  }
  return false;
}

void TFormMain::ClickSearch() {
  ClickByKey(IconSearch);
}

void TFormMain::FocusFilter() {
  EditFilter->setFocus(Qt::ShortcutFocusReason);
  EditFilter->selectAll();
}

// Ticks every row as the "Select all" box does; when all are ticked already, it stays so.
void TFormMain::SelectAll() {
  if (!CheckBoxSelectAll->Checked())
    ClickByKey(CheckBoxSelectAll);
}
