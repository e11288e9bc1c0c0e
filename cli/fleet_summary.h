#pragma once

#include "cli/report_documents.h"

#include <map>
#include <optional>

// A host's state, from its latest installation run (docs/cli.md, "report"), the worst first.
enum THostState { hsAgentFailure, hsFailed, hsRestartPending, hsDone, hsNothingToDo };
constexpr int HostStateCount = hsNothingToDo + 1;

// The name a script compares ("restart_pending"), and the words for a person.
QString HostStateKey(THostState aState);
QString HostStateText(THostState aState);
// What the state means, in the result document's keys.
QString HostStateDefinition(THostState aState);

// One code (or, for a failure without one, one message) and where it happened.
struct TFailureCount {
  std::optional<quint32> Code;
  QString Symbol;
  QString Message;
  // The failures: an update's on a host, or a run's error.
  int Count = 0;
  QStringList Hosts;
  // The titles of the updates that failed with it; none for a run's error.
  QStringList Updates;
};

// A time for a person: "2026-12-13 08:40 UTC", "-" when there is none.
QString TimeText(const QDateTime& aTime);
// "message (0x80070643 ERROR_INSTALL_FAILURE)", or the message alone without a code.
QString FailureLine(const TFailureCount& aFailure);

struct THostSummary {
  QString Host;
  THostState State = hsNothingToDo;
  // The latest installation run.
  QString File;
  QDateTime Finished;
  int ExitCode = 0;
  int Installed = 0;
  int Failed = 0;
  int Remaining = 0;
  // Why it failed or waits, one line each.
  QStringList Reasons;
};

// An update across the fleet: on each host what the host's latest installation run that listed
// it says of it.
struct TUpdateSummary {
  QString Id;
  QString Title;
  QStringList Kbs;
  QStringList InstalledOn;
  QStringList FailedOn;
  QStringList NeededOn;
  QStringList RuledOutOn;
  std::vector<TFailureCount> Failures;
};

struct TFleetSummary {
  // The worst state first, then by name.
  std::vector<THostSummary> Hosts;
  // The most failed first, then the most needed, then by title.
  std::vector<TUpdateSummary> Updates;
  // The most frequent first.
  std::vector<TFailureCount> Failures;
  std::vector<TRefusedDocument> Unreadable;
  int DocumentCount = 0;
  // Documents read that are no installation run (reboot, search, --check, ...).
  int OtherRunCount = 0;
  QDateTime FirstStarted;
  QDateTime LastFinished;
  // The tool's versions, with the number of documents of each.
  std::map<QString, int> ToolVersions;

  int CountOf(THostState aState) const;
};

TFleetSummary SummarizeFleet(const TReadDocuments& aRead);
