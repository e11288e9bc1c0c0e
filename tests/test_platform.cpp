#include "machine_fixture.h"
#include "platform/platform_errors.h"
#include "platform/sim/command_line.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

namespace {

QString Quoted(const QString& aPath) {
  return '"' + aPath + '"';
}

void WriteScript(const QString& aPath, const QByteArray& aBody) {
  QFile lFile(aPath);
  QVERIFY(lFile.open(QIODevice::WriteOnly));
  lFile.write("#!/bin/sh\n" + aBody + "\n");
  lFile.close();
  lFile.setPermissions(lFile.permissions() | QFile::ExeOwner);
}

QJsonObject UpdateState(sim::TMachine& aMachine, const QString& aId) {
  for (const QJsonValue& lUpdate : aMachine.State().value("updates").toArray())
    if (lUpdate.toObject().value("id") == aId)
      return lUpdate.toObject();
  return {};
}

const QString CumulativeUpdate = "5d1c3a0e-8f4b-4c52-9a51-1f0e6c2b7a01";

} // namespace

class TestPlatform : public QObject {
  Q_OBJECT

private slots:
  void CommandLinesSplitLikeWindows_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("plain") << "wusa.exe /uninstall /kb:123"
                           << "wusa.exe" << QStringList{"/uninstall", "/kb:123"};
    QTest::newRow("quoted program") << "\"C:\\Program Files\\a.exe\" /quiet"
                                    << "C:\\Program Files\\a.exe" << QStringList{"/quiet"};
    QTest::newRow("unquoted blank, no such file")
        << "C:\\Program Files\\a.exe x"
        << "C:\\Program" << QStringList{"Files\\a.exe", "x"};
    QTest::newRow("quoted argument") << "p \"a b\" c"
                                     << "p" << QStringList{"a b", "c"};
    QTest::newRow("escaped quote") << "p a\\\"b"
                                   << "p" << QStringList{"a\"b"};
    QTest::newRow("backslashes before quote") << "p \"a\\\\\" b"
                                              << "p" << QStringList{"a\\", "b"};
    QTest::newRow("backslashes alone") << "p a\\\\b"
                                       << "p" << QStringList{"a\\\\b"};
    QTest::newRow("empty quoted argument") << "p \"\" x"
                                           << "p" << QStringList{"", "x"};
  }

  void CommandLinesSplitLikeWindows() {
    QFETCH(QString, line);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const TCommandLine lCommand = ParseCommandLine(line, [](const QString&) { return false; });
    QCOMPARE(lCommand.Program, program);
    QCOMPARE(lCommand.Arguments, arguments);
  }

  void UnquotedPathWithBlanksFindsTheFile() {
    const TCommandLine lCommand =
        ParseCommandLine("/opt/my tools/run me.sh --now",
                         [](const QString& aPath) { return aPath == "/opt/my tools/run me.sh"; });
    QCOMPARE(lCommand.Program, "/opt/my tools/run me.sh");
    QCOMPARE(lCommand.ArgumentText, "--now");
  }

  void RealProcessesRunThroughTheShell() {
    TMachineFixture lFixture;
    QTemporaryDir lFolder;
    const QString lScript = lFolder.filePath("dir with blanks/exit with");
    QDir().mkpath(QFileInfo(lScript).path());
    WriteScript(lScript, "exit $1");
    quint32 lExitCode = 0;
    QCOMPARE(Platform().RunProcess(Quoted(lScript) + " 7", lExitCode), ERROR_SUCCESS);
    QCOMPARE(lExitCode, 7u);
    QCOMPARE(Platform().RunProcess(lScript + " 9", lExitCode),
             ERROR_SUCCESS); // unquoted, as Windows finds it
    QCOMPARE(lExitCode, 9u);
    QCOMPARE(Platform().RunProcess("false", lExitCode), ERROR_SUCCESS);
    QCOMPARE(lExitCode, 1u);

    const QString lMarker = lFolder.filePath("started");
    QCOMPARE(Platform().StartProcess("touch " + Quoted(lMarker)), ERROR_SUCCESS);
    QTRY_VERIFY(QFileInfo::exists(lMarker));
  }

  void StartFailuresGiveWindowsErrors() {
    TMachineFixture lFixture;
    QTemporaryDir lFolder;
    const QString lPlain = lFolder.filePath("plain.txt");
    QFile lFile(lPlain);
    QVERIFY(lFile.open(QIODevice::WriteOnly));
    lFile.close();
    quint32 lExitCode = 12345;
    QCOMPARE(Platform().RunProcess(lFolder.filePath("missing.exe") + " /quiet", lExitCode),
             ERROR_FILE_NOT_FOUND);
    QCOMPARE(Platform().RunProcess("no-such-program-anywhere", lExitCode), ERROR_FILE_NOT_FOUND);
    QCOMPARE(Platform().RunProcess("", lExitCode), ERROR_FILE_NOT_FOUND);
    QCOMPARE(Platform().StartProcess(lFolder.filePath("missing.exe")), ERROR_FILE_NOT_FOUND);
    if (geteuid() != 0)
      QCOMPARE(Platform().RunProcess(lPlain, lExitCode), ERROR_ACCESS_DENIED);
    QCOMPARE(lExitCode, 12345u);
  }

  void WusaRemovesUpdatesByKb_data() {
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<quint32>("exitCode");
    QTest::addColumn<bool>("removed");
    QTest::newRow("restart needed") << "/uninstall /kb:5071546 /norestart" << 3010u << true;
    QTest::newRow("not removable") << "/uninstall /kb:5071210 /norestart" << 0x80242004u << false;
    QTest::newRow("not installed") << "/uninstall /kb:890830 /norestart" << 0x00240007u << false;
    QTest::newRow("empty KB") << "/uninstall /kb: /norestart" << 87u << false;
    QTest::newRow("unknown switch") << "/uninstall /kb:5071546 /loud" << 87u << false;
  }

  void WusaRemovesUpdatesByKb() {
    QFETCH(QString, arguments);
    QFETCH(quint32, exitCode);
    QFETCH(bool, removed);
    TMachineFixture lFixture;
    const int lHistory = lFixture.Machine().State().value("history").toArray().size();
    quint32 lExitCode = 0;
    const QString lWusa = QDir(Platform().SystemFolder()).filePath("wusa.exe");
    QCOMPARE(Platform().RunProcess(Quoted(lWusa) + ' ' + arguments, lExitCode), ERROR_SUCCESS);
    QCOMPARE(lExitCode, exitCode);
    QCOMPARE(UpdateState(lFixture.Machine(), CumulativeUpdate).value("installed").toBool(),
             !removed);
    const QJsonArray lEntries = lFixture.Machine().State().value("history").toArray();
    QCOMPARE(lEntries.size(), lHistory + (removed ? 1 : 0));
    if (removed) {
      QCOMPARE(lEntries.last().toObject().value("operation").toString(), "uninstallation");
      QCOMPARE(lEntries.last().toObject().value("clientApplicationId").toString(), "wusa");
      QCOMPARE(lFixture.Machine().FactField("agent", "rebootRequired").toBool(), true);
    }
  }

  // A datastore that fails answers as Windows does over a damaged store: the registry with
  // ERROR_REGISTRY_CORRUPT, the machine's programs with the update agent's datastore error.
  void DamagedDatastoreAnswersWithWindowsErrors() {
    {
      TMachineFixture lFixture({}, "small.json", TMachineFixture::DamageTable("registry_keys"));
      TRegistry& lRegistry = Platform().LocalMachine();
      std::unique_ptr<TRegistryKey> lKey;
      QCOMPARE(lRegistry.OpenKey("SOFTWARE", raRead, lKey), ERROR_REGISTRY_CORRUPT);
      QCOMPARE(lRegistry.CreateKey("SOFTWARE\\Test", lKey), ERROR_REGISTRY_CORRUPT);
      QCOMPARE(lRegistry.DeleteTree("SOFTWARE"), ERROR_REGISTRY_CORRUPT);
    }
    {
      TMachineFixture lFixture({}, "small.json", TMachineFixture::DamageTable("update_state"));
      const QString lWusa = QDir(Platform().SystemFolder()).filePath("wusa.exe");
      quint32 lExitCode = 0;
      QCOMPARE(Platform().RunProcess(Quoted(lWusa) + " /uninstall /kb:5071546 /quiet", lExitCode),
               ERROR_SUCCESS);
      QCOMPARE(lExitCode, 0x80248FFFu);
    }
  }

  void SystemFolderHoldsWusaOnlyWhenTheMachineHasIt() {
    for (const bool lPresent : {true, false}) {
      TMachineFixture lFixture({{"os", QJsonObject{{"wusaPresent", lPresent}}}});
      QCOMPARE(QFileInfo::exists(QDir(Platform().SystemFolder()).filePath("wusa.exe")), lPresent);
    }
  }

  void SystemFactsComeFromTheProfile_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<bool>("wow64");
    QTest::addColumn<TProcessorArchitecture>("architecture");
    QTest::addColumn<quint64>("wuapiVersion");
    QTest::newRow("64-bit program on x64")
        << QJsonObject() << false << paAMD64 << Q_UINT64_C(0x000A00004A610E34);
    QTest::newRow("32-bit program on x64") << QJsonObject{{"os", QJsonObject{{"processBits", 32}}}}
                                           << true << paAMD64 << Q_UINT64_C(0x000A00004A610E34);
    QTest::newRow("x86 with agent 7.6")
        << QJsonObject{{"os", QJsonObject{{"architecture", "x86"}, {"processBits", 32}}},
                       {"agent", QJsonObject{{"wuapiVersion", "7.6.7600.320"}}}}
        << false << paX86 << Q_UINT64_C(0x000700061DB00140);
  }

  void SystemFactsComeFromTheProfile() {
    QFETCH(QJsonObject, changes);
    QFETCH(bool, wow64);
    QFETCH(TProcessorArchitecture, architecture);
    QFETCH(quint64, wuapiVersion);
    TMachineFixture lFixture(changes);
    QCOMPARE(Platform().IsWow64Process(), std::optional<bool>(wow64));
    QCOMPARE(Platform().NativeArchitecture(), architecture);
    QCOMPARE(Platform().FileVersion("WUAPI.DLL"), std::optional<quint64>(wuapiVersion));
    QCOMPARE(Platform().FileVersion("other.dll"), std::optional<quint64>());
    QCOMPARE(Platform().OsVersion().Build, 19045u);
  }

  void MissingAgentLibraryHasNoVersion() {
    TMachineFixture lFixture({{"agent", QJsonObject{{"wuapiVersion", QJsonValue::Null}}}});
    QCOMPARE(Platform().FileVersion("wuapi.dll"), std::optional<quint64>());
  }

  void MessageTableKnowsTheCodesTheProgramShows() {
    TMachineFixture lFixture;
    for (const quint32 lCode :
         {0u,          2u,          5u,          87u,         1223u,       0x643u,      1618u,
          3010u,       0x80070002u, 0x80070005u, 0x80070422u, 0x80240022u, 0x80240032u, 0x8024200Du,
          0x80242004u, 0x8024402Cu, 0x80244022u, 2359303u,    1015u,       0x80248FFFu}) {
      const QString lText = Platform().SystemMessage(lCode);
      QVERIFY2(lText.size() > 10 && lText.endsWith(".\r\n"),
               qPrintable(QString::number(lCode, 16)));
    }
    QCOMPARE(Platform().SystemMessage(0x80070005), Platform().SystemMessage(5));
    QCOMPARE(Platform().SystemMessage(0x12345678), QString());
  }

  void RestartNeedsThePrivilegeAndClearsThePendingRestart() {
    TMachineFixture lFixture({{"agent", QJsonObject{{"rebootRequired", true}}}});
    QCOMPARE(Platform().RestartSystem(0x80020003), ERROR_PRIVILEGE_NOT_HELD);
    QCOMPARE(lFixture.RestartCount(), 0);
    QCOMPARE(lFixture.Machine().FactField("agent", "rebootRequired").toBool(), true);
    QCOMPARE(Platform().EnableShutdownPrivilege(), ERROR_SUCCESS);
    QCOMPARE(Platform().RestartSystem(0x80020003), ERROR_SUCCESS);
    QCOMPARE(lFixture.RestartCount(), 1);
    QCOMPARE(lFixture.Machine().FactField("agent", "rebootRequired").toBool(), false);
  }

  void WithoutAdministrativeRightsNoRestart() {
    TMachineFixture lFixture({{"os", QJsonObject{{"elevated", false}}}});
    QCOMPARE(Platform().EnableShutdownPrivilege(), ERROR_NOT_ALL_ASSIGNED);
    QCOMPARE(Platform().RestartSystem(0x80020003), ERROR_PRIVILEGE_NOT_HELD);
    QCOMPARE(lFixture.RestartCount(), 0);
  }
};

QTEST_MAIN(TestPlatform)
#include "test_platform.moc"
