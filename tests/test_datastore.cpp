#include "machine_fixture.h"
#include "sim/agent_store.h"
#include "sim/machine.h"
#include "sim/machine_error.h"
#include "sim/scheduled_tasks.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <QtEndian>
#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void SetUserVersion(const QString& aFilePath, int aVersion) {
  sqlite3* lDatabase = nullptr;
  QCOMPARE(sqlite3_open(aFilePath.toUtf8().constData(), &lDatabase), SQLITE_OK);
  const QByteArray lSql = "PRAGMA user_version = " + QByteArray::number(aVersion);
  QCOMPARE(sqlite3_exec(lDatabase, lSql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(lDatabase);
}

QString ErrorOf(const std::function<void()>& aAction) {
  try {
    aAction();
  } catch (const sim::EMachineError& lError) {
    return lError.Message();
  }
  return QString();
}

quint32 Counter(sim::TMachine& aMachine, const QString& aKey) {
  const std::optional<sim::THiveValue> lValue = aMachine.Registry().Value(aKey, "Counter");
  return lValue ? qFromLittleEndian<quint32>(lValue->Data.constData()) : 0;
}

// A process that dies at its commit number GDeathCommit (counted from 1), before the commit is
// written: every SQLite connection the process opens gets the hook.
int GDeathCommit = 0;

int CountCommit(void*) {
  static int sCommits = 0;
  if (++sCommits == GDeathCommit)
    raise(SIGKILL);
  return 0;
}

int HookCommits(sqlite3* aDatabase, const char**, const sqlite3_api_routines*) {
  sqlite3_commit_hook(aDatabase, CountCommit, nullptr);
  return SQLITE_OK;
}

void DieAtCommit(int aCommit) {
  GDeathCommit = aCommit;
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(HookCommits));
}

} // namespace

class TestDatastore : public QObject {
  Q_OBJECT

private slots:
  void ChangesLastAcrossReopening() {
    TMachineFixture lFixture;
    lFixture.Machine().Registry().CreateKey("SOFTWARE\\Test");
    lFixture.Machine().SetFactField("agent", "rebootRequired", true);
    const auto lReopened = sim::TMachine::Open(lFixture.Folder());
    QVERIFY(lReopened->Registry().KeyExists("software\\test"));
    QCOMPARE(lReopened->FactField("agent", "rebootRequired").toBool(), true);
  }

  void NewerSchemaIsRefusedAndLeftAlone() {
    TMachineFixture lFixture;
    const QString lFile = lFixture.Folder() + "/machine.db";
    SetUserVersion(lFile, 99);
    const QString lError = ErrorOf([&] { sim::TMachine::Open(lFixture.Folder()); });
    QVERIFY2(lError.startsWith(lFile) && lError.contains("schema version 99"), qPrintable(lError));
    sqlite3* lDatabase = nullptr;
    sqlite3_open(lFile.toUtf8().constData(), &lDatabase);
    sqlite3_stmt* lQuery = nullptr;
    sqlite3_prepare_v2(lDatabase, "PRAGMA user_version", -1, &lQuery, nullptr);
    sqlite3_step(lQuery);
    QCOMPARE(sqlite3_column_int(lQuery, 0), 99);
    sqlite3_finalize(lQuery);
    sqlite3_close(lDatabase);
  }

  // A datastore of version 1, made before the installation claim, gets the claim's table when it
  // is opened, its content kept.
  void OlderSchemaIsBroughtUpToDate() {
    const QJsonObject lProfile = TMachineFixture::ReadData("small.json");
    TMachineFixture lFixture({}, "small.json", [](const QString& aFolder) {
      const QString lFile = aFolder + "/machine.db";
      sqlite3* lDatabase = nullptr;
      QCOMPARE(sqlite3_open(lFile.toUtf8().constData(), &lDatabase), SQLITE_OK);
      // Version 1 had neither the installation's claim nor the scheduled tasks.
      QCOMPARE(sqlite3_exec(lDatabase, "DROP TABLE installation_claim; DROP TABLE scheduled_tasks",
                            nullptr, nullptr, nullptr),
               SQLITE_OK);
      sqlite3_close(lDatabase);
      SetUserVersion(lFile, 1);
    });
    sim::TAgentStore lStore(sim::TMachine::Open(lFixture.Folder()));
    QVERIFY(lStore.ClaimInstallation("job"));
    QVERIFY(!lStore.ClaimInstallation("another job"));
    QCOMPARE(lStore.Catalogue().size(), lProfile.value("updates").toArray().size());
    const std::unique_ptr<sim::TMachine> lMachine = sim::TMachine::Open(lFixture.Folder());
    sim::TScheduledTasks lTasks(*lMachine);
    lTasks.Register({"task", "/bin/true", {}, "/"});
    QCOMPARE(lTasks.Names(), QStringList{"task"});
  }

