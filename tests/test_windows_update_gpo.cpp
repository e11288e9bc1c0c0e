/*
 * Checks the reading and writing of Windows Update policy against a simulated machine. Each case
 * describes registry keys as JSON with Key, starts a TMachineFixture over them, and calls
 * TWindowsUpdateGPO's static getters or setters, which take no machine and act on the one the live
 * fixture sets up. It then compares either the answer or the policy keys gathered by PolicyKeys.
 * Data-driven slots pair a _data function listing rows with a test function that QFETCHes each
 * row. Expected keys are written with Dwords, so they must match the values array the simulation
 * gives back, name order and case included.
 */
#include "machine_fixture.h"
#include "policy/windows_update_policy.h"
#include "sim/registry_hive.h"

#include <QJsonArray>
#include <QTest>

namespace {

using TValues = QList<QPair<QString, QJsonValue>>; // a JSON number is a REG_DWORD, text a REG_SZ

// Builds one key entry in the form of the registry JSON. A string becomes REG_SZ and any other
// JSON value, a bool included, becomes REG_DWORD, with values kept in the order given. For
// example, Key(Au, {{"NoAutoUpdate", 1}}) gives {"key": Au, "values": [{"name": "NoAutoUpdate",
// "type": "REG_DWORD", "data": 1}]}.
QJsonObject Key(const QString& aPath, const TValues& aValues) {
  QJsonArray lValues;
  for (const auto& [lName, lData] : aValues)
    lValues.append(QJsonObject{
        {"name", lName}, {"type", lData.isString() ? "REG_SZ" : "REG_DWORD"}, {"data", lData}});
  return QJsonObject{{"key", aPath}, {"values", lValues}};
}

// The machine's policy keys, as key path -> its values as JSON.
QJsonObject PolicyKeys(sim::TMachine& aMachine) {
  QJsonObject lKeys;
  for (const QJsonValue& lKey : aMachine.Registry().ToJson()) {
    const QString lPath = lKey.toObject().value("key").toString();
    // The prefix match ignores case and takes Wu, Au and any deeper key alike. Keys elsewhere in
    // the registry never affect a comparison.
    if (lPath.startsWith("SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate",
                         Qt::CaseInsensitive))
      lKeys.insert(lPath, lKey.toObject().value("values"));
  }
  return lKeys;
}

QJsonArray Dwords(const TValues& aValues) {
  // Key is reused with an empty path only to get its values array. A text value would still come
  // out as REG_SZ.
  return Key(QString(), aValues).value("values").toArray();
}

const QString Wu = "SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate";
// Au lies under Wu, so writing the automatic-updates choice can also leave or remove Wu.
const QString Au = Wu + "\\AU";

} // namespace

class TestWindowsUpdateGPO : public QObject {
  Q_OBJECT

private slots:
  // The rows show the reading rules. 1 wins whenever NoAutoUpdate is 1. AUOptions counts only when
  // NoAutoUpdate is 0, so NoAutoUpdate 2 with AUOptions 2 reads 0. Names match in any case, and a
  // REG_SZ value reads as absent.
  void ReadsTheAutomaticUpdatesChoice_data() {
    QTest::addColumn<QJsonArray>("registry");
    QTest::addColumn<int>("choice");
    QTest::newRow("no key") << QJsonArray() << 0;
    QTest::newRow("empty key") << QJsonArray{Key(Au, {})} << 0;
    QTest::newRow("disabled whatever the mode")
        << QJsonArray{Key(Au, {{"NoAutoUpdate", 1}, {"AUOptions", 3}})} << 1;
    QTest::newRow("NoAutoUpdate 2")
        << QJsonArray{Key(Au, {{"NoAutoUpdate", 2}, {"AUOptions", 2}})} << 0;
    QTest::newRow("enabled without mode") << QJsonArray{Key(Au, {{"NoAutoUpdate", 0}})} << 0;
    QTest::newRow("notification") << QJsonArray{Key(Au, {{"NoAutoUpdate", 0}, {"AUOptions", 2}})}
                                  << 2;
    QTest::newRow("download only")
        << QJsonArray{Key(Au, {{"noautoupdate", 0}, {"auoptions", 3}})} << 3;
    QTest::newRow("other mode") << QJsonArray{Key(Au, {{"NoAutoUpdate", 0}, {"AUOptions", 4}})}
                                << 4;
    QTest::newRow("text NoAutoUpdate reads as absent")
        << QJsonArray{Key(Au, {{"NoAutoUpdate", "1"}})} << 0;
    QTest::newRow("text AUOptions reads as absent")
        << QJsonArray{Key(Au, {{"NoAutoUpdate", 0}, {"AUOptions", "3"}})} << 0;
  }

