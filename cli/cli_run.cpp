// A run from its start to its result: the engine's start, the source, the search and the
// selection, then the verb's own work (cli_actions.cpp, cli_verbs.cpp), then the end.

#include "cli/cli_run.h"

#include "cli/failure_symbols.h"
#include "cli/update_facts.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace {

// The Windows Update service's well-known id.
const QString WindowsUpdateServiceId = QStringLiteral("9482f4b4-e343-43b6-b170-9a65bc822c77");
// How often a wait looks whether the engine has settled.
constexpr int SettleCheckMs = 5;

QString SourceKindName(TSourceKind aKind) {
  switch (aKind) {
  case TSourceKind::Default:
    return QStringLiteral("default");
  case TSourceKind::WindowsUpdate:
    return QStringLiteral("wu");
  case TSourceKind::MicrosoftUpdate:
    return QStringLiteral("mu");
  case TSourceKind::Catalogue:
    return QStringLiteral("cab");
  }
  return QString();
}

QString PhaseName(TEngineState aState) {
  switch (aState) {
  case esDownloading:
    return QStringLiteral("downloading");
  case esInstalling:
    return QStringLiteral("installing");
  case esUninstalling:
    return QStringLiteral("uninstalling");
  default:
    return QStringLiteral("working");
  }
}

} // namespace

TCliRun::TCliRun(const TCliOptions& aOptions, int aTerminalWidth)
    : FOptions(aOptions), FOutput(aOptions, FEngine.Log(), aTerminalWidth) {
  // A check changes nothing: the rules tell what they would hide.
  FEngine.SetRulesIgnored(aOptions.IgnoreRules);
  FEngine.SetRulesPreview(aOptions.Check);
  // Not the current directory, which for a scheduled task is the system folder.
  FEngine.SetFilesFolder(Platform().ProgramDataFolder());
  Connect();
}

// No one is asked: a restart question is declined once the engine's step that asked it has
// returned, and the restart, when wanted, comes at the end of the run.
void TCliRun::Connect() {
  connect(&FEngine, &TUpdateEngine::RestartQuestionAsked, this, [this] {
    // The engine asks whenever a restart is needed, also where the agent doesn't tell it (a
    // removal's or the agent installer's exit code 3010).
    FResult.RebootRequired = true;
    QTimer::singleShot(0, this, [this] { FEngine.AnswerRestart(false); });
  });
  connect(&FEngine, &TUpdateEngine::UpdateChanged, this, [this](const TUpdateProgress& aProgress) {
    if (aProgress.Status)
      ShowStep(aProgress.Id.Value, *aProgress.Status);
    if (!aProgress.Outcome)
      return;
    const bool lDownloading = FEngine.State() == esDownloading;
    if (lDownloading == (FOptions.Verb == TCliVerb::Download))
      ++FOutcomeCount;
    TOutcomes& lOutcomes = FOutcomes[aProgress.Id.Value];
    (lDownloading ? lOutcomes.Download : lOutcomes.Job) = *aProgress.Outcome;
  });
  connect(&FEngine, &TUpdateEngine::ProgressChanged, this, [this](const TJobProgress& aProgress) {
    const TUpdateFacts* lCurrent = nullptr;
    for (const TUpdateFacts& lFacts : FSelected)
      if (lFacts.Id == FCurrentId)
        lCurrent = &lFacts;
    FOutput.ShowProgress(PhaseName(FEngine.State()), aProgress, lCurrent);
  });
}

// Each update once for each status it reaches in a job; the engine tells a status again when
// another update's progress moves.
void TCliRun::ShowStep(const QString& aId, TUpdateStatus aStatus) {
  static const std::map<TUpdateStatus, QString> sSteps{{usDownloading, "downloading"},
                                                       {usInstalling, "installing"},
                                                       {usUninstalling, "uninstalling"}};
  const auto lStep = sSteps.find(aStatus);
  if (lStep == sSteps.end() || !FShownSteps.insert({aId, aStatus}).second)
    return;
  FCurrentId = aId;
  for (const TUpdateFacts& lFacts : FSelected)
    if (lFacts.Id == aId)
      FOutput.ShowStep(lStep->second, lFacts);
}

void TCliRun::WaitForEngine() {
  QEventLoop lLoop;
  QTimer lTimer;
  connect(&lTimer, &QTimer::timeout, &lLoop, [&] {
    if (FEngine.IsSettled())
      lLoop.quit();
  });
  lTimer.start(SettleCheckMs);
  QCoreApplication::processEvents();
  if (!FEngine.IsSettled())
    lLoop.exec();
  FOutput.ShowLog();
}

