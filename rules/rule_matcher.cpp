/*
 * Builds a list of the enabled, valid rules, each with its title pattern compiled once, then
 * answers the first rule in list order whose every given criterion matches an update. Matching
 * tests criteria in a fixed order and returns false at the first one that fails. Criteria that are
 * not given (empty, false or 0) are skipped.
 */
#include "rules/rule_matcher.h"

namespace {

bool AnyOf(const QStringList& aWanted, const QStringList& aHad, Qt::CaseSensitivity aCase) {
  for (const QString& lWanted : aWanted)
    if (aHad.contains(lWanted, aCase))
      return true;
  return false;
}

} // namespace

TRuleMatcher::TRuleMatcher(const std::vector<TUpdateRule>& aRules) {
  for (const TUpdateRule& lRule : aRules) {
    // Disabled or invalid rules are dropped here, so FirstMatch can never answer them.
    if (!lRule.Enabled || !RuleProblem(lRule).isEmpty())
      continue;
    QRegularExpression lTitle;
    if (!lRule.TitlePattern.isEmpty())
      lTitle = QRegularExpression(lRule.TitlePattern, QRegularExpression::CaseInsensitiveOption);
    FRules.push_back({lRule, lTitle});
  }
}

const TUpdateRule* TRuleMatcher::FirstMatch(const TRuleSubject& aSubject,
                                            const QDateTime& aNow) const {
  for (const TCompiled& lRule : FRules)
    if (Matches(lRule, aSubject, aNow))
      return &lRule.Rule;
  return nullptr;
}

bool TRuleMatcher::Matches(const TCompiled& aRule, const TRuleSubject& aSubject,
                           const QDateTime& aNow) {
  const TUpdateRule& lRule = aRule.Rule;
  // KB numbers compare with exact case, since RuleProblem already limits them to digits.
  // Categories, below, ignore case.
  if (!lRule.Kbs.isEmpty() && !AnyOf(lRule.Kbs, aSubject.Kbs, Qt::CaseSensitive))
    return false;
  if (!lRule.TitlePattern.isEmpty() && !aRule.Title.match(aSubject.Title).hasMatch())
    return false;
  if (!lRule.Categories.isEmpty() &&
      !AnyOf(lRule.Categories, aSubject.Categories, Qt::CaseInsensitive))
    return false;
  if (lRule.Drivers && !aSubject.Driver)
    return false;
  if (lRule.Optional && !aSubject.Optional)
    return false;
  // Worked case: with ReleasedWithinDays 7 and now at noon on day 10, a release at noon on day 3
  // equals the cutoff and fails, while a later one passes. An unknown release date always fails.
  if (lRule.ReleasedWithinDays > 0 &&
      (!aSubject.Released.isValid() ||
       aSubject.Released <= aNow.addDays(-qint64(lRule.ReleasedWithinDays))))
    return false;
  return true;
}
