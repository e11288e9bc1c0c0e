#pragma once

// The program's task scheduler over the Task Scheduler's core (win32_tasks.h): paths in Qt's
// form ('/') for the program and in Windows' form for the scheduler, the codes as they come.

#include "platform/task_scheduler.h"
#include "platform/win32/win32_tasks.h"

class TWindowsTaskScheduler : public TTaskScheduler {
public:
  explicit TWindowsTaskScheduler(std::unique_ptr<win32::TTasks> aTasks);

  quint32 Register(const QString& aName, const TTaskAction& aAction) override;
  quint32 Action(const QString& aName, TTaskAction& aAction) override;
  quint32 Run(const QString& aName) override;
  quint32 Status(const QString& aName, TTaskStatus& aStatus) override;
  quint32 Stop(const QString& aName) override;
  quint32 Remove(const QString& aName) override;
  quint32 Names(QStringList& aNames) override;

private:
  std::unique_ptr<win32::TTasks> FTasks;
};
