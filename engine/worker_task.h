#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

// Work that waits for a program (an installer, a removal) on a thread of the shared pool. The work
// reaches its owner only through OnOwner: a blocking hand-over to the owner's thread that runs
// the step, through the owner's guard, only while the owner exists and hasn't stopped the task. A
// stopped task finishes the program it waits for and starts no other.
class TWorkerTask {
public:
  using TWork = std::function<void(TWorkerTask&)>;
  using TGuard = std::function<void(const std::function<void()>&)>;

  // Starts aWork; once it has returned, aEnded runs on the owner's thread if the owner still
  // exists, stopped or not.
  static std::shared_ptr<TWorkerTask> Start(QObject* aOwner, TGuard aGuard, TWork aWork,
                                            std::function<void()> aEnded);
  // Waits until every task has ended, handing their steps over meanwhile (they find no owner any
  // more once it is gone). The program calls it before its units end.
  static void WaitForAll();

  // Runs aStep on the owner's thread and waits for it; false when it didn't run because the
  // owner is gone or the task was stopped.
  bool OnOwner(const std::function<void()>& aStep);
  void Stop() { FStopped = true; }
  bool Stopped() const { return FStopped; }

private:
  TWorkerTask(QObject* aOwner, TGuard aGuard) : FOwner(aOwner), FGuard(std::move(aGuard)) {}

  QPointer<QObject> FOwner; // read on the owner's thread only
  const TGuard FGuard;
  std::atomic<bool> FStopped = false;
};
