#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Registry value types, numbered as Windows numbers them.
constexpr quint32 REG_SZ = 1;
constexpr quint32 REG_EXPAND_SZ = 2;
constexpr quint32 REG_BINARY = 3;
constexpr quint32 REG_DWORD = 4;
constexpr quint32 REG_MULTI_SZ = 7;
constexpr quint32 REG_QWORD = 11;

// A registry value's type and data bytes, laid out as Windows lays them out.
struct TRegistryValue {
  quint32 Type = REG_BINARY;
  QByteArray Data;

  static TRegistryValue Dword(quint32 aNumber);
  // The number of a REG_DWORD value; nothing for any other type or size.
  std::optional<quint32> AsDword() const;
};

enum TRegistryAccess { raRead, raAllAccess };

struct TRegistryKeyInfo {
  quint32 SubKeyCount = 0;
  quint32 ValueCount = 0;
};

// An open registry key, closed when destroyed. Every call answers with a Windows error code
// (ERROR_SUCCESS when it worked), as the registry functions do.
class TRegistryKey {
public:
  virtual ~TRegistryKey() = default;
  virtual quint32 QueryValue(const QString& aName, TRegistryValue& aValue) = 0;
  virtual quint32 SetValue(const QString& aName, const TRegistryValue& aValue) = 0;
  virtual quint32 DeleteValue(const QString& aName) = 0;
  // The names of all values, in the registry's enumeration order.
  virtual quint32 ValueNames(QStringList& aNames) = 0;
  virtual quint32 QueryInfo(TRegistryKeyInfo& aInfo) = 0;
};

// One hive of the registry. Paths are relative to the hive, parts joined by '\'; a leading or
// trailing '\' is ignored. Names are compared without regard to case.
class TRegistry {
public:
  virtual ~TRegistry() = default;
  virtual quint32 OpenKey(const QString& aPath, TRegistryAccess aAccess,
                          std::unique_ptr<TRegistryKey>& aKey) = 0;
  // Opens the key for full access, creating it and its missing parents.
  virtual quint32 CreateKey(const QString& aPath, std::unique_ptr<TRegistryKey>& aKey) = 0;
  // Deletes the key with all its subkeys and values.
  virtual quint32 DeleteTree(const QString& aPath) = 0;
};
