// Reading is strict: a file a person edited by hand is either taken whole or refused with the
// reason, since a misspelt key silently dropped could hide more, or less, than its writer meant.

#include "rules/rule_json.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// RuleToJson writes these action names and Action reads them back, so the two must stay identical.
const QString HideName = QStringLiteral("hide");
const QString KeepOutName = QStringLiteral("keep_out_of_selection");

QJsonArray StringArray(const QStringList& aStrings) {
  return QJsonArray::fromStringList(aStrings);
}

// Name, enabled and action are always written; criteria are written only when given. Omitted keys
// read back as TUpdateRule's defaults, so a written rule reads back equal.
QJsonObject RuleToJson(const TUpdateRule& aRule) {
  QJsonObject lJson{{"name", aRule.Name},
                    {"enabled", aRule.Enabled},
                    {"action", aRule.Action == TRuleAction::Hide ? HideName : KeepOutName}};
  if (!aRule.Kbs.isEmpty())
    lJson.insert("kb", StringArray(aRule.Kbs));
  if (!aRule.TitlePattern.isEmpty())
    lJson.insert("title", aRule.TitlePattern);
  if (!aRule.Categories.isEmpty())
    lJson.insert("categories", StringArray(aRule.Categories));
  if (aRule.Drivers)
    lJson.insert("drivers", true);
  if (aRule.Optional)
    lJson.insert("optional", true);
  if (aRule.ReleasedWithinDays > 0)
    lJson.insert("released_within_days", aRule.ReleasedWithinDays);
  return lJson;
}

// Why one rule's JSON can't be read; thrown while reading it.
struct TBadValue {
  QString Key;
};

// Throws if the value is not an array or if any element is not a string. An empty array yields an
// empty list, the same as leaving the key out.
QStringList Strings(const QJsonValue& aValue, const QString& aKey) {
  if (!aValue.isArray())
    throw TBadValue{aKey};
  QStringList lStrings;
  for (const QJsonValue& lItem : aValue.toArray()) {
    if (!lItem.isString())
      throw TBadValue{aKey};
    lStrings << lItem.toString();
  }
  return lStrings;
}

// "KB" may stand before a number, as people write them.
QStringList KbNumbers(const QJsonValue& aValue) {
  static const QRegularExpression sPrefix(QStringLiteral("^KB"),
                                          QRegularExpression::CaseInsensitiveOption);
  QStringList lKbs = Strings(aValue, QStringLiteral("kb"));
  for (QString& lKb : lKbs)
    lKb = lKb.trimmed().remove(sPrefix);
  return lKbs;
}

bool Flag(const QJsonValue& aValue, const QString& aKey) {
  if (!aValue.isBool())
    throw TBadValue{aKey};
  return aValue.toBool();
}

QString Text(const QJsonValue& aValue, const QString& aKey) {
  if (!aValue.isString())
    throw TBadValue{aKey};
  return aValue.toString();
}

// Example: 30 gives 30, while 2.5 or the string "30" throws. A negative whole number passes here
// and is rejected later by RuleProblem.
int Days(const QJsonValue& aValue) {
  const double lDays = aValue.toDouble(-1);
  if (!aValue.isDouble() || lDays != double(int(lDays)))
    throw TBadValue{QStringLiteral("released_within_days")};
  return int(lDays);
}

TRuleAction Action(const QJsonValue& aValue) {
  // A non-string value converts to an empty string, so a value of the wrong kind is reported under
  // "action" just like an unknown name.
  const QString lName = aValue.toString();
  if (lName == HideName)
    return TRuleAction::Hide;
  if (lName == KeepOutName)
    return TRuleAction::KeepOutOfSelection;
  throw TBadValue{QStringLiteral("action")};
}

// Throws TBadValue, or answers the rule with its problem.
TUpdateRule RuleFromJson(const QJsonObject& aJson, QString& aUnknownKey) {
  TUpdateRule lRule;
  // Keys match with exact case. Only the first unknown key is remembered, but reading continues,
  // so a bad value in any key still throws, and RuleEntryProblem reports it ahead of the unknown
  // key.
  for (auto i = aJson.begin(); i != aJson.end(); ++i) {
    const QString lKey = i.key();
    if (lKey == QLatin1String("name"))
      lRule.Name = Text(i.value(), lKey);
    else if (lKey == QLatin1String("enabled"))
      lRule.Enabled = Flag(i.value(), lKey);
    else if (lKey == QLatin1String("action"))
      lRule.Action = Action(i.value());
    else if (lKey == QLatin1String("kb"))
      lRule.Kbs = KbNumbers(i.value());
    else if (lKey == QLatin1String("title"))
      lRule.TitlePattern = Text(i.value(), lKey);
    else if (lKey == QLatin1String("categories"))
      lRule.Categories = Strings(i.value(), lKey);
    else if (lKey == QLatin1String("drivers"))
      lRule.Drivers = Flag(i.value(), lKey);
    else if (lKey == QLatin1String("optional"))
      lRule.Optional = Flag(i.value(), lKey);
    else if (lKey == QLatin1String("released_within_days"))
      lRule.ReleasedWithinDays = Days(i.value());
    else if (aUnknownKey.isEmpty())
      aUnknownKey = lKey;
  }
  return lRule;
}

