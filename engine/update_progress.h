#pragma once

#include "download/file_downloader.h"
#include "engine/agent_facade.h"

#include <QDateTime>
#include <optional>
#include <vector>

// An update's identity as the agent gives it, or that of a file the program offers in its place:
// what a selection and the engine's entry points are made of.
struct TUpdateId {
  QString Value;
  friend bool operator==(const TUpdateId&, const TUpdateId&) = default;
};
// In the order of the list they were chosen from.
using TUpdateIds = std::vector<TUpdateId>;

// Where an update stands within the running operation.
enum TUpdateStatus {
  usPending,
  usInitializing,
  usDownloading,
  usVerifying,
  usInstalling,
  usUninstalling
};

// The outcome of one update of a job.
struct TUpdateOutcome {
  int ResultCode = orcNotStarted;
  HRESULT HResult = 0;
};

// A change to what an update shows: only the parts given change.
struct TUpdateProgress {
  TUpdateId Id;
  // The list the update is shown in.
  TUpdateCollectionType List = uctWindowsUpdate;
  std::optional<TUpdateStatus> Status;
  // A share done; with Busy, the size of the whole is not known.
  std::optional<int> Percent;
  std::optional<bool> Busy;
  std::optional<QString> StatusText;
  std::optional<TUpdateOutcome> Outcome;
  // Of a file the program offers: its date and size as the server or the disk tells them.
  std::optional<QDateTime> Date;
  std::optional<qint64> Size;
};

// The whole operation's progress; Busy while its size isn't known.
struct TJobProgress {
  int Percent = 0;
  bool Busy = false;
  QString Text;
};

// A file the program fetches itself (the offline catalogue, the agent installer), offered in the
// Windows Update list in place of updates.
struct TOfferedFile {
  QString Id;
  QString TitleGroup;
  QString Title;
  QString Category;
  QDateTime Date;
  qint64 Size = 0;
  QString Url;
  QString FilePath;
  TFilePurpose Purpose = fpOfflineCatalogue;
};

// What the update lists hold, which an empty one tells the user.
enum TListsContent { lcNotSearched, lcSearching, lcSearchFailed, lcSearchResult };

// What the engine is doing; one operation at a time.
enum TEngineState { esIdle, esSearching, esDownloading, esInstalling, esUninstalling };

// What a restart question leads to when the user declines it.
enum TRestartQuestion { rqSearchAfterDecline, rqIdleAfterDecline };
