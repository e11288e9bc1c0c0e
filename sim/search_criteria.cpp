#include "search_criteria.h"

#include <QList>
#include <QRegularExpression>
#include <algorithm>

namespace sim {

namespace {

using TTest = std::function<bool(const TCriteriaSubject&)>;

// A parsed piece of criteria and whether it names DeploymentAction itself, which decides
// whether the implied installation action applies to the group around it.
struct TCondition {
  TTest Test;
  bool NamesAction = false;
};

// Quoted texts keep their content; words, numbers and operators are told apart by the parser.
struct TToken {
  bool IsText = false;
  QString Text;
};

struct TFlagProperty {
  const char* Name;
  bool TCriteriaSubject::*Field;
};

constexpr TFlagProperty FlagProperties[] = {
    {"IsInstalled", &TCriteriaSubject::IsInstalled},
    {"IsHidden", &TCriteriaSubject::IsHidden},
    {"BrowseOnly", &TCriteriaSubject::BrowseOnly},
    {"IsAssigned", &TCriteriaSubject::IsAssigned},
    {"AutoSelectOnWebSites", &TCriteriaSubject::AutoSelectOnWebSites}};

// Listed so that the position, counted from 1, is the subject's value.
const QStringList TypeNames = {"Software", "Driver"};
const QStringList ActionNames = {"Installation", "Uninstallation", "Detection",
                                 "OptionalInstallation"};
constexpr int InstallationAction = 1;

[[noreturn]] void Fail() {
  throw EOleSysError(WU_E_INVALID_CRITERIA);
}

bool IsSame(const QString& aLeft, const QString& aRight) {
  return aLeft.compare(aRight, Qt::CaseInsensitive) == 0;
}

QList<TToken> Tokenize(const QString& aText) {
  static const QRegularExpression lToken(R"('([^']*)'|(\w+|!=|[=()*]))");
  QList<TToken> lTokens;
  qsizetype lAt = 0;
  while (true) {
    while (lAt < aText.size() && aText[lAt].isSpace())
      ++lAt;
    if (lAt == aText.size())
      return lTokens;
    const QRegularExpressionMatch lMatch = lToken.match(
        aText, lAt, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!lMatch.hasMatch())
      Fail();
    lTokens.append({lMatch.hasCaptured(1), lMatch.captured(1) + lMatch.captured(2)});
    lAt = lMatch.capturedEnd();
  }
}

template <typename T> TTest FieldEquals(T TCriteriaSubject::*aField, T aValue) {
  return [aField, aValue](const TCriteriaSubject& aSubject) { return aSubject.*aField == aValue; };
}

// Adds the installation action a group implies when it doesn't name an action itself.
TCondition ImplyInstallation(const TCondition& aGroup) {
  if (aGroup.NamesAction)
    return aGroup;
  const TTest lTest = aGroup.Test;
  return {[lTest](const TCriteriaSubject& aSubject) {
            return aSubject.DeploymentAction == InstallationAction && lTest(aSubject);
          },
          false};
}

TCondition AllOf(const TCondition& aLeft, const TCondition& aRight) {
  return {[aLeft, aRight](const TCriteriaSubject& aSubject) {
            return aLeft.Test(aSubject) && aRight.Test(aSubject);
          },
          aLeft.NamesAction || aRight.NamesAction};
}

TCondition AnyOf(const QList<TCondition>& aBranches) {
  QList<TTest> lTests;
  bool lNamesAction = false;
  for (const TCondition& lBranch : aBranches) {
    lTests.append(ImplyInstallation(lBranch).Test);
    lNamesAction = lNamesAction || lBranch.NamesAction;
  }
  return {[lTests](const TCriteriaSubject& aSubject) {
            return std::any_of(lTests.begin(), lTests.end(),
                               [&aSubject](const TTest& aTest) { return aTest(aSubject); });
          },
          lNamesAction};
}

class TParser {
public:
  explicit TParser(const QString& aText) : FTokens(Tokenize(aText)) {}

  TCondition ParseAll() {
    const TCondition lCondition = ParseOr();
    if (FPosition != FTokens.size())
      Fail();
    // The whole text is a group too; on a top-level "or" this adds nothing its branches lack.
    return ImplyInstallation(lCondition);
  }

private:
  QList<TToken> FTokens;
  qsizetype FPosition = 0;

