#include "registry_hive.h"

#include "datastore.h"
#include "machine_error.h"

#include <QJsonObject>
#include <QtEndian>

namespace sim {

namespace {

QString PathKey(const QString& aPath) {
  return aPath.toUpper();
}

QString ParentPath(const QString& aPath) {
  const qsizetype lSlash = aPath.lastIndexOf(QLatin1Char('\\'));
  return lSlash < 0 ? QString() : aPath.left(lSlash);
}

QByteArray Utf16Z(const QString& aText) {
  QByteArray lBytes;
  for (const QChar lChar : aText) {
    char lPair[2];
    qToLittleEndian<quint16>(lChar.unicode(), lPair);
    lBytes.append(lPair, 2);
  }
  return lBytes.append(2, '\0');
}

QStringList SplitUtf16Z(const QByteArray& aBytes) {
  QStringList lStrings;
  QString lCurrent;
  for (qsizetype i = 0; i + 1 < aBytes.size(); i += 2) {
    const char16_t lUnit = qFromLittleEndian<quint16>(aBytes.constData() + i);
    if (lUnit == 0) {
      lStrings << lCurrent;
      lCurrent.clear();
    } else {
      lCurrent.append(QChar(lUnit));
    }
  }
  if (!lCurrent.isEmpty())
    lStrings << lCurrent;
  return lStrings;
}

const QList<QPair<QString, quint32>>& ValueTypeNames() {
  static const QList<QPair<QString, quint32>> lNames = {
      {"REG_SZ", rtString},     {"REG_EXPAND_SZ", rtExpandString},
      {"REG_BINARY", rtBinary}, {"REG_DWORD", rtDword},
      {"REG_QWORD", rtQword},   {"REG_MULTI_SZ", rtMultiString}};
  return lNames;
}

} // namespace

THiveValue TRegistryHive::ValueFromJson(const QJsonObject& aValue) {
  THiveValue lValue;
  lValue.Name = aValue.value("name").toString();
  for (const auto& [lName, lType] : ValueTypeNames())
    if (lName == aValue.value("type").toString())
      lValue.Type = lType;
  const QJsonValue lData = aValue.value("data");
  switch (lValue.Type) {
  case rtString:
  case rtExpandString:
    lValue.Data = Utf16Z(lData.toString());
    break;
  case rtDword:
    lValue.Data.resize(4);
    qToLittleEndian<quint32>(quint32(lData.toDouble()), lValue.Data.data());
    break;
  case rtQword:
    lValue.Data.resize(8);
    qToLittleEndian<quint64>(quint64(lData.toDouble()), lValue.Data.data());
    break;
  case rtMultiString:
    for (const QJsonValue& lLine : lData.toArray())
      lValue.Data += Utf16Z(lLine.toString());
    lValue.Data.append(2, '\0');
    break;
  default:
    lValue.Data = QByteArray::fromHex(lData.toString().toLatin1());
  }
  return lValue;
}

QJsonObject TRegistryHive::ValueToJson(const THiveValue& aValue) {
  QJsonObject lObject{{"name", aValue.Name}};
  QString lTypeName = QStringLiteral("REG_BINARY");
  for (const auto& [lName, lType] : ValueTypeNames())
    if (lType == aValue.Type)
      lTypeName = lName;
  const qsizetype lSize = aValue.Data.size();
  QJsonValue lData = QString::fromLatin1(aValue.Data.toHex());
  if ((aValue.Type == rtString || aValue.Type == rtExpandString) && lSize % 2 == 0)
    lData = SplitUtf16Z(aValue.Data).value(0);
  else if (aValue.Type == rtDword && lSize == 4)
    lData = double(qFromLittleEndian<quint32>(aValue.Data.constData()));
  else if (aValue.Type == rtQword && lSize == 8)
    lData = double(qFromLittleEndian<quint64>(aValue.Data.constData()));
  else if (aValue.Type == rtMultiString && lSize % 2 == 0)
    lData = QJsonArray::fromStringList(SplitUtf16Z(aValue.Data.chopped(qMin<qsizetype>(2, lSize))));
  else
    lTypeName = QStringLiteral("REG_BINARY"); // data that doesn't fit its type is shown as bytes
  lObject.insert("type", lTypeName);
  lObject.insert("data", lData);
  return lObject;
}

bool TRegistryHive::KeyExists(const QString& aPath) const {
  if (aPath.isEmpty())
    return true;
  bool lExists = false;
  FStore.Read([&] {
    lExists = FStore.Prepare("SELECT 1 FROM registry_keys WHERE path_key = ?1")
                  .Bind(1, PathKey(aPath))
                  .Step();
  });
  return lExists;
}

void TRegistryHive::CreateKey(const QString& aPath) {
  FStore.Change([&] {
    QStringList lChain; // root first, so keys enumerate in the order they were made
    for (QString lPath = aPath; !lPath.isEmpty(); lPath = ParentPath(lPath))
      lChain.prepend(lPath);
    for (const QString& lPath : lChain)
      FStore.Prepare("INSERT OR IGNORE INTO registry_keys(path_key, path) VALUES (?1, ?2)")
          .Bind(1, PathKey(lPath))
          .Bind(2, lPath)
          .Run();
  });
}

bool TRegistryHive::DeleteKeyTree(const QString& aPath) {
  if (aPath.isEmpty())
    return false; // the hive's root can't be deleted
  bool lExisted = false;
  FStore.Change([&] {
    lExisted = KeyExists(aPath);
    const QString lKey = PathKey(aPath);
    FStore
        .Prepare("DELETE FROM registry_keys WHERE path_key = ?1 "
                 "OR substr(path_key, 1, length(?1) + 1) = ?1 || '\\'")
        .Bind(1, lKey)
        .Run();
  });
  return lExisted;
}

QStringList TRegistryHive::SubKeyNames(const QString& aPath) const {
  QStringList lNames;
  FStore.Read([&] {
    const QString lPrefix = aPath.isEmpty() ? QString() : PathKey(aPath) + QLatin1Char('\\');
    TStatement lQuery =
        FStore.Prepare("SELECT path FROM registry_keys WHERE substr(path_key, 1, length(?1)) = ?1 "
                       "AND instr(substr(path_key, length(?1) + 1), '\\') = 0 AND path_key <> ?1 "
                       "ORDER BY path_key");
    lQuery.Bind(1, lPrefix);
    while (lQuery.Step())
      lNames << lQuery.Text(0).mid(lPrefix.size());
  });
  return lNames;
}

std::optional<THiveValue> TRegistryHive::Value(const QString& aKeyPath,
                                               const QString& aName) const {
  std::optional<THiveValue> lValue;
  FStore.Read([&] {
    TStatement lQuery = FStore.Prepare(
        "SELECT name, type, data FROM registry_values WHERE key_path_key = ?1 AND name_key = ?2");
    lQuery.Bind(1, PathKey(aKeyPath)).Bind(2, aName.toUpper());
    if (lQuery.Step())
      lValue = THiveValue{lQuery.Text(0), quint32(lQuery.Integer(1)), lQuery.Blob(2)};
  });
  return lValue;
}

void TRegistryHive::SetValue(const QString& aKeyPath, const THiveValue& aValue) {
  FStore.Change([&] {
    if (!KeyExists(aKeyPath))
      throw EMachineError(QStringLiteral("registry key %1 doesn't exist").arg(aKeyPath));
    if (aKeyPath.isEmpty())
      throw EMachineError(QStringLiteral("the hive's root holds no values"));
    FStore
        .Prepare("INSERT INTO registry_values(key_path_key, name_key, name, type, data) "
                 "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT(key_path_key, name_key) "
                 "DO UPDATE SET type = excluded.type, data = excluded.data")
        .Bind(1, PathKey(aKeyPath))
        .Bind(2, aValue.Name.toUpper())
        .Bind(3, aValue.Name)
        .Bind(4, qint64(aValue.Type))
        .Bind(5, aValue.Data)
        .Run();
  });
}

bool TRegistryHive::DeleteValue(const QString& aKeyPath, const QString& aName) {
  bool lExisted = false;
  FStore.Change([&] {
    lExisted = Value(aKeyPath, aName).has_value();
    FStore.Prepare("DELETE FROM registry_values WHERE key_path_key = ?1 AND name_key = ?2")
        .Bind(1, PathKey(aKeyPath))
        .Bind(2, aName.toUpper())
        .Run();
  });
  return lExisted;
}

QList<THiveValue> TRegistryHive::Values(const QString& aKeyPath) const {
  QList<THiveValue> lValues;
  FStore.Read([&] {
    TStatement lQuery = FStore.Prepare(
        "SELECT name, type, data FROM registry_values WHERE key_path_key = ?1 ORDER BY ordinal");
    lQuery.Bind(1, PathKey(aKeyPath));
    while (lQuery.Step())
      lValues << THiveValue{lQuery.Text(0), quint32(lQuery.Integer(1)), lQuery.Blob(2)};
  });
  return lValues;
}

QJsonArray TRegistryHive::ToJson() const {
  QJsonArray lKeys;
  FStore.Read([&] {
    // A key without values that has subkeys needs no entry: its subkeys' entries make it.
    TStatement lQuery = FStore.Prepare(
        "SELECT k.path FROM registry_keys k WHERE EXISTS (SELECT 1 FROM registry_values v "
        "WHERE v.key_path_key = k.path_key) OR NOT EXISTS (SELECT 1 FROM registry_keys c "
        "WHERE substr(c.path_key, 1, length(k.path_key) + 1) = k.path_key || '\\') ORDER BY "
        "k.rowid");
    while (lQuery.Step()) {
      QJsonArray lValues;
      for (const THiveValue& lValue : Values(lQuery.Text(0)))
        lValues.append(ValueToJson(lValue));
      lKeys.append(QJsonObject{{"key", lQuery.Text(0)}, {"values", lValues}});
    }
  });
  return lKeys;
}

void TRegistryHive::Load(const QJsonArray& aKeys) {
  FStore.Change([&] {
    FStore.Execute("DELETE FROM registry_keys");
    for (const QJsonValue& lKey : aKeys) {
      const QString lPath = lKey.toObject().value("key").toString();
      CreateKey(lPath);
      for (const QJsonValue& lValue : lKey.toObject().value("values").toArray())
        SetValue(lPath, ValueFromJson(lValue.toObject()));
    }
  });
}

} // namespace sim
