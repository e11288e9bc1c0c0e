#pragma once

#include "cli/cli_options.h"
#include "cli/cli_result.h"
#include "cli/task_folder.h"
#include "platform/task_scheduler.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLockFile>
#include <QObject>
#include <optional>

// A run whose work goes to a scheduled task of the system account, for the callers the update
// agent refuses (a network logon). The task runs the same command line in a folder of its own;
// this process relays its progress while it runs, then passes its output and exit code on as
// if the work had run here, and removes the task and the folder. A time-out or Ctrl+C asks the
// task's run to stop; one that doesn't stop in time is ended.
class TTaskRun : public QObject {
  Q_OBJECT

public:
  // aArguments: the command line as given, without the program's name.
  TTaskRun(const QStringList& aArguments, const TCliOptions& aOptions);
  ~TTaskRun() override;

  // Runs the task to its end; gives the exit code.
  int Run();
  // Ctrl+C or SIGTERM: the first asks the task's run to stop, the second ends it.
  void Interrupt();

private:
  // How the wait for the task ended.
  enum class TEnd { Result, NoResult, NotStarted, Failed };

  int TimeoutSeconds() const;
  // The run ends with aExitCode and aError, without a result of the task's.
  int EndWith(int aExitCode, const TRunError& aError) const;
  int Refuse(quint32 aCode, const QString& aMessage) const;
  void RemoveLeftOverTasks();
  quint32 Start();
  QStringList TaskArguments() const;
  void Poll();
  void RelayProgress();
  void AskToStop();
  void EndNow();
  void End(TEnd aEnd, quint32 aCode = 0);
  int PassResultOn();
  int ReportEnd() const;
  TRunError TimeOutError() const;
  static QJsonObject WithTimeOut(QJsonObject aDocument, const TRunError& aError);
  void CleanUp();

  const QStringList FArguments;
  const TCliOptions& FOptions;
  TTaskScheduler& FScheduler;
  const QString FName;
  const TTaskFolder FFolder;
  QLockFile FOwnerLock;
  QFile FProgress;
  QEventLoop FLoop;
  QDeadlineTimer FDeadline;
  // Set once the run is asked to stop: when it is ended without its consent, and once ended,
  // when the wait for its end is given up.
  std::optional<QDeadlineTimer> FStopDeadline;
  bool FEnded = false;
  bool FStarted = false;
  bool FTimedOut = false;
  bool FRegistered = false;
  TEnd FEnd = TEnd::Result;
  quint32 FEndCode = 0;
};
