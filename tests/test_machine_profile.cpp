#include "machine_fixture.h"
#include "sim/machine_error.h"
#include "sim/machine_profile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using sim::TMachineProfile;

namespace {

QJsonObject Update(const QJsonObject& aChanges = {}) {
  return TMachineFixture::Merge(QJsonObject{{"id", "5d1c3a0e-8f4b-4c52-9a51-1f0e6c2b7a01"},
                                            {"title", "An update"},
                                            {"lastDeploymentChangeTime", "2026-11-11T18:00:00Z"}},
                                aChanges);
}

QJsonObject Profile(const QJsonObject& aChanges) {
  return TMachineFixture::Merge(QJsonObject{{"formatVersion", 1}}, aChanges);
}

QJsonObject RegistryKey(const QString& aKey, const QJsonArray& aValues) {
  return QJsonObject{{"key", aKey}, {"values", aValues}};
}

QJsonObject Value(const QString& aName, const QString& aType, const QJsonValue& aData) {
  return QJsonObject{{"name", aName}, {"type", aType}, {"data", aData}};
}

} // namespace

class TestMachineProfile : public QObject {
  Q_OBJECT

private slots:
  void BrokenProfilesNameTheFileAndField_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    const auto lJson = [](const QJsonObject& aProfile) { return QJsonDocument(aProfile).toJson(); };
    QTest::newRow("not JSON") << QByteArray("{ \"formatVersion\": 1,") << "is not JSON";
    QTest::newRow("not an object") << QByteArray("[1, 2]") << "expected a JSON object at the top";
    QTest::newRow("no format version") << lJson({}) << "formatVersion: is required";
    QTest::newRow("newer format") << lJson({{"formatVersion", 2}})
                                  << "formatVersion: expected one of 1, got 2";
    QTest::newRow("wrong type") << lJson(Profile({{"os", QJsonObject{{"build", "abc"}}}}))
                                << "os.build: expected a whole number from 0 to 65535, got \"abc\"";
    QTest::newRow("out of range") << lJson(Profile({{"os", QJsonObject{{"major", 300}}}}))
                                  << "os.major: expected a whole number from 0 to 255, got 300";
    QTest::newRow("fraction")
        << lJson(Profile({{"timing", QJsonObject{{"downloadBytesPerSecond", 1.5}}}}))
        << "timing.downloadBytesPerSecond: expected a whole number from 1 up, got 1.5";
    QTest::newRow("unknown field") << lJson(Profile({{"os", QJsonObject{{"colour", "blue"}}}}))
                                   << "os.colour: is not a field of this format";
    QTest::newRow("unknown choice")
        << lJson(Profile({{"os", QJsonObject{{"architecture", "ARM"}}}}))
        << "os.architecture: expected one of \"AMD64\", \"x86\", got \"ARM\"";
    QTest::newRow("64-bit process on x86")
        << lJson(Profile({{"os", QJsonObject{{"architecture", "x86"}, {"processBits", 64}}}}))
        << "os.processBits: a 64-bit process can't run on an x86 machine";
    QTest::newRow("no time") << lJson(Profile({{"timing", QJsonObject{{"timeScale", 0}}}}))
                             << "timing.timeScale: must be above 0";
    QTest::newRow("null where no null is allowed")
        << lJson(Profile({{"name", QJsonValue::Null}})) << "name: expected a text, got null";
    QTest::newRow("bad GUID") << lJson(Profile({{"updates", QJsonArray{Update({{"id", "xyz"}})}}}))
                              << "updates[0].id: expected a GUID";
    QTest::newRow("missing title")
        << lJson(Profile({{"updates", QJsonArray{QJsonObject{
                                          {"id", "5d1c3a0e-8f4b-4c52-9a51-1f0e6c2b7a01"},
                                          {"lastDeploymentChangeTime", "2026-11-11T18:00:00Z"}}}}}))
        << "updates[0].title: is required";
    QTest::newRow("local time") << lJson(Profile({{"updates",
                                                   QJsonArray{Update({{"lastDeploymentChangeTime",
                                                                       "2026-11-11T18:00:00"}})}}}))
                                << "updates[0].lastDeploymentChangeTime: expected a time";
    QTest::newRow("sizes") << lJson(Profile(
                                  {{"updates", QJsonArray{Update({{"minDownloadSize", 20},
                                                                  {"maxDownloadSize", 10}})}}}))
                           << "updates[0].minDownloadSize: is larger than maxDownloadSize";
    QTest::newRow("KB prefix")
        << lJson(Profile(
               {{"updates", QJsonArray{Update({{"kbArticleIds", QJsonArray{"KB5071546"}}})}}}))
        << "updates[0].kbArticleIds[0]: expected the number alone, got \"KB5071546\"";
    QTest::newRow("driver entries on software")
        << lJson(Profile(
               {{"updates", QJsonArray{Update(
                                {{"driverEntries", QJsonArray{QJsonObject{
                                                       {"verDate", "2026-01-01T00:00:00Z"}}}}})}}}))
        << "updates[0].driverEntries: only driver updates have driver entries";
    QTest::newRow("bad HRESULT")
        << lJson(Profile(
               {{"updates", QJsonArray{Update(
                                {{"outcome", QJsonObject{{"installHResult", "0x123456789"}}}})}}}))
        << "updates[0].outcome.installHResult: expected an HRESULT";
    QTest::newRow("same update twice")
        << lJson(Profile({{"updates", QJsonArray{Update(), Update()}}}))
        << "updates[1].id: \"5d1c3a0e-8f4b-4c52-9a51-1f0e6c2b7a01\" is already used";
    QTest::newRow("DWORD as text")
        << lJson(Profile({{"registry", QJsonArray{RegistryKey("SOFTWARE\\A",
                                                              {Value("N", "REG_DWORD", "one")})}}}))
        << "registry[0].values[0].data: expected a whole number from 0 to 4294967295 for "
           "REG_DWORD, got \"one\"";
    QTest::newRow("empty key part")
        << lJson(Profile({{"registry", QJsonArray{RegistryKey("SOFTWARE\\\\A", {})}}}))
        << "registry[0].key: expected a key path";
    QTest::newRow("value named twice")
        << lJson(Profile({{"registry", QJsonArray{RegistryKey("SOFTWARE\\A",
                                                              {Value("Name", "REG_SZ", "x"),
                                                               Value("NAME", "REG_SZ", "y")})}}}))
        << "registry[0].values[1].name: names a value of this key a second time";
    QTest::newRow("key listed twice")
        << lJson(Profile({{"registry", QJsonArray{RegistryKey("SOFTWARE\\A", {}),
                                                  RegistryKey("software\\a", {})}}}))
        << "registry[1].key: \"software\\a\" is already used";
  }

  void BrokenProfilesNameTheFileAndField() {
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QTemporaryDir lFolder;
    const QString lPath = lFolder.filePath("profile.json");
    QFile lFile(lPath);
    QVERIFY(lFile.open(QIODevice::WriteOnly));
    lFile.write(text);
    lFile.close();
    try {
      TMachineProfile::Load(lPath);
      QFAIL("the profile was accepted");
    } catch (const sim::EMachineError& lError) {
      QVERIFY2(lError.Message().startsWith(lPath + ": "), qPrintable(lError.Message()));
      QVERIFY2(lError.Message().contains(message), qPrintable(lError.Message()));
    }
  }

  void NormalizingFillsDefaultsAndCanonicalForms() {
    const QJsonObject lProfile = TMachineProfile::Normalize(
        Profile({{"updates", QJsonArray{Update(
                                 {{"id", "5D1C3A0E-8F4B-4C52-9A51-1F0E6C2B7A01"},
                                  {"lastDeploymentChangeTime", "2026-11-11T20:00:00+02:00"},
                                  {"outcome", QJsonObject{{"installHResult", -2147023293}}}})}}}),
        "test");
    QCOMPARE(lProfile.value("os").toObject().value("build").toInt(), 19045);
    QCOMPARE(lProfile.value("agent").toObject().value("wuapiVersion").toString(),
             "10.0.19041.3636");
    const QJsonObject lUpdate = lProfile.value("updates").toArray().at(0).toObject();
    QCOMPARE(lUpdate.value("id").toString(), "5d1c3a0e-8f4b-4c52-9a51-1f0e6c2b7a01");
    QCOMPARE(lUpdate.value("lastDeploymentChangeTime").toString(), "2026-11-11T18:00:00Z");
    QCOMPARE(lUpdate.value("outcome").toObject().value("installHResult").toString(), "0x80070643");
    QCOMPARE(lUpdate.value("services").toArray(),
             QJsonArray{"9482f4b4-e343-43b6-b170-9a65bc822c77"});
    QCOMPARE(lUpdate.value("installationBehavior").toObject().value("impact").toString(), "normal");
    // Normalizing is stable: a normalized profile normalizes to itself.
    QCOMPARE(TMachineProfile::Normalize(lProfile, "again"), lProfile);
  }

  void MachineStateReadsBackAsItsProfile() {
    for (const QString& lName : {QStringLiteral("small.json"), QStringLiteral("demo")}) {
      const QJsonObject lProfile =
          lName == "demo" ? TMachineProfile::Demo()
                          : TMachineProfile::Normalize(TMachineFixture::ReadData(lName), lName);
      QTemporaryDir lFolder;
      const QJsonObject lState = sim::TMachine::Create(lFolder.filePath("m"), lProfile)->State();
      QVERIFY2(lState == lProfile, qPrintable(lName));
    }
  }

  // The ready profiles that the README offers to try all make machines.
  void ShippedProfilesMakeMachines() {
    const QDir lShipped(QStringLiteral(CORVALLE_SOURCE_DIR "/resources/machines"));
    const QStringList lNames = lShipped.entryList({"*.json"}, QDir::Files);
    QVERIFY(lNames.contains("old-agent.json") && lNames.contains("no-wusa.json"));
    for (const QString& lName : lNames) {
      QTemporaryDir lFolder;
      QVERIFY2(sim::TMachine::Create(lFolder.filePath("m"),
                                     TMachineProfile::Load(lShipped.filePath(lName))),
               qPrintable(lName));
    }
  }

  void DemoMachineIsBelievable() {
    const QJsonObject lDemo = TMachineProfile::Demo();
    QCOMPARE(lDemo.value("os").toObject().value("build").toInt(), 19045);
    QCOMPARE(lDemo.value("os").toObject().value("architecture").toString(), "AMD64");
    int lAvailable = 0, lInstalled = 0, lHidden = 0;
    QSet<QString> lCategories, lSpecial;
    for (const QJsonValue& lValue : lDemo.value("updates").toArray()) {
      const QJsonObject lUpdate = lValue.toObject();
      const bool lIsInstalled = lUpdate.value("installed").toBool();
      const bool lIsHidden = lUpdate.value("hidden").toBool();
      lInstalled += lIsInstalled;
      lHidden += lIsHidden;
      lAvailable += !lIsInstalled && !lIsHidden;
      lCategories.insert(
          lUpdate.value("categories").toArray().at(0).toObject().value("name").toString());
      const QJsonObject lOutcome = lUpdate.value("outcome").toObject();
      if (lUpdate.value("installationBehavior").toObject().value("impact") ==
          "requiresExclusiveHandling")
        lSpecial.insert("exclusive");
      if (!lUpdate.value("eulaAccepted").toBool())
        lSpecial.insert("licence");
      if (lOutcome.value("needsAnotherDownloadOnce").toBool())
        lSpecial.insert("another download");
      if (lOutcome.value("installRebootRequired").toBool())
        lSpecial.insert("restart");
      if (lUpdate.value("driverEntries").toArray().size() == 2)
        lSpecial.insert("two driver entries");
    }
    QVERIFY(lAvailable >= 30);
    QVERIFY(lInstalled >= 40);
    QVERIFY(lHidden >= 3);
    QVERIFY(lCategories.size() >= 6);
    QCOMPARE(lSpecial.size(), 5);

    const QJsonArray lHistory = lDemo.value("history").toArray();
    QVERIFY(lHistory.size() >= 150);
    const QDateTime lFirst =
        QDateTime::fromString(lHistory.first().toObject().value("date").toString(), Qt::ISODate);
    const QDateTime lLast =
        QDateTime::fromString(lHistory.last().toObject().value("date").toString(), Qt::ISODate);
    QVERIFY(lFirst.addMonths(18) <= lLast);
    int lFailures = 0, lRemovals = 0, lWithoutId = 0;
    for (const QJsonValue& lValue : lHistory) {
      const QJsonObject lEntry = lValue.toObject();
      lFailures += lEntry.value("resultCode").toInt() == 4;
      lRemovals += lEntry.value("operation").toString() == "uninstallation";
      lWithoutId += lEntry.value("updateId").toString() == "00000000-0000-0000-0000-000000000000";
    }
    QVERIFY(lFailures > 0 && lRemovals > 0 && lWithoutId > 0);
  }

  void DocumentationNamesEveryField() {
    QFile lFile(QStringLiteral(CORVALLE_SOURCE_DIR "/docs/machine-profile.md"));
    QVERIFY(lFile.open(QIODevice::ReadOnly));
    const QString lText = QString::fromUtf8(lFile.readAll());
    for (const QString& lPath : sim::FieldPaths(TMachineProfile::Rule())) {
      // Both behaviours share one table, written for the installation behaviour.
      const QString lDocumented =
          QString(lPath).replace("uninstallationBehavior.", "installationBehavior.");
      QVERIFY2(lText.contains('`' + lDocumented + '`'), qPrintable(lPath));
    }
  }
};

QTEST_GUILESS_MAIN(TestMachineProfile)
#include "test_machine_profile.moc"
