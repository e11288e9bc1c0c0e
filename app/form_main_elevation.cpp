// A window without an administrator's rights can search for updates and show them, nothing
// more: the log says so at start-up, and a panel offers to start again as an administrator,
// unless the restart question is open already (a restart needs the rights too).

#include "form_main.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "platform/platform.h"
#include "platform/platform_errors.h"
#include "texts/update_texts.h"

void TFormMain::OfferElevation() {
  if (Platform().IsElevated())
    return;
  AddLogLine(TLanguage::GetLangValue(txt_Log_NotElevated));
  if (!OpenSidePanel())
    ShowSidePanel(sptElevation, nullptr);
}

// Started again with the same arguments, this window closes; when that fails (the user declined
// the system's prompt) it stays, and its log says why.
void TFormMain::StartElevated() {
  const int lLine = AddLogLine(TLanguage::GetLangValue(txt_Log_StartElevated));
  const quint32 lError = Platform().StartElevated(FArguments.mid(1));
  FEngine.Log().Append(lLine, GetExitCodeText(lError), lError);
  if (lError == ERROR_SUCCESS)
    close();
}
