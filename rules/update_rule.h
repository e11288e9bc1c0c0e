#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What a rule does with the updates it matches.
enum class TRuleAction {
  // Hides them after each search (the agent's hidden flag, which other tools see too).
  Hide,
  // Only leaves them out of "select all" and of the command line's --all.
  KeepOutOfSelection
};

// One rule of the rules file. Each criterion given must match; one that is empty, false or 0 is
// not given, and a rule must give at least one.
struct TUpdateRule {
  QString Name;
  bool Enabled = true;
  TRuleAction Action = TRuleAction::Hide;
  // KB numbers without "KB"; the update has one of them.
  QStringList Kbs;
  // A regular expression found anywhere in the title, letter case aside.
  QString TitlePattern;
  // The update is in one of these categories (their names, letter case aside).
  QStringList Categories;
  // The update is a driver.
  bool Drivers = false;
  // The update is one the agent would not select itself: not selected by it, or browse-only.
  bool Optional = false;
  // The update was released fewer than this many days ago.
  int ReleasedWithinDays = 0;

  bool operator==(const TUpdateRule&) const = default;
};

// What a rule looks at of an update.
struct TRuleSubject {
  QString Title;
  // Numbers without "KB".
  QStringList Kbs;
  QStringList Categories;
  bool Driver = false;
  bool Optional = false;
  // Invalid when the update tells none; an age criterion never matches it then.
  QDateTime Released;
};

// Empty when the rule can be kept, otherwise the message a user reads (no name, no criterion,
// an invalid pattern or KB number, a negative age), in the program's language.
QString RuleProblem(const TUpdateRule& aRule);

// The rule proposed for an update: by its KB numbers when it has any, otherwise by its title's
// stem (the dates, version numbers and the KB in parentheses taken out); it hides, and is named
// after what it matches.
TUpdateRule RuleLike(const QStringList& aKbs, const QString& aTitle);