void TCliRun::Interrupt() {
  if (FInterrupted)
    return;
  FInterrupted = true;
  FOutput.Say(QStringLiteral("interrupted: cancelling the running job"));
  FEngine.Cancel();
  FEngine.StopTask();
}

void TCliRun::Fail(const QString& aPhase, quint32 aCode, const QString& aMessage) {
  TFailure lFailure = FailureOf(aCode);
  if (!aMessage.isEmpty())
    lFailure.Message = aMessage;
  if (aCode == AccessDeniedCode && Platform().IsNetworkLogon())
    lFailure.Message += QStringLiteral(" The update agent refuses this to a network logon (a "
                                       "remote shell): run again with --via-task.");
  FResult.Errors.push_back({aPhase, lFailure});
  if (!FExit.OperationFailure)
    FExit.OperationFailure = aCode;
}

// The code of the operation's failing line, else the reason its last line gives.
void TCliRun::FailSince(const QString& aPhase, int aFrom) {
  if (const std::optional<quint32> lCode = OperationFailureSince(aFrom)) {
    Fail(aPhase, *lCode);
    return;
  }
  const std::vector<TLogLine>& lLines = FEngine.Log().Lines();
  Fail(aPhase, 0,
       int(lLines.size()) > aFrom ? lLines.back().Text
                                  : QStringLiteral("the %1 failed without a reason").arg(aPhase));
}

std::optional<quint32> TCliRun::OperationFailureSince(int aFrom) {
  const std::vector<TLogLine>& lLines = FEngine.Log().Lines();
  for (int i = int(lLines.size()) - 1; i >= aFrom; --i)
    if (lLines[size_t(i)].Code != 0 && lLines[size_t(i)].UpdateId.isEmpty())
      return lLines[size_t(i)].Code;
  return std::nullopt;
}

TCliResult TCliRun::Run() {
  FResult.Verb = FOptions.VerbName;
  FResult.Check = FOptions.Check;
  FResult.Started = QDateTime::currentDateTimeUtc();
  FResult.SourceKind = SourceKindName(FOptions.Source);
  FExit.Check = FOptions.Check;
  if (HasRights())
    RunVerb();
  Finish();
  return FResult;
}

void TCliRun::RunVerb() {
  if (FOptions.Verb == TCliVerb::AgentUpdate) {
    UpdateAgent();
  } else if (StartEngine()) {
    switch (FOptions.Verb) {
    case TCliVerb::Settings:
      ChangeSettings();
      break;
    case TCliVerb::History:
      ShowHistory();
      break;
    case TCliVerb::RebootStatus:
      break;
    case TCliVerb::Reboot:
      RebootNow();
      break;
    default:
      if (RulesUsable() && ConfigureSource() && SearchAndSelect())
        Act();
    }
  }
}

// A run that changes the machine needs an administrator's rights; without them it does nothing
// and says how to get them.
bool TCliRun::HasRights() {
  if (!FOptions.NeedsAdministrator() || Platform().IsElevated())
    return true;
  Fail(QStringLiteral("start"), AccessDeniedCode,
       QStringLiteral("this needs an administrator's rights: run corvalle-cli again from an "
                      "elevated prompt (Run as administrator)"));
  return false;
}

// Start-up lines that failed carry their code; an agent too old to use has a verb of its own.
bool TCliRun::StartEngine() {
  WaitForEngine();
  if (FEngine.Start()) {
    WaitForEngine();
    return true;
  }
  WaitForEngine();
  if (FEngine.NeedsAgentUpdate())
    Fail(QStringLiteral("start"), 0,
         QStringLiteral("the update agent is too old; run corvalle-cli agent-update first"));
  else
    FailSince(QStringLiteral("start"), 0);
  return false;
}

// Without the rules a run could install what they keep out: a rules file that can't be used
// stops it, unless it is to run without them.
bool TCliRun::RulesUsable() {
  const QString lProblem = FEngine.Rules().LoadProblem();
  if (FOptions.IgnoreRules || lProblem.isEmpty())
    return true;
  Fail(QStringLiteral("rules"), 0,
       lProblem + QStringLiteral(" (--ignore-rules runs without the rules)"));
  return false;
}

