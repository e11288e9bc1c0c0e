// What an empty list says in its empty area: that no search has run yet, that one is running or
// did not finish, that the search found nothing for it, or that the filter matches none of its
// rows.

#include "form_main.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "ui/lists/list_box.h"

#include <QLineEdit>

void TFormMain::UpdateEmptyTexts() {
  for (TListBox* lListBox : {ListBoxWindowsUpdate, ListBoxInstalled, ListBoxHidden, ListBoxHistory})
    lListBox->SetEmptyText(EmptyTextOf(lListBox));
}

// Rows that all stay hidden are hidden by the filter, which only the shown list has. Without an
// agent to ask, the log tells why the lists are empty.
QString TFormMain::EmptyTextOf(const TListBox* aListBox) const {
  if (aListBox->Count() > 0)
    return aListBox == FListBox && !EditFilter->text().isEmpty()
               ? TLanguage::FormatLangValue(txt_EmptyList_NoMatch, EditFilter->text())
               : QString();
  if (aListBox == ListBoxHistory)
    return FEngine.Initialized() ? Lang(txt_EmptyList_NoHistory) : QString();
  if (!FEngine.Ready())
    return QString();
  switch (FEngine.ListsContent()) {
  case lcNotSearched:
    return Lang(txt_EmptyList_NoSearch);
  case lcSearching:
    return Lang(txt_SearchProcess);
  case lcSearchFailed:
    return Lang(txt_EmptyList_SearchFailed);
  case lcSearchResult:
    break;
  }
  if (aListBox == ListBoxInstalled)
    return Lang(txt_EmptyList_NoInstalled);
  if (aListBox == ListBoxHidden)
    return Lang(txt_EmptyList_NoHidden);
  return Lang(txt_EmptyList_NoUpdates);
}
