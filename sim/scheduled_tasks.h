#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace sim {

class TMachine;

struct TScheduledTask {
  QString Name;
  QString Program;
  QStringList Arguments;
  QString WorkingFolder;
};

enum class TScheduledState { Ready, Queued, Running };

struct TScheduledStatus {
  TScheduledState State = TScheduledState::Ready;
  // The exit code of the last run; nothing before the first run has ended.
  std::optional<quint32> LastResult;
};

// The machine's task scheduler: tasks kept in its datastore. A task asked to run is queued; the
// scheduler's own process for it (corvalle-sim run-task) starts the task's program under the
// system logon, waits for it and notes its exit code.
class TScheduledTasks {
public:
  explicit TScheduledTasks(TMachine& aMachine) : FMachine(aMachine) {}

  // Registers aTask, replacing one of the same name.
  void Register(const TScheduledTask& aTask);
  std::optional<TScheduledTask> Find(const QString& aName) const;
  std::optional<TScheduledStatus> Status(const QString& aName) const;
  QStringList Names() const;
  // False when there is no such task.
  bool Remove(const QString& aName);
  // Queues the task for its run; false when there is no such task.
  bool Queue(const QString& aName);
  // The scheduler's side of a queued task's run, to its end.
  void RunQueued(const QString& aName);
  // Ends the task's running program at once.
  void Stop(const QString& aName);

private:
  void SetState(const QString& aName, const char* aState, std::optional<qint64> aProcessId,
                std::optional<quint32> aLastResult);

  TMachine& FMachine;
};

} // namespace sim
