// The settings that change the machine (Microsoft Update, drivers, automatic updates). Each has
// its line in the log, with whether the machine took it: the writes answer nothing, so what the
// machine has afterwards is read back.

#include "update_engine.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "policy/windows_update_policy.h"
#include "texts/update_texts.h"

namespace {

// The line of a setting turned on or off, named by its caption.
int AddTurningLine(TEngineLog& aLog, const QString& aCaptionKey, bool aOn) {
  return aLog.Add(
      TLanguage::FormatLangValue(aOn ? txt_Log_TurningOn : txt_Log_TurningOff, Lang(aCaptionKey)));
}

// A refusal the machine gave a code for names it.
void AppendTaken(TEngineLog& aLog, int aLine, bool aTaken, int aCode = 0) {
  const int lCode = aCode != 0 ? aCode : aTaken ? 0 : 1;
  aLog.Append(aLine, GetResultText(lCode), lCode);
}

} // namespace

const QStringList& TUpdateEngine::AutomaticUpdatesChoiceKeys() {
  static const QStringList sKeys{txt_Combobox_NotConfigured, txt_Combobox_Disabled,
                                 txt_Combobox_NotificationMode, txt_Combobox_DownloadOnly,
                                 txt_Combobox_Other};
  return sKeys;
}

int TUpdateEngine::AutomaticUpdates() const {
  return TWindowsUpdateGPO::GetAutomaticUpdates();
}

bool TUpdateEngine::IncludeDrivers() const {
  return TWindowsUpdateGPO::GetIncludeDrivers();
}

// The agent's answer may differ from the wish (the registration can fail unreported).
void TUpdateEngine::SetMicrosoftUpdate(bool aEnabled) {
  const int lLine = AddTurningLine(FLog, txt_Checkbox_MicrosoftUpdate, aEnabled);
  const int lCode = FAgent.SetMicrosoftUpdateEnabled(aEnabled);
  emit ServicesChanged();
  AppendTaken(FLog, lLine, FAgent.IsMicrosoftUpdateEnabled() == aEnabled, lCode);
}

void TUpdateEngine::SetIncludeDrivers(bool aInclude) {
  const int lLine = AddTurningLine(FLog, txt_Checkbox_IncludeDrivers, aInclude);
  TWindowsUpdateGPO::SetIncludeDrivers(aInclude);
  AppendTaken(FLog, lLine, TWindowsUpdateGPO::GetIncludeDrivers() == aInclude);
}

int TUpdateEngine::SetAutomaticUpdates(int aChoice) {
  const int lRegistryChoice = TWindowsUpdateGPO::GetAutomaticUpdates();
  if (aChoice == lRegistryChoice || aChoice < 0 || aChoice >= OtherAutomaticUpdatesChoice)
    return lRegistryChoice;
  const QStringList& lKeys = AutomaticUpdatesChoiceKeys();
  const int lLine = FLog.Add(
      TLanguage::FormatLangValue(txt_Log_Changing, Lang(txt_Groupbox_AutomaticUpdates),
                                 Lang(lKeys.value(lRegistryChoice)), Lang(lKeys.value(aChoice))));
  TWindowsUpdateGPO::SetAutomaticUpdates(aChoice);
  const int lReadBack = TWindowsUpdateGPO::GetAutomaticUpdates();
  AppendTaken(FLog, lLine, lReadBack == aChoice);
  return lReadBack;
}
