// corvalle-cli from a remote shell, against simulated machines: the agent's refusal of a network
// logon, and --via-task, which runs the work as a scheduled task of the system account: its
// result passed on, its work failing, the time-out, Ctrl+C, the task a killed run left behind,
// and two runs at once. Every run leaves no task and no task folder behind.

#include "cli_machine.h"
#include "sim/machine.h"
#include "sim/scheduled_tasks.h"
#include "update_numbers.h"

#include <QDir>
#include <QJsonArray>
#include <QTest>

namespace {

QJsonObject Outcome(const QJsonObject& aOutcome) {
  return {{"outcome", aOutcome}};
}

// Installations slow enough to be caught under way: two seconds an update.
const QJsonObject SlowInstallations{
    {"timing", QJsonObject{{"timeScale", 1}, {"installSecondsPerUpdate", 2}}}};

QString Describe(const TCliCall& aCall) {
  return QStringLiteral("exit %1\nstdout: %2\nstderr: %3")
      .arg(aCall.ExitCode)
      .arg(aCall.Out.left(3000), aCall.Err.left(3000));
}

// A machine whose program runs from a remote shell.
struct TRemoteMachine : TCliMachine {
  explicit TRemoteMachine(const QJsonObject& aChanges = {}) : TCliMachine(aChanges) {
    SetLogon(QStringLiteral("remote"));
  }

  QStringList Tasks() const { return sim::TScheduledTasks(*sim::TMachine::Open(Folder())).Names(); }
  std::optional<sim::TScheduledStatus> Status(const QString& aTask) const {
    return sim::TScheduledTasks(*sim::TMachine::Open(Folder())).Status(aTask);
  }
  // No task and no task folder is left on the machine.
  bool LeftNothing() const {
    return Tasks().isEmpty() && QDir(Folder() + QStringLiteral("/ProgramData/Corvalle/tasks"))
                                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                    .isEmpty();
  }

  // Starts a run and waits until its task installs.
  void StartInstalling(QProcess& aProcess) const {
    Start(aProcess, {"install", "--all", "--via-task", "--json"});
    QVERIFY(WaitForStderr(aProcess, "installing:"));
  }
};

} // namespace

class TestCliViaTask : public QObject {
  Q_OBJECT

private slots:
  // What the agent refuses a remote shell fails with access denied and says what to do; the
  // system account and a desktop's user are refused nothing.
  void RemoteLogonIsRefused() {
    TRemoteMachine lMachine;
    const TCliCall lRefused = lMachine.Run({"search", "--json"});
    QCOMPARE(lRefused.ExitCode, 5);
    QCOMPARE(lRefused.Json["errors"][0]["hresult"].toString(), QStringLiteral("0x80070005"));
    QVERIFY2(lRefused.Json["errors"][0]["message"].toString().contains("run again with --via-task"),
             qPrintable(Describe(lRefused)));
    for (const QString lLogon : {"system", "interactive"}) {
      lMachine.SetLogon(lLogon);
      const TCliCall lAllowed = lMachine.Run({"search", "--json"});
      QVERIFY2(lAllowed.ExitCode == 1 || lAllowed.ExitCode == 0, qPrintable(Describe(lAllowed)));
      QCOMPARE(lAllowed.Json["found_update_count"].toInt(), 4);
    }
  }

