#pragma once

#include "wua/ole_sys_error.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace sim {

constexpr HRESULT WU_E_INVALID_CRITERIA = HRESULT(0x80240032);

// What a criteria text can ask of one update (or of one history entry: then only UpdateId and
// RevisionNumber matter).
struct TCriteriaSubject {
  QString UpdateId; // GUID text
  int RevisionNumber = 0;
  int Type = 1;             // 1 software, 2 driver
  int DeploymentAction = 1; // 0 none, 1 installation, 2 uninstallation, 3 detection, 4 optional
  bool IsInstalled = false;
  bool IsHidden = false;
  bool BrowseOnly = false;
  bool IsAssigned = false;
  bool AutoSelectOnWebSites = false;
  QStringList CategoryIds = {}; // GUID texts; "= {}" lets designated initializers leave it out
};

// The agent's search language: comparisons ("Property = value") joined by "and", groups of them
// joined by "or" at the top level only, parentheses around comparisons and "and" groups. "!="
// compares Type only; "contains" only CategoryIDs. As the agent does, every branch of the
// top-level "or" (or the whole text when it has none) that never names DeploymentAction only
// finds updates deployed for installation. History queries such as "UpdateID = '...'" are
// therefore matched against subjects whose DeploymentAction is 1, so that this rule never hides
// an entry.
class TSearchCriteria {
public:
  // Reads a criteria text. A text out of the language's form (a word or character it doesn't
  // know, an unknown property, a misplaced "or", parentheses that don't pair, a missing value)
  // throws EOleSysError(WU_E_INVALID_CRITERIA) here, as BeginSearch refuses it.
  static TSearchCriteria Parse(const QString& aText);
  // Throws WU_E_INVALID_CRITERIA for a text of the right form whose comparisons the agent
  // refuses: an operator or a value a property doesn't take. The agent finds those only as the
  // search runs, so they fail EndSearch.
  void CheckRules() const;
  bool Matches(const TCriteriaSubject& aSubject) const;

private:
  using TTest = std::function<bool(const TCriteriaSubject&)>;
  TSearchCriteria(TTest aTest, bool aBreaksRules)
      : FTest(std::move(aTest)), FBreaksRules(aBreaksRules) {}

  TTest FTest;
  bool FBreaksRules;
};

} // namespace sim
