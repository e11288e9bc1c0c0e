#include "machine_fixture.h"
#include "platform/platform_errors.h"
#include "sim/machine_error.h"
#include "sim/offline_catalogue.h"
#include "sim/simulated_programs.h"

#include <QJsonArray>
#include <QTest>

using sim::TOfflineCatalogue;

namespace {

const QByteArray FirstLine = "CORVALLE-OFFLINE-CATALOGUE 1\n";
const QString CumulativeUpdate = "5d1c3a0e-8f4b-4c52-9a51-1f0e6c2b7a01";
const QString RemovalTool = "a3f9c1d2-7b6e-4e8a-9c0d-2e1f3a4b5c03";

// A catalogue body holding one update described by aFields.
QByteArray WithUpdate(const QByteArray& aFields) {
  return R"({"created": "2026-11-12T09:30:00Z", "updates": [{)" + aFields + "}]}";
}

const QByteArray GoodUpdate =
    R"("id": "5d1c3a0e-8f4b-4c52-9a51-1f0e6c2b7a01", "revision": 2, "title": "KB5071546")";

void WriteFile(const QString& aPath, const QByteArray& aContent) {
  QFile lFile(aPath);
  QVERIFY(lFile.open(QIODevice::WriteOnly));
  lFile.write(aContent);
}

// The HRESULT reading the catalogue fails with; 0 when it reads.
quint32 ReadError(const QString& aPath) {
  try {
    TOfflineCatalogue::Read(aPath);
  } catch (const EOleSysError& lError) {
    return quint32(lError.ErrorCode());
  }
  return 0;
}

} // namespace

class TestOfflineCatalogue : public QObject {
  Q_OBJECT

private slots:
  void WrittenCatalogueReadsBack() {
    TMachineFixture lFixture;
    QTemporaryDir lFolder;
    const QString lPath = lFolder.filePath("wsusscn2.cab");
    TOfflineCatalogue::Write(lFixture.Machine(), lPath);
    QCOMPARE(TOfflineCatalogue::Read(lPath), QSet<QString>{RemovalTool});

    TMachineFixture lEmpty({{"updates", QJsonArray()}});
    TOfflineCatalogue::Write(lEmpty.Machine(), lPath);
    QCOMPARE(TOfflineCatalogue::Read(lPath), QSet<QString>());
  }

  void WriteFailureNamesTheFile() {
    TMachineFixture lFixture;
    QTemporaryDir lFolder;
    const QString lPath = lFolder.filePath("no such folder/wsusscn2.cab");
    try {
      TOfflineCatalogue::Write(lFixture.Machine(), lPath);
      QFAIL("the catalogue was written into a missing folder");
    } catch (const sim::EMachineError& lError) {
      QVERIFY2(lError.Message().startsWith(lPath + ": can't be written"),
               qPrintable(lError.Message()));
    }
  }

  void MissingOrUnreadableFilesAreRefused() {
    QTemporaryDir lFolder;
    QCOMPARE(ReadError(lFolder.filePath("wsusscn2.cab")), 0x80070002u);
    QCOMPARE(ReadError(lFolder.path()), 0x80070005u);
  }