  // Through the task the run gives what it gives in-process: the same document, exit code and
  // output for a person, with the task's progress relayed on stderr.
  void TheTaskRunsTheSameWork_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("installed") << WithUpdates({{1, Outcome({{"installRebootRequired", true}})}})
                               << 3010;
    QTest::newRow("an update fails")
        << WithUpdates({{3, Outcome({{"installHResult", "0x80070643"}})}}) << 3;
  }
  void TheTaskRunsTheSameWork() {
    QFETCH(QJsonObject, changes);
    QFETCH(int, exitCode);
    const TRemoteMachine lRemote(changes);
    TCliMachine lLocal(changes);
    const TCliCall lViaTask = lRemote.Run({"install", "--all", "--via-task", "--json"});
    const TCliCall lInProcess = lLocal.Run({"install", "--all", "--json"});
    QVERIFY2(lViaTask.ExitCode == exitCode % 256, qPrintable(Describe(lViaTask)));
    QCOMPARE(lViaTask.Json["exit_code"].toInt(), exitCode);
    for (const char* lKey :
         {"installed_update_count", "failed_update_count", "reboot_required", "errors", "updates"})
      QCOMPARE(lViaTask.Json[lKey], lInProcess.Json[lKey]);
    QVERIFY2(lViaTask.Err.contains("installing:"), qPrintable(Describe(lViaTask)));
    const TCliCall lForAPerson = lRemote.Run({"install", "--all", "--via-task"});
    QCOMPARE(lForAPerson.Out, lLocal.Run({"install", "--all"}).Out);
    QVERIFY(lRemote.LeftNothing());
  }

  // Work that outlasts --task-timeout is stopped: what was done is told, the exit code is the
  // time-out's, and the next run does the rest.
  void TimeOutStopsTheWork() {
    const TRemoteMachine lMachine(SlowInstallations);
    const TCliCall lCall =
        lMachine.Run({"install", "--all", "--via-task", "--task-timeout", "3", "--json"});
    QVERIFY2(lCall.ExitCode == 1460 % 256, qPrintable(Describe(lCall)));
    QCOMPARE(lCall.Json["exit_code"].toInt(), 1460);
    const QJsonArray lErrors = lCall.Json["errors"].toArray();
    QCOMPARE(lErrors.last()["phase"].toString(), QStringLiteral("task"));
    QCOMPARE(lErrors.last()["hresult"].toString(), QStringLiteral("0x800705B4"));
    const int lInstalled = lCall.Json["installed_update_count"].toInt();
    QVERIFY(lInstalled < 4);
    QVERIFY(lMachine.LeftNothing());
    const TCliCall lNext = lMachine.Run({"install", "--all", "--via-task", "--json"});
    QVERIFY2(lNext.ExitCode == 0, qPrintable(Describe(lNext)));
    QCOMPARE(lNext.Json["installed_update_count"].toInt() + lInstalled, 4);
  }

  // Ctrl+C asks the task's run to stop; it cancels its job and tells what it finished.
  void InterruptStopsTheWork() {
    const TRemoteMachine lMachine(SlowInstallations);
    QProcess lProcess;
    lMachine.StartInstalling(lProcess);
    QVERIFY(TCliMachine::Interrupt(lProcess));
    const TCliCall lCall = TCliMachine::Ended(lProcess);
    QVERIFY2(lCall.ExitCode == 4, qPrintable(Describe(lCall)));
    QCOMPARE(lCall.Json["errors"][0]["phase"].toString(), QStringLiteral("interrupted"));
    QVERIFY(lCall.Json["installed_update_count"].toInt() < 4);
    QVERIFY(lMachine.LeftNothing());
  }

  // A run killed while its task works leaves the task to finish; the next run removes it.
  void LeftOverTaskIsRemovedOnceDone() {
    const TRemoteMachine lMachine(SlowInstallations);
    QProcess lKilled;
    lMachine.StartInstalling(lKilled);
    lKilled.kill();
    lKilled.waitForFinished();
    const QStringList lLeft = lMachine.Tasks();
    QCOMPARE(lLeft.size(), 1);
    QVERIFY(QTest::qWaitFor(
        [&] { return lMachine.Status(lLeft[0])->State == sim::TScheduledState::Ready; }, 30000));
    const TCliCall lNext = lMachine.Run({"search", "--via-task", "--json"});
    QVERIFY2(lNext.Json["failed"] == false, qPrintable(Describe(lNext)));
    QVERIFY(lMachine.LeftNothing());
  }

  // Two runs at once each have a task of their own; the machine installs for one at a time.
  void TwoRunsAtOnce() {
    const TRemoteMachine lMachine(SlowInstallations);
    QProcess lFirst;
    lMachine.StartInstalling(lFirst);
    const TCliCall lSecond = lMachine.Run({"install", "--all", "--via-task", "--json"});
    QVERIFY2(lSecond.Json["exit_code"].toInt() == 1618, qPrintable(Describe(lSecond)));
    QVERIFY(lFirst.waitForFinished(60000));
    const TCliCall lFirstCall = TCliMachine::Ended(lFirst);
    QVERIFY2(lFirstCall.ExitCode == 0, qPrintable(Describe(lFirstCall)));
    QVERIFY(lMachine.LeftNothing());
  }

  // Registering a task of the system account takes an administrator's rights.
  void NeedsAnAdministrator() {
    const TRemoteMachine lMachine({{"os", QJsonObject{{"elevated", false}}}});
    const TCliCall lCall = lMachine.Run({"search", "--via-task", "--json"});
    QCOMPARE(lCall.ExitCode, 5);
    QCOMPARE(lCall.Json["errors"][0]["phase"].toString(), QStringLiteral("task"));
    QVERIFY(lMachine.LeftNothing());
  }
};

QTEST_GUILESS_MAIN(TestCliViaTask)
#include "test_cli_via_task.moc"
