/*
 * Keeps a list of update rules mirrored from a JSON file and reloads it before every change. Load
 * reads the file through RulesFromJson and stores either the rules or a localized problem. Add,
 * Remove and SetEnabled each hand a lambda to Change, which reloads, applies the lambda to a copy,
 * and writes through Save only when the copy differs. The Changed signal fires whenever the stored
 * rules or the stored problem end up different, whether through a load or a saved change.
 */
#include "rules/rule_book.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "rules/rule_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

TRuleBook::TRuleBook(QString aFilePath, QObject* aParent)
    : QObject(aParent), FFilePath(std::move(aFilePath)) {}

namespace {

QString UsersRulesFile() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("corvalle/rules.json"));
}

} // namespace

QString TRuleBook::DefaultFilePath() {
  const QString lNamed = qEnvironmentVariable(FileVariable);
  return lNamed.isEmpty() ? UsersRulesFile() : lNamed;
}

bool TRuleBook::Load() {
  std::vector<TUpdateRule> lRules;
  QString lProblem;
  // A file that isn't there holds no rules.
  if (QFile lFile(FFilePath); lFile.exists()) {
    if (!lFile.open(QIODevice::ReadOnly))
      lProblem = TLanguage::FormatLangValue(txt_Rules_Unreadable, lFile.errorString());
    else if (std::optional<std::vector<TUpdateRule>> lRead =
                 RulesFromJson(lFile.readAll(), lProblem))
      lRules = std::move(*lRead);
  }
  if (!lProblem.isEmpty())
    lProblem = TLanguage::FormatLangValue(txt_Rules_FileKept, FFilePath, lProblem);
  // The comparison is made before the moves, so reloading an unchanged file emits nothing.
  const bool lChanged = lRules != FRules || lProblem != FLoadProblem;
  FRules = std::move(lRules);
  FLoadProblem = std::move(lProblem);
  if (lChanged)
    emit Changed();
  return FLoadProblem.isEmpty();
}

QString TRuleBook::Add(const TUpdateRule& aRule) {
  return Change([&](std::vector<TUpdateRule>& aRules) {
    if (const QString lProblem = RuleProblem(aRule); !lProblem.isEmpty())
      return lProblem;
    // Find ignores letter case, so adding "Drivers" fails when "drivers" already exists.
    if (Find(aRules, aRule.Name) != aRules.end())
      return TLanguage::FormatLangValue(txt_Rule_NameTaken, aRule.Name);
    aRules.push_back(aRule);
    return QString();
  });
}

QString TRuleBook::Remove(const QString& aName) {
  return Change([&](std::vector<TUpdateRule>& aRules) {
    const auto lFound = Find(aRules, aName);
    if (lFound == aRules.end())
      return TLanguage::FormatLangValue(txt_Rule_Unknown, aName);
    aRules.erase(lFound);
    return QString();
  });
}

QString TRuleBook::SetEnabled(const QString& aName, bool aEnabled) {
  return Change([&](std::vector<TUpdateRule>& aRules) {
    const auto lFound = Find(aRules, aName);
    if (lFound == aRules.end())
      return TLanguage::FormatLangValue(txt_Rule_Unknown, aName);
    lFound->Enabled = aEnabled;
    return QString();
  });
}

QString TRuleBook::Change(const std::function<QString(std::vector<TUpdateRule>&)>& aChange) {
  // Reloading first makes another tool's edit the base of this change. If the file is unusable,
  // its load problem is answered and nothing is written.
  if (!Load())
    return FLoadProblem;
  std::vector<TUpdateRule> lRules = FRules;
  if (const QString lProblem = aChange(lRules); !lProblem.isEmpty())
    return lProblem;
  // A change that alters nothing, such as SetEnabled to the value already set, succeeds without
  // writing or emitting.
  if (lRules == FRules)
    return QString();
  if (const QString lProblem = Save(lRules); !lProblem.isEmpty())
    return lProblem;
  // FRules is replaced only after a successful save, so memory never holds rules the file lacks.
  FRules = std::move(lRules);
  emit Changed();
  return QString();
}

// QSaveFile writes a file beside it and renames it over the old one only once it is whole. The
// user's own configuration folder is made when missing; a folder named otherwise must exist, so
// that a mistyped path is told rather than made.
QString TRuleBook::Save(const std::vector<TUpdateRule>& aRules) const {
  // Only the exact default path gets its folder created; a path given through the environment
  // variable must already have its folder.
  if (FFilePath == UsersRulesFile())
    QDir().mkpath(QFileInfo(FFilePath).absolutePath());
  QSaveFile lFile(FFilePath);
  if (lFile.open(QIODevice::WriteOnly)) {
    lFile.write(QJsonDocument(RulesToJson(aRules)).toJson(QJsonDocument::Indented));
    if (lFile.commit())
      return QString();
  }
  // Reached when either opening or commit fails; an uncommitted QSaveFile leaves the old file as
  // it was.
  return TLanguage::FormatLangValue(txt_Rules_NotWritten, FFilePath, lFile.errorString());
}

bool TRuleBook::Contains(const QString& aName) const {
  return std::any_of(FRules.begin(), FRules.end(),
                     [&](const TUpdateRule& aRule) { return HasName(aRule, aName); });
}

std::vector<TUpdateRule>::iterator TRuleBook::Find(std::vector<TUpdateRule>& aRules,
                                                   const QString& aName) {
  return std::find_if(aRules.begin(), aRules.end(),
                      [&](const TUpdateRule& aRule) { return HasName(aRule, aName); });
}

bool TRuleBook::HasName(const TUpdateRule& aRule, const QString& aName) {
  return aRule.Name.compare(aName, Qt::CaseInsensitive) == 0;
}
