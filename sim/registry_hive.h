#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace sim {

class TDatastore;

// Registry value types, with the numbers Windows gives them.
enum TRegistryType : quint32 {
  rtString = 1,
  rtExpandString = 2,
  rtBinary = 3,
  rtDword = 4,
  rtMultiString = 7,
  rtQword = 11
};

// A value as the registry keeps it: its name, its type and its data bytes in Windows' layout
// (little-endian numbers, UTF-16LE strings with their terminating zero).
struct THiveValue {
  QString Name;
  quint32 Type = rtBinary;
  QByteArray Data;
};

// The HKEY_LOCAL_MACHINE hive of the simulated machine, kept in the datastore. Paths are
// relative to the hive, parts joined by '\', and every name is compared without regard to case,
// as Windows does. Each call is one change of the datastore.
class TRegistryHive {
public:
  explicit TRegistryHive(TDatastore& aStore) : FStore(aStore) {}

  bool KeyExists(const QString& aPath) const;
  // Creates the key and any missing parent.
  void CreateKey(const QString& aPath);
  // Deletes the key with all its subkeys and values; false when it doesn't exist.
  bool DeleteKeyTree(const QString& aPath);
  QStringList SubKeyNames(const QString& aPath) const;

  std::optional<THiveValue> Value(const QString& aKeyPath, const QString& aName) const;
  // Writes a value of an existing key; a value whose name differs only in case is the same
  // value, and keeps its name and its place in the enumeration.
  void SetValue(const QString& aKeyPath, const THiveValue& aValue);
  // False when there is no such value.
  bool DeleteValue(const QString& aKeyPath, const QString& aName);
  // The values of a key in enumeration order (the order they were first written).
  QList<THiveValue> Values(const QString& aKeyPath) const;

  // The whole hive, in the profile's format, and back.
  QJsonArray ToJson() const;
  void Load(const QJsonArray& aKeys);

  // Conversions between the profile's JSON data and the registry's bytes.
  static THiveValue ValueFromJson(const QJsonObject& aValue);
  static QJsonObject ValueToJson(const THiveValue& aValue);

private:
  TDatastore& FStore;
};

} // namespace sim
