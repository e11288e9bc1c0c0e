/*
 * Adapts the program's task scheduler interface to a win32::TTasks object that it owns, converting
 * QString to std::wstring on the way in and back on the way out. Each method forwards to the
 * matching TTasks call and returns its code unchanged. Program and working-folder paths pass
 * through WindowsPath when a task is registered and through QtPath when one is read back, while
 * arguments are converted as text only. Output parameters are assigned only when the call answers
 * ERROR_SUCCESS, so after a failure the caller's object keeps what it held.
 */
#include "windows_task_scheduler.h"

#include "platform/platform_errors.h"
#include "windows_paths.h"

namespace {

std::vector<std::wstring> WideStrings(const QStringList& aTexts) {
  std::vector<std::wstring> lWide;
  for (const QString& lText : aTexts)
    lWide.push_back(lText.toStdWString());
  return lWide;
}

QStringList Texts(const std::vector<std::wstring>& aWide) {
  QStringList lTexts;
  for (const std::wstring& lText : aWide)
    lTexts.append(QString::fromStdWString(lText));
  return lTexts;
}

// Maps the core's run state onto the program's enum. Unknown, and any value the switch does not
// list, falls through to TTaskState::Unknown.
TTaskState TaskState(win32::TTaskRunState aState) {
  switch (aState) {
  case win32::TTaskRunState::Disabled:
    return TTaskState::Disabled;
  case win32::TTaskRunState::Queued:
    return TTaskState::Queued;
  case win32::TTaskRunState::Ready:
    return TTaskState::Ready;
  case win32::TTaskRunState::Running:
    return TTaskState::Running;
  case win32::TTaskRunState::Unknown:
    break;
  }
  return TTaskState::Unknown;
}

} // namespace

TWindowsTaskScheduler::TWindowsTaskScheduler(std::unique_ptr<win32::TTasks> aTasks)
    : FTasks(std::move(aTasks)) {}

// Arguments are the program's own words and keep their slashes; only the paths are Windows'.
quint32 TWindowsTaskScheduler::Register(const QString& aName, const TTaskAction& aAction) {
  return FTasks->Register(aName.toStdWString(),
                          {WindowsPath(aAction.Program).toStdWString(),
                           WideStrings(aAction.Arguments),
                           WindowsPath(aAction.WorkingFolder).toStdWString()});
}

quint32 TWindowsTaskScheduler::Action(const QString& aName, TTaskAction& aAction) {
  win32::TTaskProgram lProgram;
  const quint32 lResult = FTasks->Program(aName.toStdWString(), lProgram);
  // Assigned only on success, so a failed lookup leaves aAction exactly as the caller passed it.
  if (lResult == ERROR_SUCCESS)
    aAction = {QtPath(QString::fromStdWString(lProgram.Path)), Texts(lProgram.Arguments),
               QtPath(QString::fromStdWString(lProgram.WorkingFolder))};
  return lResult;
}

quint32 TWindowsTaskScheduler::Run(const QString& aName) {
  return FTasks->Run(aName.toStdWString());
}

quint32 TWindowsTaskScheduler::Status(const QString& aName, TTaskStatus& aStatus) {
  win32::TTaskRunStatus lStatus;
  const quint32 lResult = FTasks->Status(aName.toStdWString(), lStatus);
  if (lResult == ERROR_SUCCESS)
    aStatus = {TaskState(lStatus.State), lStatus.LastResult};
  return lResult;
}

quint32 TWindowsTaskScheduler::Stop(const QString& aName) {
  return FTasks->Stop(aName.toStdWString());
}

quint32 TWindowsTaskScheduler::Remove(const QString& aName) {
  return FTasks->Remove(aName.toStdWString());
}

quint32 TWindowsTaskScheduler::Names(QStringList& aNames) {
  std::vector<std::wstring> lNames;
  const quint32 lResult = FTasks->Names(lNames);
  if (lResult == ERROR_SUCCESS)
    aNames = Texts(lNames);
  return lResult;
}