  void FilesAreCheckedWhole_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<quint32>("hresult");
    const quint32 lInvalid = 0x80247001u;
    QTest::newRow("good") << FirstLine + WithUpdate(GoodUpdate) << 0u;
    QTest::newRow("CR LF after the first line")
        << "CORVALLE-OFFLINE-CATALOGUE 1\r\n" + WithUpdate(GoodUpdate) << 0u;
    QTest::newRow("upper-case id")
        << FirstLine +
               WithUpdate(
                   R"("id": "5D1C3A0E-8F4B-4C52-9A51-1F0E6C2B7A01", "revision": 1, "title": "t")")
        << 0u;
    QTest::newRow("empty file") << QByteArray() << lInvalid;
    QTest::newRow("first line only") << FirstLine.trimmed() << lInvalid;
    QTest::newRow("another marker")
        << "CORVALLE-SIMULATED-EXECUTABLE\n" + WithUpdate(GoodUpdate) << lInvalid;
    QTest::newRow("version 2") << "CORVALLE-OFFLINE-CATALOGUE 2\n" + WithUpdate(GoodUpdate)
                               << lInvalid;
    QTest::newRow("broken JSON") << FirstLine + WithUpdate(GoodUpdate).chopped(1) << lInvalid;
    QTest::newRow("more after the object") << FirstLine + WithUpdate(GoodUpdate) + "{}" << lInvalid;
    QTest::newRow("a list, not an object") << FirstLine + "[]" << lInvalid;
    QTest::newRow("no created") << FirstLine + R"({"updates": []})" << lInvalid;
    QTest::newRow("local time") << FirstLine +
                                       R"({"created": "2026-11-12T09:30:00", "updates": []})"
                                << lInvalid;
    QTest::newRow("updates not a list")
        << FirstLine + R"({"created": "2026-11-12T09:30:00Z", "updates": {}})" << lInvalid;
    QTest::newRow("no revision")
        << FirstLine + WithUpdate(R"("id": "5d1c3a0e-8f4b-4c52-9a51-1f0e6c2b7a01", "title": "t")")
        << lInvalid;
    QTest::newRow("revision as text")
        << FirstLine +
               WithUpdate(
                   R"("id": "5d1c3a0e-8f4b-4c52-9a51-1f0e6c2b7a01", "revision": "1", "title": "t")")
        << lInvalid;
    QTest::newRow("revision 0")
        << FirstLine +
               WithUpdate(
                   R"("id": "5d1c3a0e-8f4b-4c52-9a51-1f0e6c2b7a01", "revision": 0, "title": "t")")
        << lInvalid;
    QTest::newRow("empty title")
        << FirstLine +
               WithUpdate(
                   R"("id": "5d1c3a0e-8f4b-4c52-9a51-1f0e6c2b7a01", "revision": 1, "title": "")")
        << lInvalid;
    QTest::newRow("GUID one digit short")
        << FirstLine +
               WithUpdate(
                   R"("id": "5d1c3a0e-8f4b-4c52-9a51-1f0e6c2b7a0", "revision": 1, "title": "t")")
        << lInvalid;
    QTest::newRow("unknown field")
        << FirstLine + WithUpdate(GoodUpdate + R"(, "kb": "5071546")") << lInvalid;
  }

  void FilesAreCheckedWhole() {
    QFETCH(QByteArray, content);
    QFETCH(quint32, hresult);
    QTemporaryDir lFolder;
    const QString lPath = lFolder.filePath("wsusscn2.cab");
    WriteFile(lPath, content);
    QCOMPARE(ReadError(lPath), hresult);
    if (hresult == 0)
      QCOMPARE(TOfflineCatalogue::Read(lPath), QSet<QString>{CumulativeUpdate});
  }

  void AgentInstallerRaisesTheAgent_data() {
    QTest::addColumn<QJsonObject>("agent");
    QTest::addColumn<quint32>("installerExitCode");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<quint32>("exitCode");
    QTest::addColumn<QJsonObject>("after");
    const QJsonObject lAgent76{{"wuapiVersion", "7.6.7600.320"},
                               {"productVersion", "7.6.7600.320"},
                               {"apiMajorVersion", 7},
                               {"apiMinorVersion", 6},
                               {"rebootRequired", false}};
    const QJsonObject lAgent74{{"wuapiVersion", "7.4.7600.226"},
                               {"productVersion", "7.4.7600.226"},
                               {"apiMajorVersion", 7},
                               {"apiMinorVersion", 4},
                               {"rebootRequired", false}};
    const QJsonObject lAgent10{{"wuapiVersion", "10.0.19041.3636"},
                               {"productVersion", "10.0.19041.3636"},
                               {"apiMajorVersion", 8},
                               {"apiMinorVersion", 0},
                               {"rebootRequired", false}};
    QTest::newRow("older agent") << lAgent74 << 0u << "/quiet /norestart" << 0u << lAgent76;
    QTest::newRow("restart needed") << lAgent74 << 3010u << "/QUIET /norestart" << 3010u
                                    << TMachineFixture::Merge(lAgent76, {{"rebootRequired", true}});
    QTest::newRow("no agent at all") << QJsonObject{{"wuapiVersion", QJsonValue::Null},
                                                    {"apiMajorVersion", 0},
                                                    {"apiMinorVersion", 0}}
                                     << 0u << "/quiet /norestart" << 0u << lAgent76;
    QTest::newRow("numbers, not text")
        << TMachineFixture::Merge(lAgent76, {{"wuapiVersion", "7.6.7600.99"}}) << 0u
        << "/quiet /norestart" << 0u << lAgent76;
    QTest::newRow("newer agent stays")
        << lAgent10 << 3010u << "/quiet /norestart" << 3010u
        << TMachineFixture::Merge(lAgent10, {{"rebootRequired", true}});
    QTest::newRow("failed installation")
        << lAgent74 << 1603u << "/quiet /norestart" << 1603u << lAgent74;
    QTest::newRow("unknown switch") << lAgent74 << 0u << "/quiet /force" << 87u << lAgent74;
  }

  void AgentInstallerRaisesTheAgent() {
    QFETCH(QJsonObject, agent);
    QFETCH(quint32, installerExitCode);
    QFETCH(QString, arguments);
    QFETCH(quint32, exitCode);
    QFETCH(QJsonObject, after);
    TMachineFixture lFixture({{"agent", agent}});
    QTemporaryDir lFolder;
    const QString lInstaller = lFolder.filePath("redist/WindowsUpdateAgent 7.6-x64.exe");
    QDir().mkpath(QFileInfo(lInstaller).path());
    sim::TSimulatedPrograms::Write(lInstaller,
                                   sim::TSimulatedPrograms::AgentInstaller(installerExitCode));
    quint32 lExitCode = 0;
    QCOMPARE(Platform().RunProcess("\"" + lInstaller + "\" " + arguments, lExitCode),
             ERROR_SUCCESS);
    QCOMPARE(lExitCode, exitCode);
    for (auto lIt = after.begin(); lIt != after.end(); ++lIt)
      QVERIFY2(lFixture.Machine().FactField("agent", lIt.key()) == lIt.value(),
               qPrintable(lIt.key()));
  }
};

QTEST_GUILESS_MAIN(TestOfflineCatalogue)
#include "test_offline_catalogue.moc"
