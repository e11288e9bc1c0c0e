#pragma once

#include "rules/update_rule.h"

#include <QRegularExpression>
#include <vector>

// The enabled rules of a list, ready to match updates: each title pattern is compiled once.
// Rules that can't be kept (RuleProblem) match nothing.
class TRuleMatcher {
public:
  TRuleMatcher() = default;
  explicit TRuleMatcher(const std::vector<TUpdateRule>& aRules);

  // The first enabled rule, in the list's order, that matches aSubject at aNow; none when no
  // rule does.
  const TUpdateRule* FirstMatch(const TRuleSubject& aSubject, const QDateTime& aNow) const;
  bool IsEmpty() const { return FRules.empty(); }

private:
  struct TCompiled {
    TUpdateRule Rule;
    QRegularExpression Title;
  };
  static bool Matches(const TCompiled& aRule, const TRuleSubject& aSubject, const QDateTime& aNow);

  std::vector<TCompiled> FRules;
};
