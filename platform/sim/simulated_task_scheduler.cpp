#include "simulated_task_scheduler.h"

#include "platform/platform_errors.h"
#include "sim/machine.h"
#include "sim/scheduled_tasks.h"
#include "simulated_answer.h"

#include <QProcess>

namespace {

// The datastore that can't be read or written is the scheduler's store that can't.
template <class TWork> quint32 Answer(TWork&& aWork) {
  return SimulatedAnswer(ERROR_REGISTRY_CORRUPT, std::forward<TWork>(aWork));
}

TTaskState StateOf(sim::TScheduledState aState) {
  switch (aState) {
  case sim::TScheduledState::Queued:
    return TTaskState::Queued;
  case sim::TScheduledState::Running:
    return TTaskState::Running;
  case sim::TScheduledState::Ready:
    break;
  }
  return TTaskState::Ready;
}

} // namespace

TSimulatedTaskScheduler::TSimulatedTaskScheduler(std::shared_ptr<sim::TMachine> aMachine)
    : FMachine(std::move(aMachine)) {}

quint32 TSimulatedTaskScheduler::Register(const QString& aName, const TTaskAction& aAction) {
  return Answer([&] {
    sim::TScheduledTasks(*FMachine).Register(
        {aName, aAction.Program, aAction.Arguments, aAction.WorkingFolder});
    return ERROR_SUCCESS;
  });
}

quint32 TSimulatedTaskScheduler::Action(const QString& aName, TTaskAction& aAction) {
  return Answer([&] {
    const std::optional<sim::TScheduledTask> lTask = sim::TScheduledTasks(*FMachine).Find(aName);
    if (!lTask)
      return ERROR_FILE_NOT_FOUND;
    aAction = {lTask->Program, lTask->Arguments, lTask->WorkingFolder};
    return ERROR_SUCCESS;
  });
}

// The scheduler's process for the run is started and left to itself.
quint32 TSimulatedTaskScheduler::Run(const QString& aName) {
  return Answer([&] {
    if (!sim::TScheduledTasks(*FMachine).Queue(aName))
      return ERROR_FILE_NOT_FOUND;
    const QStringList lArguments{QStringLiteral("run-task"), FMachine->Folder(), aName};
    return QProcess::startDetached(QStringLiteral(CORVALLE_SIM_SCHEDULER), lArguments)
               ? ERROR_SUCCESS
               : ERROR_SERVICE_NOT_ACTIVE;
  });
}

quint32 TSimulatedTaskScheduler::Status(const QString& aName, TTaskStatus& aStatus) {
  return Answer([&] {
    const std::optional<sim::TScheduledStatus> lStatus =
        sim::TScheduledTasks(*FMachine).Status(aName);
    if (!lStatus)
      return ERROR_FILE_NOT_FOUND;
    aStatus = {StateOf(lStatus->State), lStatus->LastResult};
    return ERROR_SUCCESS;
  });
}

quint32 TSimulatedTaskScheduler::Stop(const QString& aName) {
  return Answer([&] {
    sim::TScheduledTasks lTasks(*FMachine);
    if (!lTasks.Find(aName))
      return ERROR_FILE_NOT_FOUND;
    lTasks.Stop(aName);
    return ERROR_SUCCESS;
  });
}

quint32 TSimulatedTaskScheduler::Remove(const QString& aName) {
  return Answer([&] {
    return sim::TScheduledTasks(*FMachine).Remove(aName) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

quint32 TSimulatedTaskScheduler::Names(QStringList& aNames) {
  return Answer([&] {
    aNames = sim::TScheduledTasks(*FMachine).Names();
    return ERROR_SUCCESS;
  });
}
