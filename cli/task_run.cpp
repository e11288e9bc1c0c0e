#include "cli/task_run.h"

#include "cli/cli_output.h"
#include "cli/failure_symbols.h"
#include "platform/platform.h"
#include "rules/rule_book.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUuid>
#include <cstdio>

namespace {

// How often the task is looked at.
constexpr int PollMs = 250;
// How long a run asked to stop has to end by itself before it is ended, and an ended one to be
// seen ending.
constexpr int StopGraceMs = 30000;
const QString TaskPrefix = QStringLiteral("corvalle-");
// HRESULT_FROM_WIN32(ERROR_TIMEOUT), ERROR_CANCELLED's, and SCHED_S_TASK_TERMINATED.
constexpr quint32 TimedOut = 0x800705B4;
constexpr quint32 Cancelled = 0x800704C7;
constexpr quint32 Terminated = 0x00041306;

QString TasksFolder() {
  return QDir(Platform().ProgramDataFolder()).filePath(QStringLiteral("tasks"));
}

QString FolderOf(const QString& aTaskName) {
  return QDir(TasksFolder()).filePath(aTaskName);
}

TRunError TaskError(quint32 aCode, const QString& aMessage) {
  TFailure lFailure = FailureOf(aCode);
  lFailure.Message = aMessage;
  return {QStringLiteral("task"), lFailure};
}

QByteArray ReadAll(const QString& aFilePath) {
  QFile lFile(aFilePath);
  return lFile.open(QIODevice::ReadOnly) ? lFile.readAll() : QByteArray();
}

void Write(std::FILE* aStream, const QByteArray& aBytes) {
  std::fwrite(aBytes.constData(), 1, size_t(aBytes.size()), aStream);
}

} // namespace

