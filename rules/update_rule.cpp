/*
 * Validates one rule and answers the first problem it finds as a localized message, or an empty
 * string when the rule can be kept. Checks run in this order: name, KB numbers, title pattern, day
 * count, then that at least one criterion is given.
 */
#include "rules/update_rule.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"

#include <QRegularExpression>

namespace {

bool IsKbNumber(const QString& aKb) {
  // Example: "5034441" passes, while "KB5034441", "" or "12a" fail.
  static const QRegularExpression sNumber(QStringLiteral("^[0-9]{1,9}$"));
  return sNumber.match(aKb).hasMatch();
}

bool HasCriterion(const TUpdateRule& aRule) {
  return !aRule.Kbs.isEmpty() || !aRule.TitlePattern.isEmpty() || !aRule.Categories.isEmpty() ||
         aRule.Drivers || aRule.Optional || aRule.ReleasedWithinDays > 0;
}

} // namespace

QString RuleProblem(const TUpdateRule& aRule) {
  if (aRule.Name.trimmed().isEmpty())
    return TLanguage::GetLangValue(txt_Rule_NoName);
  for (const QString& lKb : aRule.Kbs)
    if (!IsKbNumber(lKb))
      return TLanguage::FormatLangValue(txt_Rule_BadKb, aRule.Name, lKb);
  if (!aRule.TitlePattern.isEmpty()) {
    // The pattern is compiled without the case option here; that does not affect whether it is
    // valid.
    const QRegularExpression lPattern(aRule.TitlePattern);
    if (!lPattern.isValid())
      return TLanguage::FormatLangValue(txt_Rule_BadPattern, aRule.Name, aRule.TitlePattern,
                                        lPattern.errorString());
  }
  if (aRule.ReleasedWithinDays < 0)
    return TLanguage::FormatLangValue(txt_Rule_BadDays, aRule.Name);
  // Enabled and Action do not count as criteria, so a rule that has only a name fails here.
  if (!HasCriterion(aRule))
    return TLanguage::FormatLangValue(txt_Rule_NoCriterion, aRule.Name);
  return QString();
}
