#include "json_schema.h"

#include "machine_error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace sim {

TFieldRule TFieldRule::Required() const {
  TFieldRule lRule = *this;
  lRule.IsRequired = true;
  return lRule;
}

TFieldRule TFieldRule::Nullable() const {
  TFieldRule lRule = *this;
  lRule.IsNullable = true;
  return lRule;
}

TFieldRule TFieldRule::NotEmpty() const {
  TFieldRule lRule = *this;
  lRule.IsNotEmpty = true;
  return lRule;
}

TFieldRule TFieldRule::Default(const QJsonValue& aValue) const {
  TFieldRule lRule = *this;
  lRule.DefaultValue = aValue;
  return lRule;
}

TFieldRule TFieldRule::Range(double aMin, double aMax) const {
  TFieldRule lRule = *this;
  lRule.Min = aMin;
  lRule.Max = aMax;
  return lRule;
}

TFieldRule TFieldRule::OneOf(const QList<QJsonValue>& aChoices) const {
  TFieldRule lRule = *this;
  lRule.Choices = aChoices;
  return lRule;
}

TFieldRule Field(const QString& aName, TFieldKind aKind) {
  TFieldRule lRule;
  lRule.Name = aName;
  lRule.Kind = aKind;
  return lRule;
}

TFieldRule ObjectField(const QString& aName, std::shared_ptr<const TObjectRule> aRule) {
  TFieldRule lRule = Field(aName, fkObject).Default(QJsonObject());
  lRule.Object = std::move(aRule);
  return lRule;
}

TFieldRule ListField(const QString& aName, const TFieldRule& aElement) {
  TFieldRule lRule = Field(aName, fkList).Default(QJsonArray());
  lRule.Element = std::make_shared<TFieldRule>(aElement);
  return lRule;
}

QString DescribeJson(const QJsonValue& aValue) {
  switch (aValue.type()) {
  case QJsonValue::Null:
    return QStringLiteral("null");
  case QJsonValue::Bool:
    return aValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  case QJsonValue::Double:
    return QString::number(aValue.toDouble(), 'g', 17);
  case QJsonValue::String:
    return QStringLiteral("\"%1\"").arg(aValue.toString());
  case QJsonValue::Array:
    return QStringLiteral("a list");
  case QJsonValue::Object:
    return QStringLiteral("an object");
  default:
    return QStringLiteral("nothing");
  }
}

