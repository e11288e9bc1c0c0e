// Hiding and unhiding, and commit and restart: a restart the agent asks for is accepted,
// declined or done later.

#include "update_engine.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "platform/platform.h"
#include "texts/update_texts.h"

namespace {

// A planned restart for an operating system upgrade: the reason Windows records for it.
constexpr quint32 ShutdownReasonPlannedUpgrade = 0x80020003;

} // namespace

// Each update has its line, with the agent's answer.
void TUpdateEngine::SetHidden(const TUpdateIds& aIds, bool aHidden) {
  if (!CanStart())
    return;
  for (const std::shared_ptr<IUpdate>& lUpdate : UpdatesOf(aIds))
    StoreHidden(lUpdate, aHidden);
}

// The agent stores the flag at once and may refuse it (a mandatory update can't be hidden): the
// update moves only once the flag is stored, to the list a search would put it in, so an
// installed update unhidden goes back to Installed.
bool TUpdateEngine::StoreHidden(const std::shared_ptr<IUpdate>& aUpdate, bool aHidden,
                                const QString& aRule) {
  const QString lText =
      !aRule.isEmpty()
          ? TLanguage::FormatLangValue(txt_Log_RuleHiding, GetUpdateTitle(aUpdate), aRule)
          : TLanguage::FormatLangValue(aHidden ? txt_HideProcessItem : txt_UnhideProcessItem,
                                       GetUpdateTitle(aUpdate));
  const int lLine = FLog.Add(lText, GetUpdateId(aUpdate));
  try {
    aUpdate->SetIsHidden(aHidden);
  } catch (const EOleSysError& lError) {
    FLog.Append(lLine, GetResultText(lError.ErrorCode()), lError.ErrorCode());
    return false;
  }
  FLog.Append(lLine, GetResultText(0));
  // Hiding leaves the installed flag as it was.
  RunLogged([&] {
    const TUpdateCollectionType lFrom = !aHidden                 ? uctHidden
                                        : aUpdate->IsInstalled() ? uctInstalled
                                                                 : uctWindowsUpdate;
    emit UpdateMoved(aUpdate, lFrom, TWindowsUpdate::GetUpdateCollectionType(aUpdate));
  });
  return true;
}

void TUpdateEngine::AskRestart(TRestartQuestion aQuestion) {
  FLog.Add(TLanguage::GetLangValue(txt_Log_RebootRequired));
  FOpenQuestion = aQuestion;
  emit RestartQuestionAsked(aQuestion);
}

// Declining leaves the restart for later; after an installation a new search then shows what
// the agent reports now. The question asked at start-up leaves the engine idle, so an operation
// may have started before it is answered: that operation's own end makes the engine idle. An
// answer nobody asked for changes nothing.
void TUpdateEngine::AnswerRestart(bool aRestart) {
  if (!FOpenQuestion)
    return;
  const TRestartQuestion lQuestion = *std::exchange(FOpenQuestion, std::nullopt);
  if (aRestart) {
    CommitAndReboot();
    return;
  }
  emit RestartPostponed();
  if (lQuestion == rqSearchAfterDecline)
    StartSearch(true);
  else if (!IsWorkRunning())
    SetState(esIdle);
}

// A running operation is cancelled first.
bool TUpdateEngine::Reboot() {
  const bool lCancelled = !IsBusy() || Cancel();
  CommitAndReboot();
  return lCancelled;
}

// The staged updates are committed before the restart; when that fails nothing restarts. A
// restart the system refuses (a process without the right to shut it down) says why on its line,
// and the restart is left for later. The operation that asked for the restart has ended, but the
// engine stays busy while an operation cancelled for the restart is still ending: that
// operation's own end makes it idle.
void TUpdateEngine::CommitAndReboot() {
  const int lLine = FLog.Add(TLanguage::GetLangValue(txt_CommittingUpdates));
  const int lResult = FAgent.Commit();
  FLog.Append(lLine, GetResultText(lResult), lResult);
  if (lResult != 0) {
    emit RestartPostponed();
    ReturnToIdle();
    return;
  }
  const int lRebootLine = FLog.Add(TLanguage::GetLangValue(txt_Log_RebootSystem));
  quint32 lError = Platform().EnableShutdownPrivilege();
  if (lError == 0)
    lError = Platform().RestartSystem(ShutdownReasonPlannedUpgrade);
  if (lError != 0) {
    FLog.Append(lRebootLine, GetExitCodeText(lError), lError);
    emit RestartPostponed();
  }
  ReturnToIdle();
}
