// The verbs that act on the selected updates, and what each update's outcome was.

#include "cli/cli_run.h"

#include "cli/failure_symbols.h"
#include "cli/update_facts.h"

namespace {

bool JobSucceeded(const TUpdateOutcome& aOutcome) {
  return aOutcome.ResultCode == orcSucceeded || aOutcome.ResultCode == orcSucceededWithErrors;
}

} // namespace

void TCliRun::Act() {
  const bool lWork = !FSelected.empty();
  FExit.WorkFound = lWork;
  if (FOptions.Verb == TCliVerb::Search || FOptions.Check || !lWork) {
    FResult.Updates.reserve(FSelected.size());
    for (const TUpdateFacts& lFacts : FSelected)
      FResult.Updates.push_back({lFacts, std::nullopt});
    if (FOptions.Verb == TCliVerb::Install && lWork && FEngine.Agent().IsRebootRequired())
      FResult.Note = QStringLiteral("a restart is pending: nothing installs until it is done");
    return;
  }
  switch (FOptions.Verb) {
  case TCliVerb::Install:
    InstallInRounds();
    break;
  case TCliVerb::Download:
    RunJob([this](const TUpdateIds& aIds) { FEngine.Download(aIds); }, SelectedIds(),
           QStringLiteral("download"));
    break;
  case TCliVerb::Uninstall:
    RunJob([this](const TUpdateIds& aIds) { FEngine.Uninstall(aIds); }, SelectedIds(),
           QStringLiteral("uninstall"));
    break;
  case TCliVerb::Hide:
  case TCliVerb::Unhide:
    Hide(FOptions.Verb == TCliVerb::Hide);
    break;
  default:
    break;
  }
  ReportOutcomes();
}

// Updates that must be installed alone are held back by the engine: each round installs what
// is left, until nothing is, a round installs nothing, a restart stands in the way or the run
// is interrupted.
void TCliRun::InstallInRounds() {
  FEngine.SetAcceptLicences(FOptions.AcceptLicences);
  for (size_t lRound = 0; lRound <= FSelected.size() && !FInterrupted; ++lRound) {
    TUpdateIds lLeft;
    for (const TUpdateFacts& lFacts : FSelected) {
      const TOutcomes& lOutcomes = FOutcomes[lFacts.Id];
      const bool lDownloadFailed = lOutcomes.Download && !JobSucceeded(*lOutcomes.Download);
      if (!lOutcomes.Job && !lDownloadFailed)
        lLeft.push_back({lFacts.Id});
    }
    if (lLeft.empty())
      return;
    if (FEngine.Agent().IsRebootRequired()) {
      FResult.Note = QStringLiteral("a restart is pending: nothing more installs until it is done");
      return;
    }
    const size_t lDoneBefore =
        std::count_if(FOutcomes.begin(), FOutcomes.end(),
                      [](const auto& aPair) { return bool(aPair.second.Job); });
    RunJob([this](const TUpdateIds& aIds) { FEngine.Install(aIds); }, lLeft,
           QStringLiteral("install"));
    const size_t lDoneAfter =
        std::count_if(FOutcomes.begin(), FOutcomes.end(),
                      [](const auto& aPair) { return bool(aPair.second.Job); });
    if (lDoneAfter == lDoneBefore || FExit.OperationFailure)
      return;
  }
}

// A job that gave no update an outcome failed as a whole when the log tells a failure.
void TCliRun::RunJob(const std::function<void(const TUpdateIds&)>& aJob, const TUpdateIds& aIds,
                     const QString& aPhase) {
  const int lMark = int(FEngine.Log().Lines().size());
  const int lOutcomesBefore = FOutcomeCount;
  aJob(aIds);
  WaitForEngine();
  NoteLineCodes(lMark);
  if (FOutcomeCount == lOutcomesBefore && !FInterrupted)
    if (const std::optional<quint32> lFailure = OperationFailureSince(lMark))
      Fail(aPhase, *lFailure);
}

// The lines the engine wrote for single updates carry their own codes.
void TCliRun::NoteLineCodes(int aFrom) {
  const std::vector<TLogLine>& lLines = FEngine.Log().Lines();
  for (size_t i = size_t(aFrom); i < lLines.size(); ++i)
    if (!lLines[i].UpdateId.isEmpty())
      FOutcomes[lLines[i].UpdateId].LineCode = lLines[i].Code;
}

void TCliRun::Hide(bool aHidden) {
  const int lMark = int(FEngine.Log().Lines().size());
  FEngine.SetHidden(SelectedIds(), aHidden);
  WaitForEngine();
  NoteLineCodes(lMark);
}

// Whether the verb's work on the update succeeded; a failure names its code.
bool TCliRun::Succeeded(const TOutcomes& aOutcomes, std::optional<TFailure>& aFailure) const {
  // A failure without a code of its own (a transfer of the program's) reads as failed.
  const auto lFailed = [&](quint32 aCode) {
    aFailure = FailureOf(aCode != 0 ? aCode : 1);
    return false;
  };
  if (aOutcomes.Download && !JobSucceeded(*aOutcomes.Download))
    return lFailed(quint32(aOutcomes.Download->HResult));
  if (FOptions.Verb == TCliVerb::Download)
    return bool(aOutcomes.Download);
  if (aOutcomes.Job && !JobSucceeded(*aOutcomes.Job))
    return lFailed(quint32(aOutcomes.Job->HResult != 0 ? aOutcomes.Job->HResult
                                                       : aOutcomes.LineCode.value_or(1)));
  if (aOutcomes.LineCode && !IsSuccessCode(*aOutcomes.LineCode))
    return lFailed(*aOutcomes.LineCode);
  if (FOptions.Verb == TCliVerb::Install)
    return bool(aOutcomes.Job);
  return aOutcomes.Job || aOutcomes.LineCode;
}

// Each selected update as the machine has it now, with its outcome.
void TCliRun::ReportOutcomes() {
  for (const TUpdateFacts& lSelected : FSelected) {
    TUpdateReport lReport{lSelected, std::nullopt};
    FEngine.RunLogged([&] {
      if (const std::shared_ptr<IUpdate> lNow = FEngine.Update({lSelected.Id}))
        lReport.Facts = FactsOf(lNow);
    });
    const auto lFound = FOutcomes.find(lSelected.Id);
    const bool lDone = lFound != FOutcomes.end() && Succeeded(lFound->second, lReport.Failure);
    if (lReport.Failure)
      ++FResult.FailedCount;
    if (lDone) {
      FResult.Changed = true;
      ++FResult.ChangedCount;
      TUpdateFacts& lFacts = lReport.Facts;
      switch (FOptions.Verb) {
      case TCliVerb::Install:
        lFacts.Installed = lFacts.Downloaded = true;
        ++FResult.InstalledCount;
        break;
      case TCliVerb::Download:
        lFacts.Downloaded = true;
        break;
      case TCliVerb::Uninstall:
        lFacts.Installed = false;
        break;
      default:
        lFacts.Hidden = FOptions.Verb == TCliVerb::Hide;
      }
    }
    FResult.Updates.push_back(lReport);
  }
}

// Never after a check or an interruption.
void TCliRun::RebootIfRequired() {
  if (!FOptions.RebootIfRequired || FOptions.Check || FInterrupted || FExit.OperationFailure)
    return;
  if (!RestartNeeded())
    return;
  FEngine.Reboot();
  WaitForEngine();
  FResult.Changed = FResult.Changed || FResult.Rebooted;
}