QString HResultText(quint32 aValue) {
  return QStringLiteral("0x%1").arg(aValue, 8, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
}

namespace {

[[noreturn]] void Reject(const QString& aPath, const QString& aExpected, const QJsonValue& aValue) {
  throw EMachineError(
      QStringLiteral("%1: expected %2, got %3").arg(aPath, aExpected, DescribeJson(aValue)));
}

QString RangeText(const TFieldRule& aRule) {
  const bool lHasMin = std::isfinite(aRule.Min);
  const bool lHasMax = aRule.Max < 1e15; // larger bounds only keep numbers exact: no need to tell
  if (lHasMin && lHasMax)
    return QStringLiteral(" from %1 to %2").arg(aRule.Min, 0, 'g', 12).arg(aRule.Max, 0, 'g', 12);
  if (lHasMin)
    return QStringLiteral(" from %1 up").arg(aRule.Min, 0, 'g', 12);
  return QString();
}

QString ChoicesText(const QList<QJsonValue>& aChoices) {
  QStringList lNames;
  for (const QJsonValue& lChoice : aChoices)
    lNames << DescribeJson(lChoice);
  return QStringLiteral("one of ") + lNames.join(QStringLiteral(", "));
}

QJsonValue NormalizeNumber(const TFieldRule& aRule, const QJsonValue& aValue,
                           const QString& aPath) {
  const bool lWhole = aRule.Kind == fkWhole;
  const QString lExpected =
      (lWhole ? QStringLiteral("a whole number") : QStringLiteral("a number")) + RangeText(aRule);
  if (!aValue.isDouble())
    Reject(aPath, lExpected, aValue);
  const double lNumber = aValue.toDouble();
  if ((lWhole && std::floor(lNumber) != lNumber) || lNumber < aRule.Min || lNumber > aRule.Max)
    Reject(aPath, lExpected, aValue);
  return aValue;
}

QJsonValue NormalizeGuid(const QJsonValue& aValue, const QString& aPath) {
  static const QRegularExpression lPattern(QStringLiteral(
      "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
  if (!aValue.isString() || !lPattern.match(aValue.toString()).hasMatch())
    Reject(aPath, QStringLiteral("a GUID such as \"9482f4b4-e343-43b6-b170-9a65bc822c77\""),
           aValue);
  return aValue.toString().toLower();
}

QJsonValue NormalizeHResult(const QJsonValue& aValue, const QString& aPath) {
  static const QRegularExpression lPattern(QStringLiteral("^0[xX][0-9a-fA-F]{1,8}$"));
  const QString lExpected = QStringLiteral("an HRESULT such as \"0x80070002\"");
  if (aValue.isString()) {
    if (!lPattern.match(aValue.toString()).hasMatch())
      Reject(aPath, lExpected, aValue);
    return HResultText(aValue.toString().mid(2).toUInt(nullptr, 16));
  }
  const double lNumber = aValue.toDouble(0.5);
  if (!aValue.isDouble() || std::floor(lNumber) != lNumber || lNumber < -2147483648.0 ||
      lNumber > 4294967295.0)
    Reject(aPath, lExpected, aValue);
  return HResultText(static_cast<quint32>(static_cast<qint64>(lNumber)));
}

QJsonValue NormalizeTime(const QJsonValue& aValue, const QString& aPath) {
  const QString lExpected = QStringLiteral("a time such as \"2024-11-12T18:00:00Z\"");
  if (!aValue.isString())
    Reject(aPath, lExpected, aValue);
  const QDateTime lTime = QDateTime::fromString(aValue.toString(), Qt::ISODate);
  if (!lTime.isValid() || lTime.timeSpec() == Qt::LocalTime)
    Reject(aPath, lExpected, aValue);
  return lTime.toUTC().toString(Qt::ISODate);
}

QJsonValue NormalizeVersion(const QJsonValue& aValue, const QString& aPath) {
  const QString lExpected = QStringLiteral("a version such as \"10.0.19041.3636\"");
  const QStringList lParts = aValue.toString().split(QLatin1Char('.'));
  if (!aValue.isString() || lParts.size() != 4)
    Reject(aPath, lExpected, aValue);
  for (const QString& lPart : lParts) {
    bool lOk = false;
    const uint lNumber = lPart.toUInt(&lOk);
    if (!lOk || lNumber > 65535)
      Reject(aPath, lExpected, aValue);
  }
  return aValue;
}

QJsonValue NormalizeValue(const TFieldRule& aRule, const QJsonValue& aValue, const QString& aPath);

QJsonValue NormalizeList(const TFieldRule& aRule, const QJsonValue& aValue, const QString& aPath) {
  if (!aValue.isArray())
    Reject(aPath, QStringLiteral("a list"), aValue);
  QJsonArray lResult;
  const QJsonArray lArray = aValue.toArray();
  for (qsizetype i = 0; i < lArray.size(); ++i)
    lResult.append(
        NormalizeValue(*aRule.Element, lArray.at(i), QStringLiteral("%1[%2]").arg(aPath).arg(i)));
  return lResult;
}

QJsonValue NormalizeValue(const TFieldRule& aRule, const QJsonValue& aValue, const QString& aPath) {
  if (aValue.isNull() && aRule.IsNullable)
    return aValue;
  if (!aRule.Choices.isEmpty() && !aRule.Choices.contains(aValue))
    Reject(aPath, ChoicesText(aRule.Choices), aValue);
  switch (aRule.Kind) {
  case fkText:
    if (!aValue.isString() || (aRule.IsNotEmpty && aValue.toString().isEmpty()))
      Reject(aPath,
             aRule.IsNotEmpty ? QStringLiteral("a text that is not empty")
                              : QStringLiteral("a text"),
             aValue);
    return aValue;
  case fkWhole:
  case fkNumber:
    return NormalizeNumber(aRule, aValue, aPath);
  case fkFlag:
    if (!aValue.isBool())
      Reject(aPath, QStringLiteral("true or false"), aValue);
    return aValue;
  case fkGuid:
    return NormalizeGuid(aValue, aPath);
  case fkHResult:
    return NormalizeHResult(aValue, aPath);
  case fkTime:
    return NormalizeTime(aValue, aPath);
  case fkVersion:
    return NormalizeVersion(aValue, aPath);
  case fkAny:
    return aValue;
  case fkObject:
    if (!aValue.isObject())
      Reject(aPath, QStringLiteral("an object"), aValue);
    return NormalizeObject(aValue.toObject(), *aRule.Object, aPath);
  case fkList:
    return NormalizeList(aRule, aValue, aPath);
  }
  return aValue;
}

QString Join(const QString& aPath, const QString& aName) {
  return aPath.isEmpty() ? aName : aPath + QLatin1Char('.') + aName;
}

} // namespace

QJsonObject NormalizeObject(const QJsonObject& aObject, const TObjectRule& aRule,
                            const QString& aPath) {
  QSet<QString> lKnown;
  QJsonObject lResult;
  for (const TFieldRule& lRule : aRule.Fields) {
    lKnown.insert(lRule.Name);
    const QString lPath = Join(aPath, lRule.Name);
    if (aObject.contains(lRule.Name))
      lResult.insert(lRule.Name, NormalizeValue(lRule, aObject.value(lRule.Name), lPath));
    else if (lRule.IsRequired)
      throw EMachineError(QStringLiteral("%1: is required").arg(lPath));
    else
      lResult.insert(lRule.Name, NormalizeValue(lRule, lRule.DefaultValue, lPath));
  }
  for (auto lIt = aObject.begin(); lIt != aObject.end(); ++lIt)
    if (!lKnown.contains(lIt.key()))
      throw EMachineError(
          QStringLiteral("%1: is not a field of this format").arg(Join(aPath, lIt.key())));
  if (aRule.Check)
    aRule.Check(lResult, aPath);
  return lResult;
}

QStringList FieldPaths(const TObjectRule& aRule, const QString& aPrefix) {
  QStringList lPaths;
  for (const TFieldRule& lRule : aRule.Fields) {
    const QString lPath = Join(aPrefix, lRule.Name);
    lPaths << lPath;
    if (lRule.Kind == fkObject)
      lPaths << FieldPaths(*lRule.Object, lPath);
    else if (lRule.Kind == fkList && lRule.Element->Kind == fkObject)
      lPaths << FieldPaths(*lRule.Element->Object, lPath + QStringLiteral("[]"));
  }
  return lPaths;
}

} // namespace sim
