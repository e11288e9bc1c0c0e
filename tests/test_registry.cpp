#include "machine_fixture.h"
#include "platform/platform_errors.h"
#include "sim/registry_hive.h"

#include <QJsonArray>
#include <QTest>

namespace {

QStringList ValueNames(TRegistryKey& aKey) {
  QStringList lNames;
  aKey.ValueNames(lNames);
  return lNames;
}

} // namespace

class TestRegistry : public QObject {
  Q_OBJECT

private slots:
  void KeysAndValuesIgnoreCase() {
    TMachineFixture lFixture;
    TRegistry& lRegistry = lFixture.Platform().LocalMachine();
    std::unique_ptr<TRegistryKey> lKey;
    QCOMPARE(lRegistry.CreateKey("\\SOFTWARE\\Policies\\Test\\", lKey), ERROR_SUCCESS);
    QCOMPARE(lKey->SetValue("First", TRegistryValue::Dword(1)), ERROR_SUCCESS);
    QCOMPARE(lKey->SetValue("Second", TRegistryValue::Dword(2)), ERROR_SUCCESS);
    // The same value under another case keeps its name and its place.
    QCOMPARE(lKey->SetValue("FIRST", TRegistryValue::Dword(3)), ERROR_SUCCESS);
    QCOMPARE(ValueNames(*lKey), QStringList({"First", "Second"}));

    std::unique_ptr<TRegistryKey> lReader;
    QCOMPARE(lRegistry.OpenKey("software\\POLICIES\\test", raRead, lReader), ERROR_SUCCESS);
    TRegistryValue lValue;
    QCOMPARE(lReader->QueryValue("first", lValue), ERROR_SUCCESS);
    QCOMPARE(lValue.AsDword(), 3u);
    QCOMPARE(lReader->QueryValue("Third", lValue), ERROR_FILE_NOT_FOUND);
    // A read-only handle can't write.
    QCOMPARE(lReader->SetValue("Third", TRegistryValue::Dword(3)), ERROR_ACCESS_DENIED);
    QCOMPARE(lReader->DeleteValue("First"), ERROR_ACCESS_DENIED);

    TRegistryKeyInfo lInfo;
    std::unique_ptr<TRegistryKey> lPolicies;
    QCOMPARE(lRegistry.OpenKey("SOFTWARE\\Policies", raRead, lPolicies), ERROR_SUCCESS);
    QCOMPARE(lPolicies->QueryInfo(lInfo), ERROR_SUCCESS);
    QCOMPARE(lInfo.SubKeyCount, 1u);
    QCOMPARE(lInfo.ValueCount, 0u);

    QCOMPARE(lKey->DeleteValue("second"), ERROR_SUCCESS);
    QCOMPARE(lKey->DeleteValue("second"), ERROR_FILE_NOT_FOUND);
    QCOMPARE(ValueNames(*lKey), QStringList({"First"}));
  }

  void OpeningAndDeletingKeys() {
    TMachineFixture lFixture;
    TRegistry& lRegistry = lFixture.Platform().LocalMachine();
    std::unique_ptr<TRegistryKey> lKey;
    QCOMPARE(lRegistry.OpenKey("SOFTWARE\\Missing", raRead, lKey), ERROR_FILE_NOT_FOUND);
    QVERIFY(!lKey);
    QCOMPARE(lRegistry.OpenKey("SOFTWARE\\\\Missing", raRead, lKey), ERROR_INVALID_PARAMETER);

    QCOMPARE(lRegistry.CreateKey("SOFTWARE\\A\\AU\\Deep", lKey), ERROR_SUCCESS);
    std::unique_ptr<TRegistryKey> lSibling;
    QCOMPARE(lRegistry.CreateKey("SOFTWARE\\A\\AUX", lSibling), ERROR_SUCCESS);
    QCOMPARE(lRegistry.DeleteTree("software\\a\\au"), ERROR_SUCCESS);
    QCOMPARE(lRegistry.DeleteTree("SOFTWARE\\A\\AU"), ERROR_FILE_NOT_FOUND);
    // A key whose name merely starts with the deleted one's stays.
    QCOMPARE(lRegistry.OpenKey("SOFTWARE\\A\\AUX", raRead, lSibling), ERROR_SUCCESS);
    // A handle to a deleted key fails as Windows' does.
    TRegistryValue lValue;
    QCOMPARE(lKey->QueryValue("x", lValue), ERROR_KEY_DELETED);
    QCOMPARE(lKey->SetValue("x", TRegistryValue::Dword(1)), ERROR_KEY_DELETED);
  }

  void WithoutAdministrativeRightsOnlyReadingWorks() {
    TMachineFixture lFixture({{"os", QJsonObject{{"elevated", false}}}});
    TRegistry& lRegistry = lFixture.Platform().LocalMachine();
    std::unique_ptr<TRegistryKey> lKey;
    const QString lPath = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    QCOMPARE(lRegistry.OpenKey(lPath, raAllAccess, lKey), ERROR_ACCESS_DENIED);
    QCOMPARE(lRegistry.CreateKey("SOFTWARE\\New", lKey), ERROR_ACCESS_DENIED);
    QCOMPARE(lRegistry.DeleteTree(lPath), ERROR_ACCESS_DENIED);
    QCOMPARE(lRegistry.OpenKey(lPath, raRead, lKey), ERROR_SUCCESS);
    TRegistryValue lValue;
    QCOMPARE(lKey->QueryValue("UBR", lValue), ERROR_SUCCESS);
    QCOMPARE(lValue.AsDword(), 6575u);
  }

  void ValueDataKeepsWindowsLayout_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("REG_SZ") << "REG_SZ" << QJsonValue("Hé") << QByteArray("H\0\xe9\0\0\0", 6);
    QTest::newRow("REG_EXPAND_SZ")
        << "REG_EXPAND_SZ" << QJsonValue("%A%") << QByteArray("%\0A\0%\0\0\0", 8);
    QTest::newRow("REG_DWORD") << "REG_DWORD" << QJsonValue(4294967295.0)
                               << QByteArray("\xff\xff\xff\xff", 4);
    QTest::newRow("REG_QWORD") << "REG_QWORD" << QJsonValue(258)
                               << QByteArray("\x02\x01\0\0\0\0\0\0", 8);
    QTest::newRow("REG_BINARY") << "REG_BINARY" << QJsonValue("00ff10")
                                << QByteArray("\0\xff\x10", 3);
    QTest::newRow("REG_MULTI_SZ") << "REG_MULTI_SZ" << QJsonValue(QJsonArray{"a", "b"})
                                  << QByteArray("a\0\0\0b\0\0\0\0\0", 10);
  }

  void ValueDataKeepsWindowsLayout() {
    QFETCH(QString, type);
    QFETCH(QJsonValue, data);
    QFETCH(QByteArray, bytes);
    const QJsonObject lJson{{"name", "V"}, {"type", type}, {"data", data}};
    const sim::THiveValue lValue = sim::TRegistryHive::ValueFromJson(lJson);
    QCOMPARE(lValue.Data, bytes);
    QCOMPARE(sim::TRegistryHive::ValueToJson(lValue), lJson);
  }

  void ForeignDataOfAKnownTypeShowsAsBytes() {
    const sim::THiveValue lOdd{"Odd", sim::rtDword, QByteArray("\x01\x02", 2)};
    const QJsonObject lJson = sim::TRegistryHive::ValueToJson(lOdd);
    QCOMPARE(lJson.value("type").toString(), "REG_BINARY");
    QCOMPARE(lJson.value("data").toString(), "0102");
  }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "test_registry.moc"