TTaskRun::TTaskRun(const QStringList& aArguments, const TCliOptions& aOptions)
    : FArguments(aArguments), FOptions(aOptions), FScheduler(Platform().TaskScheduler()),
      FName(TaskPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      FFolder(FolderOf(FName)), FOwnerLock(FFolder.OwnerLockFile()),
      FProgress(FFolder.ProgressFile()) {
  FOwnerLock.setStaleLockTime(0);
}

// Whatever the end, the task and its folder go.
TTaskRun::~TTaskRun() {
  CleanUp();
}

int TTaskRun::Run() {
  if (!Platform().IsElevated())
    return Refuse(AccessDeniedCode,
                  QStringLiteral("--via-task needs an administrator's rights: run "
                                 "corvalle-cli again from an elevated prompt"));
  RemoveLeftOverTasks();
  if (const quint32 lError = Start())
    return Refuse(lError, QStringLiteral("the task can't be started: %1")
                              .arg(Platform().SystemMessage(lError).trimmed()));
  FDeadline = QDeadlineTimer(qint64(TimeoutSeconds()) * 1000);
  QTimer lTimer;
  connect(&lTimer, &QTimer::timeout, this, &TTaskRun::Poll);
  lTimer.start(PollMs);
  FLoop.exec();
  RelayProgress();
  return FEnd == TEnd::Result ? PassResultOn() : ReportEnd();
}

int TTaskRun::TimeoutSeconds() const {
  return FOptions.TaskTimeoutSeconds.value_or(TCliOptions::DefaultTaskTimeoutSeconds);
}

int TTaskRun::EndWith(int aExitCode, const TRunError& aError) const {
  return EndBeforeRun(FOptions.VerbName, FOptions.Json, FOptions.Check, aExitCode, aError);
}

int TTaskRun::Refuse(quint32 aCode, const QString& aMessage) const {
  return EndWith(IsAccessDenied(aCode) ? CliExit::AccessDenied : CliExit::OperationFailed,
                 TaskError(aCode, aMessage));
}

// The tasks of runs that ended without removing theirs (killed, or their machine restarted):
// those whose caller is gone and whose work is over. A task still at work is left to end.
void TTaskRun::RemoveLeftOverTasks() {
  QStringList lNames;
  if (FScheduler.Names(lNames) != 0)
    return;
  for (const QString& lName : lNames) {
    if (!lName.startsWith(TaskPrefix))
      continue;
    const TTaskFolder lFolder(FolderOf(lName));
    QLockFile lOwner(lFolder.OwnerLockFile());
    lOwner.setStaleLockTime(0);
    if (QFile::exists(lFolder.OwnerLockFile()) && !lOwner.tryLock(0))
      continue;
    TTaskStatus lStatus;
    if (FScheduler.Status(lName, lStatus) == 0 && lStatus.State == TTaskState::Running)
      continue;
    FScheduler.Remove(lName);
    lOwner.unlock();
    QDir(lFolder.Path()).removeRecursively();
  }
}

// The folder first, held by this run, then the task.
quint32 TTaskRun::Start() {
  if (const quint32 lError = Platform().MakePrivateFolder(TasksFolder()))
    return lError;
  if (!QDir().mkpath(FFolder.Path()) || !FOwnerLock.tryLock(0))
    return AccessDeniedCode;
  const TTaskAction lAction{QCoreApplication::applicationFilePath(), TaskArguments(),
                            QDir::currentPath()};
  if (const quint32 lError = FScheduler.Register(FName, lAction))
    return lError;
  FRegistered = true;
  return FScheduler.Run(FName);
}

// The same command line, without what only this side uses, with the task's folder and the rules
// file this run would read (the system account's own would be another).
QStringList TTaskRun::TaskArguments() const {
  QStringList lArguments;
  for (qsizetype i = 0; i < FArguments.size(); ++i) {
    const QString& lArgument = FArguments[i];
    const QString lName = lArgument.section(QLatin1Char('='), 0, 0);
    const bool lValueFollows = !lArgument.contains(QLatin1Char('=')) && TakesValue(lName);
    const bool lOwn =
        lName == QLatin1String("--via-task") || lName == QLatin1String("--task-timeout");
    const qsizetype lWords = lValueFollows ? 2 : 1;
    if (!lOwn)
      lArguments << FArguments.mid(i, lWords);
    i += lWords - 1;
  }
  lArguments << QStringLiteral("--task-folder") << FFolder.Path();
  if (FOptions.RulesFile.isEmpty())
    lArguments << QStringLiteral("--rules-file")
               << QFileInfo(TRuleBook::DefaultFilePath()).absoluteFilePath();
  return lArguments;
}

void TTaskRun::Poll() {
  RelayProgress();
  TTaskStatus lStatus;
  if (const quint32 lError = FScheduler.Status(FName, lStatus))
    return End(TEnd::Failed, lError);
  const bool lRunning = lStatus.State == TTaskState::Running;
  FStarted = FStarted || lRunning || lStatus.LastResult;
  if (!lRunning && QFile::exists(FFolder.ResultFile()))
    return End(TEnd::Result);
  if (!lRunning && lStatus.State != TTaskState::Queued && lStatus.LastResult)
    return End(TEnd::NoResult, *lStatus.LastResult);
  if (FStopDeadline && FStopDeadline->hasExpired())
    return FEnded ? End(TEnd::NoResult, Terminated) : EndNow();
  if (!FTimedOut && FDeadline.hasExpired()) {
    FTimedOut = true;
    if (!FStarted)
      return End(TEnd::NotStarted, TimedOut);
    AskToStop();
  }
}

void TTaskRun::RelayProgress() {
  if (!FProgress.isOpen() && !FProgress.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return;
  Write(stderr, FProgress.readAll());
}

void TTaskRun::Interrupt() {
  if (!FStarted)
    return End(TEnd::NotStarted, Cancelled);
  if (FStopDeadline)
    return EndNow();
  AskToStop();
}

void TTaskRun::AskToStop() {
  QFile lRequest(FFolder.StopFile());
  lRequest.open(QIODevice::WriteOnly);
  FStopDeadline = QDeadlineTimer(StopGraceMs);
}

void TTaskRun::EndNow() {
  FScheduler.Stop(FName);
  FEnded = true;
  FStopDeadline = QDeadlineTimer(StopGraceMs);
}

void TTaskRun::End(TEnd aEnd, quint32 aCode) {
  FEnd = aEnd;
  FEndCode = aCode;
  FLoop.quit();
}

// The task's output as its own, with its exit code; after a time-out, the time-out's.
int TTaskRun::PassResultOn() {
  const QJsonObject lResult = QJsonDocument::fromJson(ReadAll(FFolder.ResultFile())).object();
  const QByteArray lOutput = ReadAll(FFolder.OutputFile());
  if (!FTimedOut) {
    Write(stdout, lOutput);
    return lResult.value("exit_code").toInt(CliExit::OperationFailed);
  }
  const TRunError lError = TimeOutError();
  if (FOptions.Json) {
    Write(stdout,
          QJsonDocument(WithTimeOut(QJsonDocument::fromJson(lOutput).object(), lError)).toJson());
  } else {
    Write(stdout, lOutput);
    std::fprintf(stderr, "corvalle-cli: %s\n", qPrintable(lError.Failure.Message));
  }
  return CliExit::TaskTimedOut;
}

TRunError TTaskRun::TimeOutError() const {
  return TaskError(TimedOut, QStringLiteral("the task's work did not end within --task-timeout "
                                            "(%1 s) and was stopped")
                                 .arg(TimeoutSeconds()));
}

QJsonObject TTaskRun::WithTimeOut(QJsonObject aDocument, const TRunError& aError) {
  QJsonArray lErrors = aDocument.value("errors").toArray();
  lErrors.append(RunErrorToJson(aError));
  aDocument.insert("errors", lErrors);
  aDocument.insert("exit_code", CliExit::TaskTimedOut);
  aDocument.insert("failed", true);
  return aDocument;
}

// A task that gave no result: its work never started, ended without one, or can't be seen.
int TTaskRun::ReportEnd() const {
  switch (FEnd) {
  case TEnd::NotStarted:
    if (FEndCode == Cancelled)
      return Refuse(Cancelled, QStringLiteral("interrupted before the task started"));
    return EndWith(CliExit::TaskTimedOut,
                   TaskError(TimedOut, QStringLiteral("the task did not start within %1 s: is the "
                                                      "Task Scheduler service running?")
                                           .arg(TimeoutSeconds())));
  case TEnd::NoResult:
    if (FTimedOut)
      return EndWith(CliExit::TaskTimedOut, TimeOutError());
    return Refuse(FEndCode, QStringLiteral("the task's run ended without a result (its last "
                                           "result 0x%1)")
                                .arg(FEndCode, 8, 16, QLatin1Char('0')));
  case TEnd::Failed:
  case TEnd::Result:
    break;
  }
  return Refuse(FEndCode, QStringLiteral("the task's state can't be read: %1")
                              .arg(Platform().SystemMessage(FEndCode).trimmed()));
}

// The task goes (ended first when it still runs), then its folder.
void TTaskRun::CleanUp() {
  if (FRegistered) {
    TTaskStatus lStatus;
    if (FScheduler.Status(FName, lStatus) == 0 && lStatus.State == TTaskState::Running)
      FScheduler.Stop(FName);
    FScheduler.Remove(FName);
    FRegistered = false;
  }
  FProgress.close();
  if (FOwnerLock.isLocked()) {
    FOwnerLock.unlock();
    QDir(FFolder.Path()).removeRecursively();
  }
}
