#pragma once

#include "platform/task_scheduler.h"

#include <memory>

namespace sim {
class TMachine;
}

// The simulated machine's task scheduler: tasks in its datastore, each run by a process of the
// machine's own (corvalle-sim run-task) under the system logon, as the Task Scheduler service
// runs them on Windows.
class TSimulatedTaskScheduler : public TTaskScheduler {
public:
  explicit TSimulatedTaskScheduler(std::shared_ptr<sim::TMachine> aMachine);

  quint32 Register(const QString& aName, const TTaskAction& aAction) override;
  quint32 Action(const QString& aName, TTaskAction& aAction) override;
  quint32 Run(const QString& aName) override;
  quint32 Status(const QString& aName, TTaskStatus& aStatus) override;
  quint32 Stop(const QString& aName) override;
  quint32 Remove(const QString& aName) override;
  quint32 Names(QStringList& aNames) override;

private:
  std::shared_ptr<sim::TMachine> FMachine;
};