  void ReadsTheAutomaticUpdatesChoice() {
    QFETCH(QJsonArray, registry);
    QFETCH(int, choice);
    // The "registry" entry of the profile change lists the keys the simulated machine starts with;
    // an empty array starts it without policy keys.
    TMachineFixture lFixture({{"registry", registry}});
    QCOMPARE(TWindowsUpdateGPO::GetAutomaticUpdates(), choice);
  }

  // The rows show the writing rules. 2 and 3 leave NoAutoUpdate 0 plus AUOptions and drop other AU
  // values. 1 leaves only NoAutoUpdate 1. An existing name keeps its case. 0 removes AU, and also
  // Wu unless Wu still holds values. 4 and 9 change nothing.
  void WritesTheAutomaticUpdatesChoice_data() {
    QTest::addColumn<QJsonArray>("registry");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QJsonObject>("expected");
    QTest::newRow("notification drops the rest")
        << QJsonArray{Key(Au, {{"NoAutoUpdate", 1}, {"AUOptions", 4}, {"ScheduledInstallDay", 3}})}
        << 2 << QJsonObject{{Au, Dwords({{"NoAutoUpdate", 0}, {"AUOptions", 2}})}};
    QTest::newRow("disabled after download only")
        << QJsonArray{Key(Au, {{"NoAutoUpdate", 0}, {"AUOptions", 3}})} << 1
        << QJsonObject{{Au, Dwords({{"NoAutoUpdate", 1}})}};
    QTest::newRow("a value named in another case is the same value")
        << QJsonArray{Key(Au, {{"noautoupdate", 0}, {"AUOPTIONS", 2}})} << 3
        << QJsonObject{{Au, Dwords({{"noautoupdate", 0}, {"AUOPTIONS", 3}})}};
    QTest::newRow("keys are made when missing")
        << QJsonArray() << 1 << QJsonObject{{Au, Dwords({{"NoAutoUpdate", 1}})}};
    QTest::newRow("not configured removes both keys")
        << QJsonArray{Key(Au, {{"NoAutoUpdate", 1}})} << 0 << QJsonObject();
    QTest::newRow("not configured keeps a key with values")
        << QJsonArray{Key(Wu, {{"ExcludeWUDriversInQualityUpdate", 1}}),
                      Key(Au, {{"NoAutoUpdate", 1}})}
        << 0 << QJsonObject{{Wu, Dwords({{"ExcludeWUDriversInQualityUpdate", 1}})}};
    QTest::newRow("other writes nothing")
        << QJsonArray{Key(Au, {{"NoAutoUpdate", 0}, {"AUOptions", 5}})} << 4
        << QJsonObject{{Au, Dwords({{"NoAutoUpdate", 0}, {"AUOptions", 5}})}};
    QTest::newRow("beyond the choices writes nothing") << QJsonArray() << 9 << QJsonObject();
  }

  void WritesTheAutomaticUpdatesChoice() {
    QFETCH(QJsonArray, registry);
    QFETCH(int, choice);
    QFETCH(QJsonObject, expected);
    TMachineFixture lFixture({{"registry", registry}});
    TWindowsUpdateGPO::SetAutomaticUpdates(choice);
    // The whole set of policy keys is compared, so a leftover value, an extra key or an empty key
    // left behind fails the row.
    QCOMPARE(PolicyKeys(lFixture.Machine()), expected);
  }