bool TCliRun::ConfigureSource() {
  FEngine.SetIncludeSuperseded(FOptions.IncludeSuperseded);
  TWindowsUpdate& lAgent = FEngine.Agent();
  switch (FOptions.Source) {
  case TSourceKind::Catalogue:
    FEngine.SetOffline(true);
    lAgent.OfflineCataloguePath = FOptions.CataloguePath;
    FEngine.UseCatalogueAsItIs();
    FResult.CataloguePath = FOptions.CataloguePath;
    FResult.CatalogueDate = QFileInfo(FOptions.CataloguePath).lastModified();
    return true;
  case TSourceKind::MicrosoftUpdate:
    if (!lAgent.IsMicrosoftUpdateEnabled()) {
      Fail(QStringLiteral("source"), 0x80240001,
           QStringLiteral("Microsoft Update is not registered (settings --microsoft-update on)"));
      return false;
    }
    FEngine.SetServiceId(TWindowsUpdate::MicrosoftUpdateServiceID);
    break;
  case TSourceKind::WindowsUpdate:
    FEngine.SetServiceId(WindowsUpdateServiceId);
    break;
  case TSourceKind::Default:
    break;
  }
  FEngine.RunLogged([&] {
    const auto lService = FOptions.Source == TSourceKind::Default
                              ? lAgent.GetDefaultService()
                              : lAgent.FindService(lAgent.SelectedServiceID);
    if (lService)
      FResult.ServiceId = lService->ServiceID();
  });
  return true;
}

// The rule that hides an update (only a check leaves it in the list), or that keeps it out of a
// selection that doesn't name it by its KB number.
QStringList TCliRun::RuleReasons(const QString& aId) const {
  if (ListOfVerb() != uctWindowsUpdate)
    return {};
  QString lRule;
  if (const auto lHidden = FEngine.HiddenByRules().find(aId);
      lHidden != FEngine.HiddenByRules().end())
    lRule = lHidden->second;
  else if (FOptions.Selection.Kbs.isEmpty())
    lRule = FEngine.RuleKeepingOut({aId});
  return lRule.isEmpty() ? QStringList() : QStringList{QStringLiteral("rule:") + lRule};
}

// The updates the rules hid after the search were found to install, and left out by them.
void TCliRun::AddHiddenByRules() {
  if (ListOfVerb() != uctWindowsUpdate || FOptions.Check)
    return;
  for (const auto& [lId, lRule] : FEngine.HiddenByRules()) {
    if (const std::shared_ptr<IUpdate> lUpdate = FEngine.Update({lId})) {
      FResult.Filtered.push_back({FactsOf(lUpdate), {QStringLiteral("rule:") + lRule}});
      ++FResult.FoundCount;
    }
  }
}

TUpdateCollectionType TCliRun::ListOfVerb() const {
  if (FOptions.Verb == TCliVerb::Uninstall || FOptions.Installed)
    return uctInstalled;
  if (FOptions.Verb == TCliVerb::Unhide || FOptions.Hidden)
    return uctHidden;
  return uctWindowsUpdate;
}

// Every update of the verb's list is found; the search verb without a selection lists them all.
bool TCliRun::SearchAndSelect() {
  const int lMark = int(FEngine.Log().Lines().size());
  FEngine.Search();
  WaitForEngine();
  if (FEngine.ListsContent() != lcSearchResult) {
    FailSince(QStringLiteral("search"), lMark);
    return false;
  }
  std::vector<TUpdateFacts> lFound;
  const bool lRead = FEngine.RunStep([&] { lFound = FactsOfList(ListOfVerb()); });
  if (lRead && !CategoriesKnown(lFound))
    return false;
  FResult.FoundCount = int(lFound.size());
  for (const TUpdateFacts& lFacts : lFound)
    Select(lFacts);
  // Whichever list the verb reads, the rules may have hidden updates to install.
  if (!FOptions.Check && !FEngine.HiddenByRules().empty())
    FResult.Changed = true;
  if (!lRead || !FEngine.RunStep([&] {
        AddHiddenByRules();
        AddMatchedElsewhere();
      })) {
    FailSince(QStringLiteral("search"), lMark);
    return false;
  }
  // Nothing to do is no failure, so that a second run succeeds; the person is told all the same.
  if (FOptions.Acts() && FSelected.empty())
    FResult.Note = QStringLiteral("nothing to do: no update of the list is left for the selection");
  return true;
}

std::vector<TUpdateFacts> TCliRun::FactsOfList(TUpdateCollectionType aList) {
  const std::shared_ptr<IUpdateCollection> lUpdates = FEngine.Updates(aList);
  std::vector<TUpdateFacts> lFacts;
  lFacts.reserve(size_t(lUpdates->Count()));
  for (int i = 0; i < lUpdates->Count(); ++i)
    lFacts.push_back(FactsOf(lUpdates->Item(i)));
  return lFacts;
}

