#pragma once

#include "cli/cli_selection.h"

#include <QJsonObject>
#include <optional>
#include <vector>

// The exit codes of the command line; the process exits with the code modulo 256 where the
// system keeps 8 bits of it.
namespace CliExit {
constexpr int Success = 0;
constexpr int CheckFoundWork = 1;
constexpr int Usage = 2;
constexpr int UpdatesFailed = 3;
constexpr int OperationFailed = 4;
constexpr int AccessDenied = 5;
// --via-task: the task did not start, or its work did not end, within --task-timeout
// (ERROR_TIMEOUT).
constexpr int TaskTimedOut = 1460;
constexpr int InstallationRunning = 1618;
// The run restarted the machine before its work was done: run it again once the machine is up.
constexpr int RestartedBeforeDone = 1641;
constexpr int RestartNeeded = 3010;
// The report verb refused some of its documents (and reported the rest), as a run some of whose
// updates failed.
constexpr int DocumentsRefused = UpdatesFailed;

// The run failed: anything but success, work found by a check, or a restart needed or made.
bool IsFailure(int aExitCode);
} // namespace CliExit

// A code of the agent or the system, with its WU_E_ name where it has one and the system's
// message; a failure without a code (HResult 0) has only its reason as the message.
struct TFailure {
  quint32 HResult = 0;
  QString Symbol;
  QString Message;
};

struct TUpdateReport {
  TUpdateFacts Facts;
  std::optional<TFailure> Failure;
};

struct TFilteredReport {
  TUpdateFacts Facts;
  QStringList Reasons;
};

struct TRunError {
  // "start", "search", "download", "install", "uninstall", "hide", "settings", "reboot",
  // "interrupted", ...
  QString Phase;
  TFailure Failure;
};

// What a run did, as the JSON result tells it.
struct TCliResult {
  QString Verb;
  bool Check = false;
  QDateTime Started;
  QDateTime Finished;
  int ExitCode = 0;
  QString SourceKind;
  QString ServiceId;
  QString CataloguePath;
  QDateTime CatalogueDate;
  bool Changed = false;
  bool RebootRequired = false;
  bool Rebooted = false;
  int FoundCount = 0;
  int InstalledCount = 0;
  int DownloadedCount = 0;
  int UninstalledCount = 0;
  // The selected updates the verb changed: downloaded, installed, removed, hidden or unhidden.
  int ChangedCount = 0;
  int FailedCount = 0;
  // The selected updates left for a run after the restart that stands in their way.
  int RemainingCount = 0;
  std::vector<TUpdateReport> Updates;
  std::vector<TFilteredReport> Filtered;
  std::vector<TRunError> Errors;
  // Why nothing was done, when a reason is worth telling ("restart pending", ...).
  QString Note;
  // What a verb adds of its own: "history", "settings".
  QJsonObject Extra;
};

// The document of schema_version 1 (docs/cli.md), and one of its errors.
QJsonObject ResultToJson(const TCliResult& aResult);
QJsonObject RunErrorToJson(const TRunError& aError);
// A code as the JSON writes it: "0x80070643".
QString HexCode(quint32 aCode);
// A text in the JSON, or null when there is none.
QJsonValue OrNull(const QString& aText);

// What decides the exit code, from the strongest: the command line can't be used, the operation
// failed (access denied, another installation running, else any failure; 0 for a failure without
// a code), --check found work, updates failed, the run restarted the machine before its work was
// done, a restart is needed.
struct TExitFacts {
  bool Usage = false;
  std::optional<quint32> OperationFailure;
  bool Check = false;
  bool WorkFound = false;
  int FailedUpdates = 0;
  bool Rebooted = false;
  bool WorkRemains = false;
  bool RebootRequired = false;
};
int ExitCodeOf(const TExitFacts& aFacts);
