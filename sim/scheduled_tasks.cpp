#include "scheduled_tasks.h"

#include "caller_logon.h"
#include "machine.h"
#include "processes.h"
#include "system_errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <csignal>

namespace sim {

namespace {

QString ArgumentsText(const QStringList& aArguments) {
  return QString::fromUtf8(
      QJsonDocument(QJsonArray::fromStringList(aArguments)).toJson(QJsonDocument::Compact));
}

QStringList ArgumentsOf(const QString& aText) {
  QStringList lArguments;
  for (const QJsonValue& lArgument : QJsonDocument::fromJson(aText.toUtf8()).array())
    lArguments << lArgument.toString();
  return lArguments;
}

// A task's program runs as the system account of the machine it belongs to.
QProcessEnvironment SystemEnvironment(const QString& aMachineFolder) {
  QProcessEnvironment lEnvironment = QProcessEnvironment::systemEnvironment();
  lEnvironment.insert(QStringLiteral("CORVALLE_MACHINE"), aMachineFolder);
  lEnvironment.insert(QString::fromLatin1(LogonVariable), LogonName(TLogon::System));
  return lEnvironment;
}

} // namespace

void TScheduledTasks::Register(const TScheduledTask& aTask) {
  TDatastore& lStore = FMachine.Store();
  lStore.Change([&] {
    lStore
        .Prepare("INSERT OR REPLACE INTO scheduled_tasks(name, program, arguments, "
                 "working_folder, state) VALUES (?1, ?2, ?3, ?4, 'ready')")
        .Bind(1, aTask.Name)
        .Bind(2, aTask.Program)
        .Bind(3, ArgumentsText(aTask.Arguments))
        .Bind(4, aTask.WorkingFolder)
        .Run();
  });
}

std::optional<TScheduledTask> TScheduledTasks::Find(const QString& aName) const {
  std::optional<TScheduledTask> lTask;
  TDatastore& lStore = FMachine.Store();
  lStore.Read([&] {
    TStatement lQuery = lStore.Prepare(
        "SELECT program, arguments, working_folder FROM scheduled_tasks WHERE name = ?1");
    lQuery.Bind(1, aName);
    if (lQuery.Step())
      lTask = TScheduledTask{aName, lQuery.Text(0), ArgumentsOf(lQuery.Text(1)), lQuery.Text(2)};
  });
  return lTask;
}

// A run whose scheduler process is gone without a word has ended as far as anyone can tell.
std::optional<TScheduledStatus> TScheduledTasks::Status(const QString& aName) const {
  std::optional<TScheduledStatus> lStatus;
  TDatastore& lStore = FMachine.Store();
  lStore.Read([&] {
    TStatement lQuery = lStore.Prepare(
        "SELECT state, last_result, process_id FROM scheduled_tasks WHERE name = ?1");
    lQuery.Bind(1, aName);
    if (!lQuery.Step())
      return;
    lStatus.emplace();
    const QString lState = lQuery.Text(0);
    if (lState == QLatin1String("queued"))
      lStatus->State = TScheduledState::Queued;
    else if (lState == QLatin1String("running") && ProcessRuns(lQuery.Integer(2)))
      lStatus->State = TScheduledState::Running;
    if (!lQuery.Text(1).isEmpty())
      lStatus->LastResult = quint32(lQuery.Integer(1));
  });
  return lStatus;
}

QStringList TScheduledTasks::Names() const {
  QStringList lNames;
  TDatastore& lStore = FMachine.Store();
  lStore.Read([&] {
    TStatement lQuery = lStore.Prepare("SELECT name FROM scheduled_tasks ORDER BY name");
    while (lQuery.Step())
      lNames << lQuery.Text(0);
  });
  return lNames;
}

bool TScheduledTasks::Remove(const QString& aName) {
  const bool lFound = Find(aName).has_value();
  TDatastore& lStore = FMachine.Store();
  lStore.Change(
      [&] { lStore.Prepare("DELETE FROM scheduled_tasks WHERE name = ?1").Bind(1, aName).Run(); });
  return lFound;
}

bool TScheduledTasks::Queue(const QString& aName) {
  if (!Find(aName))
    return false;
  SetState(aName, "queued", std::nullopt, std::nullopt);
  return true;
}

void TScheduledTasks::RunQueued(const QString& aName) {
  const std::optional<TScheduledTask> lTask = Find(aName);
  if (!lTask)
    return;
  QProcess lProgram;
  lProgram.setProcessEnvironment(SystemEnvironment(FMachine.Folder()));
  lProgram.setWorkingDirectory(lTask->WorkingFolder);
  lProgram.setStandardInputFile(QProcess::nullDevice());
  lProgram.setStandardOutputFile(QProcess::nullDevice());
  lProgram.setStandardErrorFile(QProcess::nullDevice());
  lProgram.start(lTask->Program, lTask->Arguments);
  if (!lProgram.waitForStarted(-1)) {
    SetState(aName, "ready", std::nullopt, HRESULT_FILE_NOT_FOUND);
    return;
  }
  SetState(aName, "running", lProgram.processId(), std::nullopt);
  lProgram.waitForFinished(-1);
  SetState(aName, "ready", std::nullopt,
           lProgram.exitStatus() == QProcess::CrashExit ? SCHED_S_TASK_TERMINATED
                                                        : quint32(lProgram.exitCode()));
}

void TScheduledTasks::Stop(const QString& aName) {
  qint64 lProcessId = 0;
  TDatastore& lStore = FMachine.Store();
  lStore.Read([&] {
    TStatement lQuery = lStore.Prepare(
        "SELECT process_id FROM scheduled_tasks WHERE name = ?1 AND state = 'running'");
    lQuery.Bind(1, aName);
    if (lQuery.Step())
      lProcessId = lQuery.Integer(0);
  });
  if (ProcessRuns(lProcessId))
    ::kill(pid_t(lProcessId), SIGKILL);
}

// A last result given replaces the one kept; none keeps it.
void TScheduledTasks::SetState(const QString& aName, const char* aState,
                               std::optional<qint64> aProcessId,
                               std::optional<quint32> aLastResult) {
  TDatastore& lStore = FMachine.Store();
  lStore.Change([&] {
    TStatement lUpdate = lStore.Prepare(
        "UPDATE scheduled_tasks SET state = ?1, process_id = ?2, "
        "last_result = CASE WHEN ?3 < 0 THEN last_result ELSE ?3 END WHERE name = ?4");
    lUpdate.Bind(1, QString::fromLatin1(aState))
        .Bind(2, aProcessId.value_or(0))
        .Bind(3, aLastResult ? qint64(*aLastResult) : qint64(-1))
        .Bind(4, aName)
        .Run();
  });
}

} // namespace sim
