#pragma once

#include "rules/update_rule.h"

#include <QByteArray>
#include <QJsonObject>
#include <optional>
#include <vector>

// The rules file's format (docs/rules.md): {"version": 1, "rules": [...]}.
namespace RulesFormat {
constexpr int Version = 1;
} // namespace RulesFormat

QJsonObject RulesToJson(const std::vector<TUpdateRule>& aRules);

// The rules of a file's contents; none when the contents can't be used as a whole (not JSON, an
// unknown version, a rule with an unknown key, a value of the wrong kind or a problem), and
// aProblem then tells why, in the program's language.
std::optional<std::vector<TUpdateRule>> RulesFromJson(const QByteArray& aContents,
                                                      QString& aProblem);
