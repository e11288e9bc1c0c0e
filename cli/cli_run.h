#pragma once

#include "cli/cli_options.h"
#include "cli/cli_output.h"
#include "cli/cli_result.h"
#include "engine/update_engine.h"

#include <QObject>
#include <map>
#include <set>

// One run of the command line: the engine started on the platform set up by the caller, the
// verb carried to its end without a question to anyone (a restart question is declined; the
// restart, when asked for, comes at the end), and what it did gathered into the result.
class TCliRun : public QObject {
  Q_OBJECT

public:
  // aTerminalWidth: the columns of the terminal stderr is, 0 when it is none.
  TCliRun(const TCliOptions& aOptions, int aTerminalWidth);

  // Runs the verb to its end; the result carries the exit code.
  TCliResult Run();
  // Ctrl+C or SIGTERM: the running job is cancelled and nothing new starts.
  void Interrupt();
  // The platform restarted the machine.
  void MarkRebooted() { FResult.Rebooted = true; }

private:
  // An update's outcomes within this run, by the job that gave them.
  struct TOutcomes {
    std::optional<TUpdateOutcome> Download;
    std::optional<TUpdateOutcome> Job;
    // The code its own log line ended with (a removal's exit code, a hide's answer), and the
    // line.
    std::optional<quint32> LineCode;
    QString LineText;
  };
  // What became of the verb's work on an update.
  enum class TWork { Done, Failed, AfterRestart, NotDone };

  void Connect();
  void ShowStep(const QString& aId, TUpdateStatus aStatus);
  // Runs the event loop until the engine is idle with nothing of it running.
  void WaitForEngine();
  bool HasRights();
  void RunVerb();
  void Finish();
  void Fail(const QString& aPhase, quint32 aCode, const QString& aMessage = QString());
  // The code of the last line from aFrom on that tells a failure of the operation as a whole.
  std::optional<quint32> OperationFailureSince(int aFrom);
  void FailSince(const QString& aPhase, int aFrom);
  void NoteLineCodes(int aFrom);

  bool StartEngine();
  bool RulesUsable();
  bool ConfigureSource();
  bool SearchAndSelect();
  std::vector<TUpdateFacts> FactsOfList(TUpdateCollectionType aList);
  void Select(const TUpdateFacts& aFacts);
  bool CategoriesKnown(const std::vector<TUpdateFacts>& aFound);
  void AddMatchedElsewhere();
  TUpdateCollectionType ListOfVerb() const;
  QStringList RuleReasons(const QString& aId) const;
  void AddHiddenByRules();
  void Act();
  void InstallInRounds();
  TUpdateIds NextRound();
  void RunJob(const std::function<void(const TUpdateIds&)>& aJob, const TUpdateIds& aIds,
              const QString& aPhase);
  void Hide(bool aHidden);
  void ReportOutcomes();
  TFailure OutcomeFailure(const TOutcomes& aOutcomes, const TUpdateOutcome& aOutcome) const;
  TWork WorkOf(const TOutcomes& aOutcomes, bool aRestartPending,
               std::optional<TFailure>& aFailure) const;
  void Done(TUpdateFacts& aFacts);
  void RebootIfRequired();
  bool RestartNeeded();

  void ShowSettings();
  void ChangeSettings();
  void ShowHistory();
  void RebootNow();
  void UpdateAgent();

  TUpdateIds SelectedIds() const;

  const TCliOptions& FOptions;
  TUpdateEngine FEngine;
  TCliOutput FOutput;
  TCliResult FResult;
  TExitFacts FExit;
  bool FInterrupted = false;
  std::vector<TUpdateFacts> FSelected;
  std::map<QString, TOutcomes> FOutcomes;
  // The update a job is at, and the statuses the job's updates have been shown with.
  QString FCurrentId;
  std::set<std::pair<QString, TUpdateStatus>> FShownSteps;
  // The last line of the last job, which tells why it failed where its updates' lines don't.
  QString FLastJobLine;
  // How many outcomes of the verb's own jobs (downloads for download, else the others) the
  // engine has told in this run.
  int FOutcomeCount = 0;
};