  void BadFoldersAndFilesAreNamed() {
    QTemporaryDir lTemporary;
    QFile lPlain(lTemporary.filePath("plain"));
    QVERIFY(lPlain.open(QIODevice::WriteOnly));
    lPlain.close();
    const QString lUnderFile = lTemporary.filePath("plain/machine");
    QCOMPARE(ErrorOf([&] {
               sim::TMachine::Create(lUnderFile, TMachineFixture::ReadData("small.json"));
             }),
             lUnderFile + ": the machine folder can't be created");
    QVERIFY(!QFileInfo::exists(lUnderFile));

    const QString lEmpty = lTemporary.filePath("empty");
    QDir().mkpath(lEmpty);
    QVERIFY(ErrorOf([&] { sim::TMachine::Open(lEmpty); }).contains("holds no machine"));

    const QString lMachine = lTemporary.filePath("machine");
    sim::TMachine::Create(lMachine, TMachineFixture::ReadData("small.json")); // closed at once
    QFile lDatastore(lMachine + "/machine.db");
    QVERIFY(lDatastore.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lDatastore.write(QByteArray(4096, 'x'));
    lDatastore.close();
    const QString lError = ErrorOf([&] { sim::TMachine::Open(lMachine); });
    QVERIFY2(lError.startsWith(lDatastore.fileName() + ": "), qPrintable(lError));
  }

  void ReadOnlyFolderIsRefused() {
    if (geteuid() == 0)
      QSKIP("root may write anywhere");
    TMachineFixture lFixture;
    QFile::setPermissions(lFixture.Folder(), QFile::ReadOwner | QFile::ExeOwner);
    const QString lError = ErrorOf([&] { sim::TMachine::Open(lFixture.Folder()); });
    QFile::setPermissions(lFixture.Folder(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(lError, lFixture.Folder() + ": the machine folder is not writable");
  }

  void ResetPutsTheProfileBackUnlessItIsBroken() {
    TMachineFixture lFixture;
    sim::TMachine& lMachine = lFixture.Machine();
    const QJsonObject lStart = lMachine.State();
    lMachine.Registry().DeleteKeyTree("SOFTWARE");
    lMachine.SetFactField("os", "build", 10240);
    lMachine.Reset();
    QCOMPARE(lMachine.State(), lStart);

    lMachine.SetFactField("os", "build", 10240);
    const QJsonObject lChanged = lMachine.State();
    QFile lProfile(lFixture.Folder() + "/profile.json");
    QVERIFY(lProfile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lProfile.write("{\"formatVersion\": 1, \"os\": {\"build\": -1}}");
    lProfile.close();
    QVERIFY(ErrorOf([&] { lMachine.Reset(); }).contains("os.build"));
    QCOMPARE(lMachine.State(), lChanged);
  }

  // A change writes a counter into three keys; a process killed at any moment must leave all
  // three equal.
  void KilledChangeLeavesNoHalfWrittenState() {
    TMachineFixture lFixture;
    const QStringList lKeys{"SOFTWARE\\One", "SOFTWARE\\Two", "SOFTWARE\\Three"};
    quint32 lLast = 0;
    for (const int lDelayMs : {60, 150, 300}) {
      const pid_t lChild = fork();
      QVERIFY(lChild >= 0);
      if (lChild == 0) {
        auto lMachine = sim::TMachine::Open(lFixture.Folder());
        for (quint32 lCount = Counter(*lMachine, lKeys[0]) + 1;; ++lCount)
          lMachine->Store().Change([&] {
            for (const QString& lKey : lKeys) {
              lMachine->Registry().CreateKey(lKey);
              QByteArray lData(4, '\0');
              qToLittleEndian<quint32>(lCount, lData.data());
              lMachine->Registry().SetValue(lKey, sim::THiveValue{"Counter", sim::rtDword, lData});
            }
          });
      }
      QThread::msleep(lDelayMs);
      kill(lChild, SIGKILL);
      waitpid(lChild, nullptr, 0);

      auto lMachine = sim::TMachine::Open(lFixture.Folder());
      lLast = Counter(*lMachine, lKeys[0]);
      for (const QString& lKey : lKeys)
        QCOMPARE(Counter(*lMachine, lKey), lLast);
    }
    QVERIFY(lLast > 0);
  }

  // Making a machine killed at each of its commits in turn leaves no machine (it can be made
  // again) or the whole one, never a datastore with tables but no content.
  void CreateKilledAtAnyCommitLeavesNoHalfMadeMachine() {
    const QJsonObject lProfile = TMachineFixture::ReadData("small.json");
    QTemporaryDir lTemporary;
    const QJsonObject lWhole =
        sim::TMachine::Create(lTemporary.filePath("whole"), lProfile)->State();
    for (int lCommit = 1;; ++lCommit) {
      QVERIFY2(lCommit < 20, "making a machine ends");
      const QString lFolder = lTemporary.filePath(QString::number(lCommit));
      const pid_t lChild = fork();
      QVERIFY(lChild >= 0);
      if (lChild == 0) {
        DieAtCommit(lCommit);
        sim::TMachine::Create(lFolder, lProfile);
        _exit(0);
      }
      int lStatus = 0;
      waitpid(lChild, &lStatus, 0);
      const bool lKilled = WIFSIGNALED(lStatus) && WTERMSIG(lStatus) == SIGKILL;
      QVERIFY(lKilled || (WIFEXITED(lStatus) && WEXITSTATUS(lStatus) == 0));

      if (!QFileInfo::exists(lFolder + "/profile.json"))
        sim::TMachine::Create(lFolder, lProfile);
      QCOMPARE(sim::TMachine::Open(lFolder)->State(), lWhole);
      if (!lKilled)
        break;
    }
  }
};

QTEST_GUILESS_MAIN(TestDatastore)
#include "test_datastore.moc"