// Why the rule at aIndex (from 1, as a person counts) can't be used; empty when it can.
QString RuleEntryProblem(const QJsonValue& aEntry, int aIndex, std::vector<TUpdateRule>& aRules) {
  // Checks run in a fixed order: not an object, bad value, unknown key, invalid rule, duplicate
  // name. Only the first problem found is reported.
  if (!aEntry.isObject())
    return TLanguage::FormatLangValue(txt_Rules_NotARule, aIndex);
  QString lUnknownKey;
  TUpdateRule lRule;
  try {
    lRule = RuleFromJson(aEntry.toObject(), lUnknownKey);
  } catch (const TBadValue& lBad) {
    return TLanguage::FormatLangValue(txt_Rules_BadValue, aIndex, lBad.Key);
  }
  if (!lUnknownKey.isEmpty())
    return TLanguage::FormatLangValue(txt_Rules_UnknownKey, aIndex, lUnknownKey);
  if (const QString lProblem = RuleProblem(lRule); !lProblem.isEmpty())
    return TLanguage::FormatLangValue(txt_Rules_BadRule, aIndex, lProblem);
  // Names are checked only against entries already accepted, so of two entries with the same name
  // it is the later one that is reported.
  for (const TUpdateRule& lOther : aRules)
    if (lOther.Name.compare(lRule.Name, Qt::CaseInsensitive) == 0)
      return TLanguage::FormatLangValue(txt_Rules_BadRule, aIndex,
                                        TLanguage::FormatLangValue(txt_Rule_NameTaken, lRule.Name));
  aRules.push_back(lRule);
  return QString();
}

} // namespace

QJsonObject RulesToJson(const std::vector<TUpdateRule>& aRules) {
  QJsonArray lRules;
  for (const TUpdateRule& lRule : aRules)
    lRules.append(RuleToJson(lRule));
  return {{"version", RulesFormat::Version}, {"rules", lRules}};
}

std::optional<std::vector<TUpdateRule>> RulesFromJson(const QByteArray& aContents,
                                                      QString& aProblem) {
  QJsonParseError lError;
  const QJsonDocument lDocument = QJsonDocument::fromJson(aContents, &lError);
  if (lError.error != QJsonParseError::NoError) {
    aProblem = TLanguage::FormatLangValue(txt_Rules_NotJson, lError.errorString());
    return std::nullopt;
  }
  // Anything but an object has no version.
  const QJsonObject lRoot = lDocument.object();
  const QJsonValue lVersion = lRoot.value(QStringLiteral("version"));
  // A version written as 1.0 is accepted, but the string "1" is not.
  if (lVersion.toDouble(-1) != RulesFormat::Version) {
    // The version is shown by serializing it inside a one-element array and stripping the
    // brackets. This keeps JSON form, so version 2 shows as 2 and the string "1" shows with its
    // quotes.
    aProblem = TLanguage::FormatLangValue(
        txt_Rules_UnknownVersion,
        QString::fromUtf8(QJsonDocument(QJsonArray{lVersion}).toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1),
        RulesFormat::Version);
    return std::nullopt;
  }
  const QJsonValue lList = lRoot.value(QStringLiteral("rules"));
  if (!lList.isArray()) {
    aProblem = TLanguage::GetLangValue(txt_Rules_NoList);
    return std::nullopt;
  }
  std::vector<TUpdateRule> lRules;
  int lIndex = 0;
  // Reading stops at the first bad entry. The index, counted from 1, names that entry in the
  // message.
  for (const QJsonValue& lEntry : lList.toArray()) {
    aProblem = RuleEntryProblem(lEntry, ++lIndex, lRules);
    if (!aProblem.isEmpty())
      return std::nullopt;
  }
  return lRules;
}
