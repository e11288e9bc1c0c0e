#pragma once

#include "engine/update_engine.h"
#include "machine_fixture.h"
#include "update_numbers.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

inline TUpdateIds UpdateIds(const QList<int>& aNumbers) {
  TUpdateIds lIds;
  for (const int lNumber : aNumbers)
    lIds.push_back({UpdateId(lNumber)});
  return lIds;
}

// What the engine told through its signals, in the order it told it. Names holds one entry for
// each signal but the frequent ones (an update's progress, the job's progress, the history),
// which are kept apart: "searching", "downloading", "installing", "uninstalling" and "idle" for
// the states, "idle while work runs" for an idle state told while an agent job, a transfer or a
// program of the engine still runs; "lists searching", "lists result", "lists failed" and "lists
// not searched"; "file offered"; "moved to Windows Update", "moved to Installed" and "moved to
// Hidden"; "restart asked" (a search follows a decline) and "restart asked, idle after decline";
// "restart postponed"; "task ended"; "services".
struct TEngineEvents {
  QStringList Names;
  std::vector<TUpdateProgress> Updates;
  std::vector<TJobProgress> Progress;
  std::vector<TOfferedFile> Files;
  int HistoryChanges = 0;

  // The names from the index aFrom on that are among aKinds, in order.
  QStringList Only(const QStringList& aKinds, int aFrom = 0) const;
  // The states told from the index aFrom on.
  QStringList States(int aFrom = 0) const;
};

// An engine started on a simulated machine (a profile of tests/data with some fields changed),
// for an English user, in an empty current directory of its own where its downloads go, with
// every signal recorded from before its start. Programs the engine waits for have ended and the
// language tables are emptied when the fixture ends, as when the program ends.
class TEngineFixture {
public:
  static constexpr int WaitLimit = 10000;

  explicit TEngineFixture(const QJsonObject& aChanges = {},
                          const QString& aProfileName = QStringLiteral("window.json"));
  ~TEngineFixture();

  TUpdateEngine& Engine() { return *FEngine; }
  TMachineFixture& Machine() { return FMachine; }
  // The current directory of the engine.
  QString Folder() const { return FFolder.path(); }
  bool Started() const { return FStarted; }

  // Where the log and the events stand, so that a test reads what follows.
  struct TMark {
    int Log = 0;
    int Events = 0;
  };
  TMark Mark() const { return {LogSize(), int(Events.Names.size())}; }

  // The texts of the log's lines from aFrom on.
  QStringList LogTexts(int aFrom = 0) const;
  int LogSize() const { return int(FEngine->Log().Lines().size()); }

  bool WaitUntil(const std::function<bool()>& aCondition) const;
  // Until the engine is idle and no program it waits for runs.
  bool WaitForIdle() const;
  // Until the engine asks about a restart (for the aCount-th time).
  bool WaitForRestartQuestion(int aCount = 1) const;
  // Searches and waits for the end; answers whether the lists hold a result.
  bool Search();

  // The machine as the datastore holds it now: the ids of its installed, hidden and downloaded
  // updates, and of the updates its history has entries for.
  QStringList StoredIds(const QString& aFlag);
  QStringList HistoryIds();
  bool RestartPending();

  TEngineEvents Events;

private:
  void Record();
  bool WorkRuns() const;

  QTemporaryDir FFolder;
  QString FPreviousFolder;
  TMachineFixture FMachine;
  std::unique_ptr<TUpdateEngine> FEngine;
  bool FStarted = false;
};
