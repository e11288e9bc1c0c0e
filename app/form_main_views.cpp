// The lists the user looks at, the filter over the shown one, and the version link.

#include "form_main.h"
#include "lang/project_info.h"

#include "ui/controls/button_control.h"
#include "ui/lists/list_box.h"
#include "ui/lists/update_and_history_rows.h"
#include "ui/lists/web_address.h"

#include <QLineEdit>

// The other lists work while an operation runs; the commands follow the list shown. The history
// needs the agent's session (or shows the empty history of an agent that is being replaced).
void TFormMain::ButtonUpdateGroupClick(QObject* aSender) {
  for (TButton_* lButton : LayoutLeftPanel->findChildren<TButton_*>(Qt::FindDirectChildrenOnly))
    lButton->SetSelected(lButton == aSender);
  FListBox->hide();
  EditFilter->clear();
  if (aSender == ButtonWindowsUpdate) {
    FListBox = ListBoxWindowsUpdate;
  } else if (aSender == ButtonInstalled) {
    FListBox = ListBoxInstalled;
  } else if (aSender == ButtonHidden) {
    FListBox = ListBoxHidden;
  } else if (aSender == ButtonHistory && (FEngine.Initialized() || FEngine.NeedsAgentUpdate())) {
    FListBox = ListBoxHistory;
    ListBoxHistory->show();
    UpdateHistoryCounter();
  }
  ShowViewState();
  FListBox->show();
}

void TFormMain::EditFilterChangeTracking() {
  ApplyFilter(FListBox, EditFilter->text());
}

void TFormMain::TextVersionClick(QObject*) {
  OpenWebAddress(ProjectInfo::HomePage);
}
