// The rules verb, on the rules file alone: the result is the other verbs' document, with the
// rules as the file holds them once the verb is done.

#include "cli/cli_rules.h"

#include "cli/cli_result.h"
#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "rules/rule_book.h"
#include "rules/rule_json.h"

#include <QJsonArray>
#include <QTextStream>

namespace {

// Joins the rule's set criteria in a fixed order. E.g. Kbs {"5001","5002"}, drivers and 30 days
// give "kb 5001,5002, drivers, released within 30 days". A day count of 0 or less is left out, and
// a rule with no criteria gives an empty text.
QString Criteria(const TUpdateRule& aRule) {
  QStringList lCriteria;
  if (!aRule.Kbs.isEmpty())
    lCriteria << QStringLiteral("kb ") + aRule.Kbs.join(QLatin1Char(','));
  if (!aRule.TitlePattern.isEmpty())
    lCriteria << QStringLiteral("title \"%1\"").arg(aRule.TitlePattern);
  if (!aRule.Categories.isEmpty())
    lCriteria << QStringLiteral("category ") + aRule.Categories.join(QLatin1Char(','));
  if (aRule.Drivers)
    lCriteria << QStringLiteral("drivers");
  if (aRule.Optional)
    lCriteria << QStringLiteral("optional");
  if (aRule.ReleasedWithinDays > 0)
    lCriteria << QStringLiteral("released within %1 days").arg(aRule.ReleasedWithinDays);
  return lCriteria.join(QStringLiteral(", "));
}

// What the user asked that can't be done with these rules (exit 2); empty when it can.
QString RefusedInput(const TCliOptions& aOptions, const TRuleBook& aBook) {
  const QString& lAction = aOptions.RulesAction;
  const QString& lName = aOptions.Rule.Name;
  // Adding checks the rule's own problem before its name, so a bad rule is refused even when its
  // name is free. Every action other than list and add needs an existing name.
  if (lAction == QLatin1String("add")) {
    if (const QString lProblem = RuleProblem(aOptions.Rule); !lProblem.isEmpty())
      return lProblem;
    return aBook.Contains(lName) ? TLanguage::FormatLangValue(txt_Rule_NameTaken, lName)
                                 : QString();
  }
  if (lAction != QLatin1String("list") && !aBook.Contains(lName))
    return TLanguage::FormatLangValue(txt_Rule_Unknown, lName);
  return QString();
}

// Answers the problem of the rules file, empty when the action is done.
QString RunAction(const TCliOptions& aOptions, TRuleBook& aBook) {
  const QString& lAction = aOptions.RulesAction;
  if (lAction == QLatin1String("add"))
    return aBook.Add(aOptions.Rule);
  if (lAction == QLatin1String("remove"))
    return aBook.Remove(aOptions.Rule.Name);
  if (lAction == QLatin1String("list"))
    return QString();
  // Any action other than add, remove and list changes the enabled flag, which is set only for
  // "enable".
  return aBook.SetEnabled(aOptions.Rule.Name, lAction == QLatin1String("enable"));
}

void PrintRules(QTextStream& aOut, const std::vector<TUpdateRule>& aRules) {
  for (const TUpdateRule& lRule : aRules)
    aOut << QStringLiteral("%1  %2  %3  %4\n")
                .arg(lRule.Enabled ? QStringLiteral("on") : QStringLiteral("off"), -3)
                .arg(lRule.Action == TRuleAction::Hide ? QStringLiteral("hide")
                                                       : QStringLiteral("keep-out"),
                     -8)
                .arg(lRule.Name, -24)
                .arg(Criteria(lRule));
  // The count is of the rules passed in, which here are all the file holds once the verb is done.
  aOut << QStringLiteral("%1 rules\n").arg(aRules.size());
}

} // namespace

int RunRulesVerb(const TCliOptions& aOptions) {
  TCliResult lResult;
  lResult.Verb = aOptions.VerbName;
  lResult.Started = QDateTime::currentDateTimeUtc();
  lResult.SourceKind = QStringLiteral("default");
  TRuleBook lBook(TRuleBook::DefaultFilePath());
  lBook.Load();
  const std::vector<TUpdateRule> lBefore = lBook.Rules();
  QString lProblem = lBook.LoadProblem();
  // A load problem is reported first. The request is judged, and the action run, only once the
  // file has loaded cleanly.
  const QString lRefused = lProblem.isEmpty() ? RefusedInput(aOptions, lBook) : QString();
  if (!lRefused.isEmpty())
    lProblem = lRefused;
  else if (lProblem.isEmpty())
    lProblem = RunAction(aOptions, lBook);
  if (!lProblem.isEmpty()) {
    // Only a refused request exits 2; a load or action problem exits 4. The error carries code 1,
    // so its JSON shows hresult_code 1.
    lResult.ExitCode = !lRefused.isEmpty() ? CliExit::Usage : CliExit::OperationFailed;
    lResult.Errors.push_back({QStringLiteral("rules"), {1, QString(), lProblem}});
  }
  // Changed compares against the snapshot taken after loading, so a list, or an action that left
  // the rules as they were, counts as unchanged.
  lResult.Changed = lProblem.isEmpty() && lBook.Rules() != lBefore;
  lResult.FoundCount = int(lBook.Rules().size());
  lResult.Extra.insert("rules", RulesToJson(lBook.Rules()).value("rules"));
  lResult.Finished = QDateTime::currentDateTimeUtc();

  QTextStream lOut(stdout);
  QTextStream lErr(stderr);
  if (!lProblem.isEmpty())
    lErr << "corvalle-cli: rules: " << lProblem << '\n';
  if (aOptions.Json)
    lOut << QJsonDocument(ResultToJson(lResult)).toJson(QJsonDocument::Indented);
  else if (aOptions.RulesAction == QLatin1String("list") || lResult.Changed)
    PrintRules(lOut, lBook.Rules());
  return lResult.ExitCode;
}