  // Absent or 0 means drivers are included. Any other DWORD, 7 as well as 1, excludes them, and a
  // REG_SZ value reads as absent.
  void ReadsTheDriverChoice_data() {
    QTest::addColumn<QJsonArray>("registry");
    QTest::addColumn<bool>("include");
    QTest::newRow("no key") << QJsonArray() << true;
    QTest::newRow("no value") << QJsonArray{Key(Wu, {})} << true;
    QTest::newRow("zero") << QJsonArray{Key(Wu, {{"ExcludeWUDriversInQualityUpdate", 0}})} << true;
    QTest::newRow("one") << QJsonArray{Key(Wu, {{"ExcludeWUDriversInQualityUpdate", 1}})} << false;
    QTest::newRow("any other number")
        << QJsonArray{Key(Wu, {{"excludewudriversinqualityupdate", 7}})} << false;
    QTest::newRow("text reads as absent")
        << QJsonArray{Key(Wu, {{"ExcludeWUDriversInQualityUpdate", "1"}})} << true;
  }

  void ReadsTheDriverChoice() {
    QFETCH(QJsonArray, registry);
    QFETCH(bool, include);
    TMachineFixture lFixture({{"registry", registry}});
    QCOMPARE(TWindowsUpdateGPO::GetIncludeDrivers(), include);
  }

  void TogglingDriversLeavesNoEmptyKey() {
    TMachineFixture lFixture;
    TWindowsUpdateGPO::SetIncludeDrivers(false);
    QCOMPARE(PolicyKeys(lFixture.Machine()),
             (QJsonObject{{Wu, Dwords({{"ExcludeWUDriversInQualityUpdate", 1}})}}));
    QCOMPARE(TWindowsUpdateGPO::GetIncludeDrivers(), false);
    TWindowsUpdateGPO::SetIncludeDrivers(true);
    QCOMPARE(PolicyKeys(lFixture.Machine()), QJsonObject());
    QVERIFY(!lFixture.Machine().Registry().KeyExists(Wu));
  }

  // Wu must survive including drivers when it still has the AU subkey or another value; only the
  // driver value goes.
  void TickingDriversKeepsAKeyThatHoldsMore_data() {
    QTest::addColumn<QJsonArray>("registry");
    QTest::newRow("AU subkey") << QJsonArray{Key(Wu, {{"ExcludeWUDriversInQualityUpdate", 1}}),
                                             Key(Au, {})};
    QTest::newRow("other value") << QJsonArray{
        Key(Wu, {{"ExcludeWUDriversInQualityUpdate", 1}, {"WUServer", "http://wsus"}})};
  }

  void TickingDriversKeepsAKeyThatHoldsMore() {
    QFETCH(QJsonArray, registry);
    TMachineFixture lFixture({{"registry", registry}});
    TWindowsUpdateGPO::SetIncludeDrivers(true);
    QVERIFY(lFixture.Machine().Registry().KeyExists(Wu));
    QVERIFY(!lFixture.Machine().Registry().Value(Wu, "ExcludeWUDriversInQualityUpdate"));
  }

  void WithoutAdministrativeRightsNothingChanges() {
    const QJsonArray lRegistry{Key(Wu, {{"ExcludeWUDriversInQualityUpdate", 1}}),
                               Key(Au, {{"NoAutoUpdate", 0}, {"AUOptions", 3}})};
    TMachineFixture lFixture({{"os", QJsonObject{{"elevated", false}}}, {"registry", lRegistry}});
    const QJsonObject lBefore = PolicyKeys(lFixture.Machine());
    // Every choice from 0 to 4 is tried, and each must leave the keys exactly as they were without
    // administrative rights.
    for (int lChoice = 0; lChoice <= 4; ++lChoice)
      TWindowsUpdateGPO::SetAutomaticUpdates(lChoice);
    TWindowsUpdateGPO::SetIncludeDrivers(true);
    TWindowsUpdateGPO::SetIncludeDrivers(false);
    QCOMPARE(PolicyKeys(lFixture.Machine()), lBefore);
    // Reading needs no rights: AUOptions 3 with NoAutoUpdate 0 still reads as 3.
    QCOMPARE(TWindowsUpdateGPO::GetAutomaticUpdates(), 3);
  }
};

QTEST_GUILESS_MAIN(TestWindowsUpdateGPO)
#include "test_windows_update_gpo.moc"
