#pragma once

#include "cli/cli_options.h"
#include "cli/cli_result.h"
#include "engine/engine_log.h"
#include "engine/update_progress.h"

#include <QTextStream>
#include <functional>

// What a person sees of a run: the log's lines on stderr once each operation has ended (their
// results are appended until then), a progress line
// that rewrites itself while stderr is a terminal, and the table of the result on stdout. With
// --quiet stderr stays empty unless the run fails; with --json stdout holds the document alone.
class TCliOutput {
public:
  // aTerminalWidth: the columns of the terminal stderr is, 0 when it is none.
  TCliOutput(const TCliOptions& aOptions, const TEngineLog& aLog, int aTerminalWidth);

  // The log's lines not shown yet, with their results; called when the engine stands still.
  void ShowLog();
  // A job's progress (aPhase: "downloading", "installing", ...), with the update under way (its
  // title and size) when known: on a terminal one line that rewrites itself.
  void ShowProgress(const QString& aPhase, const TJobProgress& aProgress,
                    const TUpdateFacts* aCurrent);
  // An update a job has reached (aStep: "downloading", "installing", ...): elsewhere than on a
  // terminal one plain line for each.
  void ShowStep(const QString& aStep, const TUpdateFacts& aUpdate);
  // A line of the command line's own on stderr.
  void Say(const QString& aText);
  // The end: the result on stdout, and the whole log on stderr for a quiet run that failed.
  void ShowResult(const TCliResult& aResult);
  // Appends every line of the log to aPath as JSON lines; answers whether it could.
  bool AppendLogFile(const QString& aPath) const;

private:
  void EndProgressLine();
  void PrintTable(const TCliResult& aResult);
  void PrintUpdates(const TCliResult& aResult);
  void PrintHistory(const QJsonArray& aEntries);
  void PrintSettings(const QJsonObject& aSettings);
  QString Summary(const TCliResult& aResult) const;
  QString VerbSummary(const TCliResult& aResult) const;

  const TCliOptions& FOptions;
  const TEngineLog& FLog;
  const int FTerminalWidth;
  QTextStream FOut;
  QTextStream FErr;
  int FShownLines = 0;
  bool FProgressShown = false;
};

// A run that ends before it starts (a command line that can't be used, a machine that can't be
// opened, a task that can't be run): one line on stderr, and under --json the document a script
// reads. Gives aExitCode.
int EndBeforeRun(const QString& aVerb, bool aJson, bool aCheck, int aExitCode,
                 const TRunError& aError);