// The update is selected, or left out with the reasons why.
void TCliRun::Select(const TUpdateFacts& aFacts) {
  const bool lNeedsLicence = FOptions.Verb == TCliVerb::Install && !FOptions.AcceptLicences;
  QStringList lReasons;
  if (FOptions.Verb != TCliVerb::Search || FOptions.Selection.Selects())
    lReasons = FOptions.Selection.FilteredReasons(aFacts, lNeedsLicence);
  if (FOptions.Verb == TCliVerb::Download && aFacts.Downloaded)
    lReasons << QStringLiteral("downloaded");
  lReasons << RuleReasons(aFacts.Id);
  if (lReasons.isEmpty())
    FSelected.push_back(aFacts);
  else
    FResult.Filtered.push_back({aFacts, lReasons});
}

// A category that names none of Windows Update's classifications nor a category of the updates
// found is a mistake: an exclusion by it would leave nothing out.
bool TCliRun::CategoriesKnown(const std::vector<TUpdateFacts>& aFound) {
  static const QStringList sClassifications{"Critical Updates",
                                            "Definition Updates",
                                            "Drivers",
                                            "Feature Packs",
                                            "Security Updates",
                                            "Service Packs",
                                            "Tools",
                                            "Update Rollups",
                                            "Updates",
                                            "Upgrades"};
  QStringList lKnown = sClassifications;
  for (const TUpdateFacts& lFacts : aFound)
    lKnown << lFacts.Categories;
  const TSelection& lSelection = FOptions.Selection;
  for (const QString& lName : lSelection.Categories + lSelection.ExcludeCategories) {
    if (lKnown.contains(lName, Qt::CaseInsensitive))
      continue;
    FExit.Usage = true;
    FResult.Errors.push_back(
        {QStringLiteral("usage"),
         {0, QString(),
          QStringLiteral("\"%1\" is no category of Windows Update nor of the updates found")
              .arg(lName)}});
    return false;
  }
  return true;
}

// Updates a selection by KB, title or category names that are installed or hidden already are
// told as left out for that reason, so that a script sees why nothing was done to them.
void TCliRun::AddMatchedElsewhere() {
  const TSelection& lSelection = FOptions.Selection;
  const bool lNames =
      !lSelection.Kbs.isEmpty() || lSelection.Title || !lSelection.Categories.isEmpty();
  if (ListOfVerb() != uctWindowsUpdate || !FOptions.Acts() || !lNames)
    return;
  const std::pair<TUpdateCollectionType, const char*> lElsewhere[]{{uctInstalled, "installed"},
                                                                   {uctHidden, "hidden"}};
  for (const auto& [lList, lReason] : lElsewhere)
    for (const TUpdateFacts& lFacts : FactsOfList(lList))
      if (lSelection.FilteredReasons(lFacts, false).isEmpty() &&
          !FEngine.HiddenByRules().count(lFacts.Id))
        FResult.Filtered.push_back({lFacts, {QString::fromLatin1(lReason)}});
}

// The agent's answer, or a restart the engine asked for in this run; none once the machine has
// restarted.
bool TCliRun::RestartNeeded() {
  if (FResult.Rebooted)
    return false;
  bool lPending = false;
  FEngine.RunLogged([&] { lPending = FEngine.Agent().IsRebootRequired(); });
  return lPending || FResult.RebootRequired;
}

TUpdateIds TCliRun::SelectedIds() const {
  TUpdateIds lIds;
  for (const TUpdateFacts& lFacts : FSelected)
    lIds.push_back({lFacts.Id});
  return lIds;
}

void TCliRun::Finish() {
  if (FInterrupted)
    Fail(QStringLiteral("interrupted"), 0x800704C7,
         QStringLiteral("the run was interrupted; what finished is reported"));
  RebootIfRequired();
  FResult.RebootRequired = RestartNeeded();
  FExit.RebootRequired = FResult.RebootRequired;
  FExit.FailedUpdates = FResult.FailedCount;
  FExit.Rebooted = FResult.Rebooted;
  FExit.WorkRemains = FResult.RemainingCount > 0;
  if (FResult.Rebooted && FExit.WorkRemains)
    FResult.Note = QStringLiteral("the machine restarted before %1 selected updates could install: "
                                  "run again once it is up")
                       .arg(FResult.RemainingCount);
  FResult.ExitCode = ExitCodeOf(FExit);
  FResult.Finished = QDateTime::currentDateTimeUtc();
  if (!FOptions.LogFile.isEmpty() && !FOutput.AppendLogFile(FOptions.LogFile))
    FOutput.Say(QStringLiteral("could not append to the log file %1").arg(FOptions.LogFile));
  FOutput.ShowResult(FResult);
}