  TCondition ParseOr() {
    QList<TCondition> lBranches{ParseAnd()};
    while (Accept("or"))
      lBranches.append(ParseAnd());
    return lBranches.size() == 1 ? lBranches.first() : AnyOf(lBranches);
  }

  TCondition ParseAnd() {
    TCondition lCondition = ParsePrimary();
    while (Accept("and"))
      lCondition = AllOf(lCondition, ParsePrimary());
    return lCondition;
  }

  TCondition ParsePrimary() {
    if (!Accept("("))
      return ParseComparison();
    const TCondition lCondition = ParseOr();
    Expect(")");
    return lCondition;
  }

  TCondition ParseComparison() {
    const QString lProperty = Take(false);
    if (IsSame(lProperty, "CategoryIDs")) {
      Expect("contains");
      const QString lId = TakeGuid();
      return {[lId](const TCriteriaSubject& aSubject) {
                return aSubject.CategoryIds.contains(lId, Qt::CaseInsensitive);
              },
              false};
    }
    const bool lIsEqual = Accept("=");
    if (!lIsEqual)
      Expect("!=");
    if (!lIsEqual && Accept("*"))
      Fail(); // "any action" has no opposite
    const TTest lTest = ParseEquality(lProperty);
    const TTest lResult =
        lIsEqual ? lTest : [lTest](const TCriteriaSubject& aSubject) { return !lTest(aSubject); };
    return {lResult, IsSame(lProperty, "DeploymentAction")};
  }

  // The test for "aProperty = value", reading the value the property takes.
  TTest ParseEquality(const QString& aProperty) {
    for (const TFlagProperty& lFlag : FlagProperties)
      if (IsSame(aProperty, lFlag.Name))
        return FieldEquals(lFlag.Field, TakeFlag());
    if (IsSame(aProperty, "Type"))
      return FieldEquals(&TCriteriaSubject::Type, TakeChoice(TypeNames));
    if (IsSame(aProperty, "DeploymentAction") && Accept("*"))
      return [](const TCriteriaSubject&) { return true; };
    if (IsSame(aProperty, "DeploymentAction"))
      return FieldEquals(&TCriteriaSubject::DeploymentAction, TakeChoice(ActionNames));
    if (IsSame(aProperty, "RevisionNumber"))
      return FieldEquals(&TCriteriaSubject::RevisionNumber, TakeNumber());
    if (IsSame(aProperty, "UpdateID")) {
      const QString lId = TakeGuid();
      return [lId](const TCriteriaSubject& aSubject) { return IsSame(aSubject.UpdateId, lId); };
    }
    Fail();
  }

  // Words and operators compare without regard to case; a quoted text never matches one.
  bool Accept(const QString& aWord) {
    if (FPosition == FTokens.size() || FTokens[FPosition].IsText ||
        !IsSame(FTokens[FPosition].Text, aWord))
      return false;
    ++FPosition;
    return true;
  }

  void Expect(const QString& aWord) {
    if (!Accept(aWord))
      Fail();
  }

  QString Take(bool aIsText) {
    if (FPosition == FTokens.size() || FTokens[FPosition].IsText != aIsText)
      Fail();
    return FTokens[FPosition++].Text;
  }

  int TakeNumber() {
    bool lIsNumber = false;
    const int lNumber = Take(false).toInt(&lIsNumber);
    if (!lIsNumber)
      Fail();
    return lNumber;
  }

  bool TakeFlag() {
    const int lNumber = TakeNumber();
    if (lNumber != 0 && lNumber != 1)
      Fail();
    return lNumber == 1;
  }

  int TakeChoice(const QStringList& aNames) {
    const QString lText = Take(true);
    const auto lFound = std::find_if(aNames.begin(), aNames.end(), [&lText](const QString& aName) {
      return IsSame(aName, lText);
    });
    if (lFound == aNames.end())
      Fail();
    return int(lFound - aNames.begin()) + 1;
  }

  QString TakeGuid() {
    static const QRegularExpression lGuid("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$",
                                          QRegularExpression::CaseInsensitiveOption);
    const QString lText = Take(true);
    if (!lGuid.match(lText).hasMatch())
      Fail();
    return lText;
  }
};

} // namespace

TSearchCriteria TSearchCriteria::Parse(const QString& aText) {
  return TSearchCriteria(TParser(aText).ParseAll().Test);
}

bool TSearchCriteria::Matches(const TCriteriaSubject& aSubject) const {
  return FTest(aSubject);
}

} // namespace sim
