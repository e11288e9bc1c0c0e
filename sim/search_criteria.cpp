#include "search_criteria.h"

#include <QList>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace sim {

namespace {

using TTest = std::function<bool(const TCriteriaSubject&)>;

// A parsed piece of criteria and whether it names DeploymentAction itself, which decides
// whether the implied installation action applies to the top-level branch it is part of.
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
const QStringList UpdateTypeNames = {"Software", "Driver"};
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

// Adds the installation action a branch implies when it doesn't name an action itself.
TTest ImplyInstallation(const TCondition& aBranch) {
  if (aBranch.NamesAction)
    return aBranch.Test;
  const TTest lTest = aBranch.Test;
  return [lTest](const TCriteriaSubject& aSubject) {
    return aSubject.DeploymentAction == InstallationAction && lTest(aSubject);
  };
}

TCondition AllOf(const TCondition& aLeft, const TCondition& aRight) {
  return {[aLeft, aRight](const TCriteriaSubject& aSubject) {
            return aLeft.Test(aSubject) && aRight.Test(aSubject);
          },
          aLeft.NamesAction || aRight.NamesAction};
}

TTest AnyOf(const QList<TTest>& aTests) {
  return [aTests](const TCriteriaSubject& aSubject) {
    return std::any_of(aTests.begin(), aTests.end(),
                       [&aSubject](const TTest& aTest) { return aTest(aSubject); });
  };
}

// A comparison's value as written: a quoted text, a whole number, or "*".
struct TValue {
  enum TKind { vkText, vkNumber, vkAny } Kind;
  QString Text;
};

// The properties besides the flags.
const QStringList ValueProperties = {"Type", "DeploymentAction", "RevisionNumber", "UpdateID",
                                     "CategoryIDs"};

class TParser {
public:
  explicit TParser(const QString& aText) : FTokens(Tokenize(aText)) {}

  // "or" joins the top level's groups and nothing else.
  TTest ParseAll() {
    QList<TTest> lBranches{ImplyInstallation(ParseGroup())};
    while (Accept("or"))
      lBranches.append(ImplyInstallation(ParseGroup()));
    if (FPosition != FTokens.size())
      Fail();
    return lBranches.size() == 1 ? lBranches.first() : AnyOf(lBranches);
  }

  bool BreaksRules() const { return FBreaksRules; }

private:
  QList<TToken> FTokens;
  qsizetype FPosition = 0;
  bool FBreaksRules = false;

  TCondition ParseGroup() {
    TCondition lCondition = ParsePrimary();
    while (Accept("and"))
      lCondition = AllOf(lCondition, ParsePrimary());
    return lCondition;
  }

  TCondition ParsePrimary() {
    if (!Accept("("))
      return ParseComparison();
    const TCondition lCondition = ParseGroup();
    Expect(")");
    return lCondition;
  }

  TCondition ParseComparison() {
    const QString lProperty = TakeProperty();
    const QString lOperator = TakeOperator();
    const TValue lValue = TakeValue();
    const bool lNamesAction = IsSame(lProperty, "DeploymentAction");
    if (const std::optional<TTest> lTest = Compare(lProperty, lOperator, lValue))
      return {*lTest, lNamesAction};
    FBreaksRules = true;
    return {[](const TCriteriaSubject&) { return false; }, lNamesAction};
  }

  // The test of a comparison; none when the agent refuses it.
  static std::optional<TTest> Compare(const QString& aProperty, const QString& aOperator,
                                      const TValue& aValue) {
    const bool lIsCategories = IsSame(aProperty, "CategoryIDs");
    if (IsSame(aOperator, "contains") != lIsCategories)
      return std::nullopt;
    if (lIsCategories) {
      if (!IsGuid(aValue))
        return std::nullopt;
      return [lId = aValue.Text](const TCriteriaSubject& aSubject) {
        return aSubject.CategoryIds.contains(lId, Qt::CaseInsensitive);
      };
    }
    const std::optional<TTest> lTest = Equality(aProperty, aValue);
    if (aOperator == "=" || !lTest)
      return lTest;
    if (!IsSame(aProperty, "Type"))
      return std::nullopt; // the agent compares only Type by "!="
    return [lEqual = *lTest](const TCriteriaSubject& aSubject) { return !lEqual(aSubject); };
  }

