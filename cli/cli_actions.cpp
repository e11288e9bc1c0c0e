// The verbs that act on the selected updates, and what each update's outcome was.

#include "cli/cli_run.h"

#include "cli/failure_symbols.h"
#include "cli/update_facts.h"

namespace {

// What the agent answers for an update that has to be downloaded again.
constexpr HRESULT NeedAnotherDownload = HRESULT(0x8024200D);
// HRESULT_FROM_WIN32(ERROR_CANCELLED): what an update aborted with the job was.
constexpr quint32 Cancelled = 0x800704C7;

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

// Each round installs what is left, until nothing is, a round installs nothing, a restart stands
// in the way or the run is interrupted.
void TCliRun::InstallInRounds() {
  FEngine.SetAcceptLicences(FOptions.AcceptLicences);
  const auto lJobsDone = [this] {
    return std::count_if(FOutcomes.begin(), FOutcomes.end(),
                         [](const auto& aPair) { return bool(aPair.second.Job); });
  };
  for (size_t lRound = 0; lRound <= FSelected.size() && !FInterrupted; ++lRound) {
    const TUpdateIds lRoundIds = NextRound();
    if (lRoundIds.empty())
      return;
    if (FEngine.Agent().IsRebootRequired()) {
      FResult.Note = QStringLiteral("a restart is pending: nothing more installs until it is done");
      return;
    }
    const auto lDoneBefore = lJobsDone();
    RunJob([this](const TUpdateIds& aIds) { FEngine.Install(aIds); }, lRoundIds,
           QStringLiteral("install"));
    if (lJobsDone() == lDoneBefore || FExit.OperationFailure)
      return;
  }
}

// What is left to install: an update that must be installed alone goes first and alone (as
// Windows installs a servicing stack update before the rest), then the others together.
TUpdateIds TCliRun::NextRound() {
  TUpdateIds lLeft;
  for (const TUpdateFacts& lFacts : FSelected) {
    const TOutcomes& lOutcomes = FOutcomes[lFacts.Id];
    if (lOutcomes.Job || (lOutcomes.Download && !JobSucceeded(*lOutcomes.Download)))
      continue;
    if (lFacts.Exclusive)
      return {{lFacts.Id}};
    lLeft.push_back({lFacts.Id});
  }
  return lLeft;
}

// A job that gave no update an outcome failed as a whole when the log tells a failure.
void TCliRun::RunJob(const std::function<void(const TUpdateIds&)>& aJob, const TUpdateIds& aIds,
                     const QString& aPhase) {
  const int lMark = int(FEngine.Log().Lines().size());
  const int lOutcomesBefore = FOutcomeCount;
  FShownSteps.clear();
  aJob(aIds);
  WaitForEngine();
  NoteLineCodes(lMark);
  if (int(FEngine.Log().Lines().size()) > lMark)
    FLastJobLine = FEngine.Log().Lines().back().Text;
  if (FOutcomeCount == lOutcomesBefore && !FInterrupted)
    if (const std::optional<quint32> lFailure = OperationFailureSince(lMark))
      Fail(aPhase, *lFailure);
}

// The lines the engine wrote for single updates carry their own codes.
void TCliRun::NoteLineCodes(int aFrom) {
  const std::vector<TLogLine>& lLines = FEngine.Log().Lines();
  for (size_t i = size_t(aFrom); i < lLines.size(); ++i)
    if (!lLines[i].UpdateId.isEmpty()) {
      TOutcomes& lOutcomes = FOutcomes[lLines[i].UpdateId];
      lOutcomes.LineCode = lLines[i].Code;
      lOutcomes.LineText = lLines[i].Text;
    }
}

void TCliRun::Hide(bool aHidden) {
  const int lMark = int(FEngine.Log().Lines().size());
  FEngine.SetHidden(SelectedIds(), aHidden);
  WaitForEngine();
  NoteLineCodes(lMark);
}

// The failure of a job's outcome: the agent's code, else the code of the update's log line, else
// the cancellation of an aborted job, else the reason its log line gives.
TFailure TCliRun::OutcomeFailure(const TOutcomes& aOutcomes, const TUpdateOutcome& aOutcome) const {
  if (aOutcome.HResult != 0)
    return FailureOf(quint32(aOutcome.HResult));
  if (aOutcomes.LineCode.value_or(0) != 0)
    return FailureOf(*aOutcomes.LineCode);
  if (aOutcome.ResultCode == orcAborted)
    return FailureOf(Cancelled);
  return {0, QString(), aOutcomes.LineText.isEmpty() ? FLastJobLine : aOutcomes.LineText};
}

// What became of the verb's work on the update. An installation that didn't come about because
// a restart is pending, or that the agent wants downloaded again once the machine has restarted,
// waits for the restart.
TCliRun::TWork TCliRun::WorkOf(const TOutcomes& aOutcomes, bool aRestartPending,
                               std::optional<TFailure>& aFailure) const {
  const auto lFailed = [&](const TUpdateOutcome& aOutcome) {
    aFailure = OutcomeFailure(aOutcomes, aOutcome);
    return TWork::Failed;
  };
  if (aOutcomes.Download && !JobSucceeded(*aOutcomes.Download))
    return lFailed(*aOutcomes.Download);
  if (FOptions.Verb == TCliVerb::Download)
    return aOutcomes.Download ? TWork::Done : TWork::NotDone;
  if (FOptions.Verb == TCliVerb::Install && aRestartPending &&
      (!aOutcomes.Job || aOutcomes.Job->HResult == NeedAnotherDownload))
    return TWork::AfterRestart;
  if (aOutcomes.Job && !JobSucceeded(*aOutcomes.Job))
    return lFailed(*aOutcomes.Job);
  if (aOutcomes.LineCode && !IsSuccessCode(*aOutcomes.LineCode)) {
    aFailure = FailureOf(*aOutcomes.LineCode);
    return TWork::Failed;
  }
  const bool lDone = FOptions.Verb == TCliVerb::Install ? bool(aOutcomes.Job)
                                                        : aOutcomes.Job || aOutcomes.LineCode;
  return lDone ? TWork::Done : TWork::NotDone;
}

// Each selected update as the machine has it now, with its outcome.
void TCliRun::ReportOutcomes() {
  bool lRestartPending = false;
  FEngine.RunLogged([&] { lRestartPending = FEngine.Agent().IsRebootRequired(); });
  for (const TUpdateFacts& lSelected : FSelected) {
    TUpdateReport lReport{lSelected, std::nullopt};
    FEngine.RunLogged([&] {
      if (const std::shared_ptr<IUpdate> lNow = FEngine.Update({lSelected.Id}))
        lReport.Facts = FactsOf(lNow);
    });
    const TOutcomes& lOutcomes = FOutcomes[lSelected.Id];
    if (lOutcomes.Download && JobSucceeded(*lOutcomes.Download))
      ++FResult.DownloadedCount;
    switch (WorkOf(lOutcomes, lRestartPending, lReport.Failure)) {
    case TWork::Done:
      Done(lReport.Facts);
      break;
    case TWork::Failed:
      ++FResult.FailedCount;
      break;
    case TWork::AfterRestart:
      lReport.Facts.RebootRequired = true;
      ++FResult.RemainingCount;
      break;
    case TWork::NotDone:
      break;
    }
    FResult.Updates.push_back(lReport);
  }
  if (FResult.RemainingCount > 0)
    FResult.Note = QStringLiteral("a restart stands in the way of %1 selected updates: run "
                                  "again once the machine has restarted")
                       .arg(FResult.RemainingCount);
}

// The verb's work on an update is done: the update as the machine will have it.
void TCliRun::Done(TUpdateFacts& aFacts) {
  FResult.Changed = true;
  ++FResult.ChangedCount;
  switch (FOptions.Verb) {
  case TCliVerb::Install:
    aFacts.Installed = aFacts.Downloaded = true;
    ++FResult.InstalledCount;
    break;
  case TCliVerb::Download:
    aFacts.Downloaded = true;
    break;
  case TCliVerb::Uninstall:
    aFacts.Installed = false;
    ++FResult.UninstalledCount;
    break;
  default:
    aFacts.Hidden = FOptions.Verb == TCliVerb::Hide;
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
