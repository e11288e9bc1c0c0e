// The start-up checks, from the platform to the agent's session and service.

#include "update_engine.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "platform/platform.h"
#include "texts/update_texts.h"

namespace {

const QString ClientApplicationID = QStringLiteral("Corvalle");
// The agent's version as major << 16 | minor; this one and older can't serve the program.
constexpr quint32 LastUnusableAgentVersion = 0x00070005;
constexpr quint32 MissingAgentVersion = 0xFFFFFFFF;

} // namespace

// A check that fails has logged why and ends start-up.
bool TUpdateEngine::Start() {
  LoadRules();
  if (!CheckPlatform() || !CheckAgentVersion() || !InitializeAgent() ||
      !CheckWindowsUpdateService())
    return false;
  FInitialized = true;
  RunLogged([this] { MakeJobCollections(); });
  emit ServicesChanged();
  SetState(esIdle);
  emit HistoryChanged();
  AskPendingRestart();
  return true;
}

// This build is the 32-bit one; on 64-bit Windows the x64 build is the one to use.
bool TUpdateEngine::CheckPlatform() {
  if (!Platform().IsWow64Process().value_or(false))
    return true;
  FLog.Add(TLanguage::GetLangValue(txt_IsWOW64));
  return false;
}

bool TUpdateEngine::CheckAgentVersion() {
  const quint32 lVersion = TWindowsUpdate::GetVersionWUA();
  if (lVersion == MissingAgentVersion) {
    FLog.Add(TLanguage::FormatLangValue(txt_FileNotFound, QStringLiteral("wuapi.dll")));
    return false;
  }
  FLog.Add(TLanguage::FormatLangValue(txt_VersionWUA, lVersion >> 16, lVersion & 0xFFFF));
  if (lVersion > LastUnusableAgentVersion)
    return true;
  PrepareAgentUpdate();
  return false;
}

// A session that opens writes no line; only its failure is told.
bool TUpdateEngine::InitializeAgent() {
  const int lResult = FAgent.InitializeAPI(ClientApplicationID);
  if (lResult != 0) {
    FLog.Append(FLog.Add(TLanguage::GetLangValue(txt_InitializationAPI)), GetResultText(lResult),
                lResult);
    return false;
  }
  QString lVersion;
  const int lVersionResult = FAgent.GetVersionAPI(lVersion);
  FLog.Add(TLanguage::FormatLangValue(
      txt_VersionAPI, lVersionResult == 0 ? lVersion : GetResultText(lVersionResult)));
  return lVersionResult == 0;
}

// A service that is enabled writes no line; a disabled one is enabled, and only a service that
// reads enabled afterwards lets start-up go on.
bool TUpdateEngine::CheckWindowsUpdateService() {
  bool lEnabled = false;
  const int lResult = FAgent.GetWindowsUpdateServiceEnabled(lEnabled);
  if (lResult != 0) {
    FLog.Append(FLog.Add(TLanguage::GetLangValue(txt_ServiceChecking)), GetResultText(lResult),
                lResult);
    return false;
  }
  if (lEnabled)
    return true;
  const int lLine = FLog.Add(TLanguage::GetLangValue(txt_ServiceIsDisabled));
  int lEnableResult = FAgent.EnableWindowsUpdateService();
  if (FAgent.IsWindowsUpdateServiceEnabled())
    lEnableResult = 0;
  FLog.Append(lLine, GetResultText(lEnableResult), lEnableResult);
  return lEnableResult == 0;
}

void TUpdateEngine::AskPendingRestart() {
  RunLogged([this] {
    if (FAgent.IsRebootRequired())
      AskRestart(rqIdleAfterDecline);
  });
}