  // The test for "aProperty = aValue"; none when the property doesn't take the value.
  static std::optional<TTest> Equality(const QString& aProperty, const TValue& aValue) {
    for (const TFlagProperty& lFlag : FlagProperties)
      if (IsSame(aProperty, lFlag.Name)) {
        if (aValue.Kind != TValue::vkNumber || (aValue.Text != "0" && aValue.Text != "1"))
          return std::nullopt;
        return FieldEquals(lFlag.Field, aValue.Text == "1");
      }
    if (IsSame(aProperty, "DeploymentAction") && aValue.Kind == TValue::vkAny)
      return [](const TCriteriaSubject&) { return true; };
    if (IsSame(aProperty, "Type") || IsSame(aProperty, "DeploymentAction")) {
      const bool lIsType = IsSame(aProperty, "Type");
      const int lChoice = ChoiceOf(aValue, lIsType ? UpdateTypeNames : ActionNames);
      if (lChoice == 0)
        return std::nullopt;
      return lIsType ? FieldEquals(&TCriteriaSubject::Type, lChoice)
                     : FieldEquals(&TCriteriaSubject::DeploymentAction, lChoice);
    }
    if (IsSame(aProperty, "RevisionNumber")) {
      bool lFits = false;
      const int lNumber = aValue.Text.toInt(&lFits);
      if (aValue.Kind != TValue::vkNumber || !lFits)
        return std::nullopt;
      return FieldEquals(&TCriteriaSubject::RevisionNumber, lNumber);
    }
    if (!IsGuid(aValue)) // UpdateID, the one property left
      return std::nullopt;
    return [lId = aValue.Text](const TCriteriaSubject& aSubject) {
      return IsSame(aSubject.UpdateId, lId);
    };
  }

  // The place of a text value among aNames, counted from 1; 0 when it is none of them.
  static int ChoiceOf(const TValue& aValue, const QStringList& aNames) {
    if (aValue.Kind != TValue::vkText)
      return 0;
    const auto lFound = std::find_if(aNames.begin(), aNames.end(), [&aValue](const QString& aName) {
      return IsSame(aName, aValue.Text);
    });
    return lFound == aNames.end() ? 0 : int(lFound - aNames.begin()) + 1;
  }

  static bool IsGuid(const TValue& aValue) {
    static const QRegularExpression lGuid("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$",
                                          QRegularExpression::CaseInsensitiveOption);
    return aValue.Kind == TValue::vkText && lGuid.match(aValue.Text).hasMatch();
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

  QString TakeProperty() {
    for (const TFlagProperty& lFlag : FlagProperties)
      if (Accept(lFlag.Name))
        return lFlag.Name;
    for (const QString& lName : ValueProperties)
      if (Accept(lName))
        return lName;
    Fail();
  }

  QString TakeOperator() {
    for (const QString& lOperator :
         {QStringLiteral("="), QStringLiteral("!="), QStringLiteral("contains")})
      if (Accept(lOperator))
        return lOperator;
    Fail();
  }

  TValue TakeValue() {
    static const QRegularExpression lNumber("^[0-9]+$");
    if (FPosition == FTokens.size())
      Fail();
    const TToken lToken = FTokens[FPosition++];
    if (lToken.IsText)
      return {TValue::vkText, lToken.Text};
    if (lToken.Text == "*")
      return {TValue::vkAny, lToken.Text};
    if (!lNumber.match(lToken.Text).hasMatch())
      Fail();
    return {TValue::vkNumber, lToken.Text};
  }
};

} // namespace

TSearchCriteria TSearchCriteria::Parse(const QString& aText) {
  TParser lParser(aText);
  TTest lTest = lParser.ParseAll();
  return TSearchCriteria(std::move(lTest), lParser.BreaksRules());
}

void TSearchCriteria::CheckRules() const {
  if (FBreaksRules)
    Fail();
}

bool TSearchCriteria::Matches(const TCriteriaSubject& aSubject) const {
  return FTest(aSubject);
}

} // namespace sim
