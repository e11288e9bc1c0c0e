#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The system's task scheduler, as far as the command line needs it: tasks in the program's own
// task folder, each of which runs one program once, when asked, as the system account. Calls
// that can fail answer with a Windows error code (ERROR_SUCCESS when they worked); a task that
// doesn't exist is ERROR_FILE_NOT_FOUND.

// What a task runs: a program (its full path) with its arguments, in a working folder.
struct TTaskAction {
  QString Program;
  QStringList Arguments;
  QString WorkingFolder;
};

// A task's state, as the Task Scheduler names it (TASK_STATE).
enum class TTaskState { Unknown, Disabled, Queued, Ready, Running };

struct TTaskStatus {
  TTaskState State = TTaskState::Unknown;
  // The exit code of its last run; nothing while it has not run yet.
  std::optional<quint32> LastResult;
};

class TTaskScheduler {
public:
  virtual ~TTaskScheduler() = default;

  // Registers the task aName (replacing one of that name) to run aAction as the system account,
  // only when asked (no trigger).
  virtual quint32 Register(const QString& aName, const TTaskAction& aAction) = 0;
  // What a registered task runs, as the scheduler keeps it.
  virtual quint32 Action(const QString& aName, TTaskAction& aAction) = 0;
  // Starts the task now.
  virtual quint32 Run(const QString& aName) = 0;
  virtual quint32 Status(const QString& aName, TTaskStatus& aStatus) = 0;
  // Ends the task's running program at once, as the scheduler does: without asking it.
  virtual quint32 Stop(const QString& aName) = 0;
  // Removes the task; it must not be running.
  virtual quint32 Remove(const QString& aName) = 0;
  // The names of the tasks in the program's task folder.
  virtual quint32 Names(QStringList& aNames) = 0;
};
