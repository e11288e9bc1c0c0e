#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace sim {

// A small declarative schema for JSON documents: it checks every field, fills in defaults and
// brings values to one canonical form (lower-case GUIDs, HRESULTs as 0x%08X, times in UTC), so
// the rest of the simulation reads a complete, well-formed document.
enum TFieldKind {
  fkText,
  fkWhole,
  fkNumber,
  fkFlag,
  fkGuid,
  fkHResult,
  fkTime,
  fkVersion,
  fkAny,
  fkObject,
  fkList
};

struct TObjectRule;

struct TFieldRule {
  QString Name;
  TFieldKind Kind = fkText;
  bool IsRequired = false;
  bool IsNullable = false;
  bool IsNotEmpty = false;
  QJsonValue DefaultValue;
  double Min = -std::numeric_limits<double>::infinity();
  double Max = std::numeric_limits<double>::infinity();
  QList<QJsonValue> Choices;
  std::shared_ptr<const TObjectRule> Object; // fkObject
  std::shared_ptr<const TFieldRule> Element; // fkList

  TFieldRule Required() const;
  TFieldRule Nullable() const;
  TFieldRule NotEmpty() const;
  TFieldRule Default(const QJsonValue& aValue) const;
  TFieldRule Range(double aMin, double aMax) const;
  TFieldRule OneOf(const QList<QJsonValue>& aChoices) const;
};

// Checks that look at several fields at once. It receives the object already normalized and the
// path of the object for its messages, and throws EMachineError to reject it.
using TObjectCheck = std::function<void(const QJsonObject& aObject, const QString& aPath)>;

struct TObjectRule {
  std::vector<TFieldRule> Fields;
  TObjectCheck Check;
};

TFieldRule Field(const QString& aName, TFieldKind aKind);
TFieldRule ObjectField(const QString& aName, std::shared_ptr<const TObjectRule> aRule);
TFieldRule ListField(const QString& aName, const TFieldRule& aElement);

// Validates aObject against aRule; returns the normalized object or throws EMachineError whose
// message starts with the field's path ("updates[3].title: ...").
QJsonObject NormalizeObject(const QJsonObject& aObject, const TObjectRule& aRule,
                            const QString& aPath = QString());

// Every field path the rule describes, as "updates[].title", for documentation checks.
QStringList FieldPaths(const TObjectRule& aRule, const QString& aPrefix = QString());

// A short rendering of a value for error messages.
QString DescribeJson(const QJsonValue& aValue);

// The canonical HRESULT text, "0x" and eight upper-case digits.
QString HResultText(quint32 aValue);

} // namespace sim
