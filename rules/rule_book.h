#pragma once

#include "rules/update_rule.h"

#include <QObject>
#include <vector>

// The rules file and its rules. Every change reads the file again first, so that a change made
// meanwhile by another of the program's tools (the window, the command line) is kept, and writes
// it whole and atomically. A file that can't be used (unreadable, not JSON, an unknown version,
// an invalid rule) is never written: it stays as it is for its owner to mend, the book holds no
// rules, and every change answers why.
class TRuleBook : public QObject {
  Q_OBJECT

public:
  // The environment variable that names the rules file in place of the default one.
  static constexpr const char* FileVariable = "CORVALLE_RULES";

  explicit TRuleBook(QString aFilePath, QObject* aParent = nullptr);

  // The file named by CORVALLE_RULES, otherwise rules.json in the folder "corvalle" of the user's
  // configuration folder.
  static QString DefaultFilePath();

  // Reads the file; a file that isn't there holds no rules. Answers whether it could be used;
  // LoadProblem then tells why not.
  bool Load();
  QString LoadProblem() const { return FLoadProblem; }
  const std::vector<TUpdateRule>& Rules() const { return FRules; }

  // Each answers the problem, in the program's language; empty on success. Names are unique,
  // letter case aside; a rule is found by its name the same way.
  QString Add(const TUpdateRule& aRule);
  QString Remove(const QString& aName);
  QString SetEnabled(const QString& aName, bool aEnabled);
  // A rule of this name is kept, letter case aside.
  bool Contains(const QString& aName) const;

signals:
  // The rules or the file's problem differ from what they were.
  void Changed();

private:
  // Reads the file again, lets aChange change the rules (it answers a problem or nothing) and
  // writes them.
  QString Change(const std::function<QString(std::vector<TUpdateRule>&)>& aChange);
  QString Save(const std::vector<TUpdateRule>& aRules) const;
  static std::vector<TUpdateRule>::iterator Find(std::vector<TUpdateRule>& aRules,
                                                 const QString& aName);
  static bool HasName(const TUpdateRule& aRule, const QString& aName);

  QString FFilePath;
  QString FLoadProblem;
  std::vector<TUpdateRule> FRules;
};
