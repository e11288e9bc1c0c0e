// The download command. While the Windows Update list offers a pseudo-update (the offline
// catalogue, the agent installer) the program fetches that file itself; the downloader's reports
// go on in form_main_files.cpp.

#include "form_main.h"

#include "lang/unit_defines.h"
#include "lang/unit_language.h"
#include "ui/controls/unit_controls.h"
#include "ui/lists/item_parts.h"
#include "ui/lists/list_box.h"

void TFormMain::IconDownloadClick(QObject* aSender) {
  SetOperationState(osDownload);
  ClearOperationList();
  if ((FIsOffline && FIsOfflineNeedUpdateDatabase) || FIsNeedUpdateWUA) {
    DownloadPseudoUpdate(aSender);
    return;
  }
  // The agent doesn't download the ticked updates from here yet.
  SetOperationState(osIdle);
}

// Only the first ticked file is fetched: the list offers one at a time.
void TFormMain::DownloadPseudoUpdate(QObject* aSender) {
  TListBoxItem* lItem = nullptr;
  for (int i = 0; i < ListBoxWindowsUpdate->Count() && !lItem; ++i) {
    if (IsSelectedUpdateRow(ListBoxWindowsUpdate->ItemByIndex(i)))
      lItem = ListBoxWindowsUpdate->ItemByIndex(i);
  }
  if (!lItem) {
    SetOperationState(osIdle);
    return;
  }
  FIsInstallation = aSender == IconInstall;
  AddLogLine(TLanguage::GetLangValue(txt_DownloadProcess));
  lItem->SetData(ItemPart::ProgressValue, -1);
  TNetUtils::Download(lItem->TagString(), TFilePurpose(lItem->Data(item_offline_purpose).toInt()),
                      lItem->Data(item_offline_url).toString(),
                      lItem->Data(item_offline_filepath).toString());
}
