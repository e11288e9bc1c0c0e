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

// The agent's search language: comparisons joined by "and" / "or" and grouped by parentheses.
// As the agent does, every branch of an "or" (or the whole text when it has no top-level "or")
// that never names DeploymentAction only finds updates deployed for installation. History
// queries such as "UpdateID = '...'" are therefore matched against subjects whose
// DeploymentAction is 1, so that this rule never hides an entry.
class TSearchCriteria {
public:
  // Parses a criteria text; throws EOleSysError(WU_E_INVALID_CRITERIA) on a syntax error, an
  // unknown property, an operator a property doesn't take, or a value of the wrong kind.
  static TSearchCriteria Parse(const QString& aText);
  bool Matches(const TCriteriaSubject& aSubject) const;

private:
  using TTest = std::function<bool(const TCriteriaSubject&)>;
  explicit TSearchCriteria(TTest aTest) : FTest(std::move(aTest)) {}

  TTest FTest;
};

} // namespace sim
