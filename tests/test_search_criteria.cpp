/*
 * Checks sim::TSearchCriteria, which reads the update agent's search-criteria text and decides
 * whether a TCriteriaSubject satisfies it. Parse throws EOleSysError with WU_E_INVALID_CRITERIA
 * for text out of the language's form. CheckRules throws the same code for well-formed text that
 * asks for comparisons the agent refuses, and Matches evaluates the parsed criteria against a
 * subject. The tests call them in that order, Parse, then CheckRules, then Matches, and ErrorOf
 * turns a thrown error into its code so that a refusal is compared rather than aborting the test.
 */
#include "sim/search_criteria.h"

#include <QTest>
#include <functional>

using sim::TCriteriaSubject;
using sim::TSearchCriteria;

// Lets TCriteriaSubject be a column type of the data tables.
Q_DECLARE_METATYPE(TCriteriaSubject)

namespace {

// The ids are written in lower case, so rows that upper-case them can show that ids and GUIDs are
// compared without regard to letter case.
const QString UpdateId = "5d1c3a0e-8f4b-4c52-9a51-1f0e6c2b7a01";
const QString ZeroId = "00000000-0000-0000-0000-000000000000";
const QString SecurityCategory = "0fa1201d-4330-4fa8-8ae9-b877473b6441";

// The text the program sends with every search.
const QString EverythingText = "(IsInstalled = 0 and IsHidden = 0) or (IsInstalled = 1 and "
                               "IsHidden = 0) or (IsHidden = 1) or (DeploymentAction = *)";

constexpr quint32 InvalidCriteria = 0x80240032; // WU_E_INVALID_CRITERIA

// The HRESULT aCall fails with; 0 when it works.
quint32 ErrorOf(const std::function<void()>& aCall) {
  // Only EOleSysError is caught. Any other exception escapes and fails the test on its own.
  try {
    aCall();
  } catch (const EOleSysError& lError) {
    return quint32(lError.ErrorCode());
  }
  return 0;
}

} // namespace

class TestSearchCriteria : public QObject {
  Q_OBJECT

private slots:
  // Each row gives criteria text, a subject and whether the subject satisfies it. Each subject
  // sets only the fields named in its initializer.
  void MatchesSubjects_data() {
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<TCriteriaSubject>("subject");
    QTest::addColumn<bool>("matches");
    const TCriteriaSubject lOffered{.UpdateId = UpdateId, .RevisionNumber = 201};
    const TCriteriaSubject lInstalled{.UpdateId = UpdateId, .IsInstalled = true};
    const TCriteriaSubject lHidden{.UpdateId = UpdateId, .IsHidden = true};
    const TCriteriaSubject lHiddenRemoval{
        .UpdateId = UpdateId, .DeploymentAction = 2, .IsHidden = true};
    const TCriteriaSubject lHiddenDetection{
        .UpdateId = UpdateId, .DeploymentAction = 3, .IsHidden = true};
    const TCriteriaSubject lDriver{.UpdateId = UpdateId, .Type = 2};
    const TCriteriaSubject lSecurity{.UpdateId = UpdateId, .CategoryIds = {SecurityCategory}};
    const TCriteriaSubject lUninstallable{
        .UpdateId = UpdateId, .DeploymentAction = 2, .IsInstalled = true};
    const TCriteriaSubject lInstalledBrowsable{
        .UpdateId = UpdateId, .IsInstalled = true, .BrowseOnly = true};

    // A flag is compared with 0 or 1. lOffered leaves IsInstalled unset and satisfies "= 0".
    QTest::newRow("flag equal") << "IsInstalled = 0" << lOffered << true;
    QTest::newRow("flag differs") << "IsInstalled = 0" << lInstalled << false;
    // Parentheses and operators need no blanks around them.
    QTest::newRow("no blanks") << "(IsInstalled=1)and(IsHidden=0)" << lInstalled << true;
    // Tabs and line breaks count as blanks too.
    QTest::newRow("other blanks") << "\t IsAssigned = 0\n" << lOffered << true;
    // Keywords, property names and quoted values ignore letter case. The first branch already
    // holds for lInstalled, so the "or" branch doesn't matter.
    QTest::newRow("any case") << "isinstalled = 1 AND ISHIDDEN = 0 Or Type = 'DRIVER'" << lInstalled
                              << true;
    QTest::newRow("type") << "Type = 'Driver'" << lDriver << true;
    QTest::newRow("type not equal") << "Type != 'Driver'" << lDriver << false;
    // "!=" is accepted for Type, and it holds here because lOffered's type differs from the one
    // that answers to 'Driver'.
    QTest::newRow("type not equal, other") << "type != 'driver'" << lOffered << true;
    // A conjunction of the id and the revision holds only when both match lOffered.
    QTest::newRow("revision") << "UpdateID = '" + UpdateId + "' and RevisionNumber = 201"
                              << lOffered << true;
    QTest::newRow("other revision") << "RevisionNumber = 200" << lOffered << false;
    QTest::newRow("id in capitals")
        << "UpdateId = '" + UpdateId.toUpper() + "'" << lOffered << true;
    QTest::newRow("contains") << "CategoryIDs contains '" + SecurityCategory.toUpper() + "'"
                              << lSecurity << true;
    QTest::newRow("contains, absent")
        << "CategoryIDs CONTAINS '" + SecurityCategory + "'" << lOffered << false;
    // "and" binds tighter than "or", so this reads as IsInstalled = 1 or (IsHidden = 1 and
    // BrowseOnly = 1) and holds for lInstalled. Read the other way, (IsInstalled = 1 or IsHidden =
    // 1) and BrowseOnly = 1 would fail, since lInstalled is not browse-only.
    QTest::newRow("and before or, right")
        << "IsInstalled = 1 or IsHidden = 1 and BrowseOnly = 1" << lInstalled << true;
    QTest::newRow("and before or, left")
        << "IsHidden = 1 and BrowseOnly = 1 or IsInstalled = 1" << lInstalled << true;
    QTest::newRow("groups in parentheses")
        << "(IsInstalled = 0 and IsHidden = 1) or (IsInstalled = 1 and IsHidden = 0)" << lInstalled
        << true;
    QTest::newRow("nested parentheses")
        << "((IsInstalled = 1) and ((BrowseOnly = 1) and IsAssigned = 0))" << lInstalledBrowsable
        << true;

    // A group that doesn't name DeploymentAction only finds updates offered for installation.
    QTest::newRow("implied installation") << "IsInstalled = 1" << lUninstallable << false;
    QTest::newRow("named action") << "IsInstalled = 1 and DeploymentAction = 'Uninstallation'"
                                  << lUninstallable << true;
    QTest::newRow("action in any case")
        << "deploymentaction = 'UNINSTALLATION'" << lUninstallable << true;
    // "*" accepts whatever action the subject has.
    QTest::newRow("any action") << "DeploymentAction = * and IsHidden = 1" << lHiddenDetection
                                << true;
    // The left branch names no action, so it implies installation and rejects the detection
    // subject. The right branch wants uninstallation, so nothing matches.
    QTest::newRow("each or branch is a group")
        << "IsHidden = 1 or DeploymentAction = 'Uninstallation'" << lHiddenDetection << false;
    QTest::newRow("other branch names the action")
        << "IsHidden = 1 or DeploymentAction = 'Uninstallation'" << lHiddenRemoval << true;
    // The parenthesised condition belongs to the same "and" group, so the action named outside it
    // still applies to it.
    QTest::newRow("parentheses alone make no group")
        << "(IsInstalled = 1) and DeploymentAction = 'Uninstallation'" << lUninstallable << true;
    QTest::newRow("action inside parentheses")
        << "IsHidden = 1 and (DeploymentAction = 'Detection')" << lHiddenDetection << true;

    // History entries carry installation as their action, as the caller gives them.
    QTest::newRow("history, zero id")
        << "UpdateID = '" + ZeroId + "'" << TCriteriaSubject{.UpdateId = ZeroId} << true;
    QTest::newRow("history, other id") << "UpdateID = '" + ZeroId + "'" << lOffered << false;
  }

  // Every row here must pass CheckRules before Matches is asked, so the rows only use comparisons
  // the agent allows.
  void MatchesSubjects() {
    QFETCH(QString, criteria);
    QFETCH(TCriteriaSubject, subject);
    QFETCH(bool, matches);
    const TSearchCriteria lCriteria = TSearchCriteria::Parse(criteria);
    QCOMPARE(ErrorOf([&] { lCriteria.CheckRules(); }), 0u);
    QCOMPARE(lCriteria.Matches(subject), matches);
  }

  // Flag bits 0 to 4 stand for IsInstalled, IsHidden, BrowseOnly, IsAssigned and
  // AutoSelectOnWebSites. With 5 actions and 2 types that makes 32 × 5 × 2 = 320 subjects, and the
  // four "or" groups together must accept each one.
  void EverythingTextMatchesEveryUpdate() {
    const TSearchCriteria lCriteria = TSearchCriteria::Parse(EverythingText);
    QCOMPARE(ErrorOf([&] { lCriteria.CheckRules(); }), 0u);
    for (int lFlags = 0; lFlags < 32; ++lFlags)
      for (int lAction = 0; lAction <= 4; ++lAction)
        for (int lType = 1; lType <= 2; ++lType) {
          const TCriteriaSubject lSubject{.UpdateId = UpdateId,
                                          .Type = lType,
                                          .DeploymentAction = lAction,
                                          .IsInstalled = bool(lFlags & 1),
                                          .IsHidden = bool(lFlags & 2),
                                          .BrowseOnly = bool(lFlags & 4),
                                          .IsAssigned = bool(lFlags & 8),
                                          .AutoSelectOnWebSites = bool(lFlags & 16)};
          // The message names the combination that failed, so a failure can be traced to its bits.
          QVERIFY2(
              lCriteria.Matches(lSubject),
              qPrintable(
                  QString("flags %1, action %2, type %3").arg(lFlags).arg(lAction).arg(lType)));
        }
  }

  // Criteria out of the language's form fail as the search starts; criteria of the right form
  // that ask what the agent refuses fail only as it runs, at its end.
  void InvalidCriteriaAreRejected_data() {
    // atEnd false means Parse itself throws InvalidCriteria. atEnd true means Parse succeeds and
    // only CheckRules throws.
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<bool>("atEnd");
    // Empty and blank text are out of form, not an empty condition that matches all.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "  " << false;
    QTest::newRow("unknown property") << "Title = 'x'" << false;
    QTest::newRow("missing operator") << "IsInstalled 0" << false;
    QTest::newRow("missing value") << "IsInstalled =" << false;
    QTest::newRow("doubled operator") << "IsInstalled == 0" << false;
    QTest::newRow("unknown character") << "IsInstalled = 0 && IsHidden = 0" << false;
    QTest::newRow("dangling and") << "IsInstalled = 0 and" << false;
    QTest::newRow("doubled or") << "IsInstalled = 0 or or IsHidden = 0" << false;
    QTest::newRow("trailing condition") << "IsInstalled = 0 IsHidden = 0" << false;
    QTest::newRow("unclosed parenthesis") << "(IsInstalled = 0" << false;
    QTest::newRow("extra parenthesis") << "IsInstalled = 0)" << false;
    QTest::newRow("empty parentheses") << "()" << false;
    QTest::newRow("unterminated quote") << "Type = 'Driver" << false;
    // A property name in quotes is out of form, as is an unquoted word given as a value.
    QTest::newRow("quoted property") << "'IsInstalled' = 0" << false;
    QTest::newRow("word as value") << "Type = Driver" << false;
    QTest::newRow("negative revision") << "RevisionNumber = -1" << false;
    QTest::newRow("id unquoted") << "UpdateID = " + UpdateId << false;
    // "or" is accepted only at the top level, so an "or" under an "and", alone in parentheses, or
    // nested deeper is refused while parsing.
    QTest::newRow("or under and") << "IsInstalled = 0 and (IsHidden = 0 or IsHidden = 1)" << false;
    QTest::newRow("or in parentheses") << "(IsInstalled = 1 or IsHidden = 1)" << false;
    QTest::newRow("or deeper down")
        << "((IsInstalled = 1) or IsHidden = 1) or Type = 'Driver'" << false;
    // The refused comparison doesn't end parsing early: the dangling "(" after it still fails in
    // Parse, because the form of the whole text is checked before any rule.
    QTest::newRow("malformed after a refused comparison") << "IsInstalled = 2 and (" << false;

    // Flags accept only the numbers 0 and 1. A quoted number, "*", a number where a quoted name is
    // expected, or an unknown name all parse but are refused.
    QTest::newRow("flag 2") << "IsInstalled = 2" << true;
    QTest::newRow("flag as text") << "IsInstalled = '0'" << true;
    QTest::newRow("flag any") << "IsHidden = *" << true;
    QTest::newRow("type as number") << "Type = 2" << true;
    QTest::newRow("unknown type") << "Type = 'Firmware'" << true;
    QTest::newRow("unknown action") << "DeploymentAction = 'Removal'" << true;
    QTest::newRow("revision as text") << "RevisionNumber = '201'" << true;
    QTest::newRow("revision too large") << "RevisionNumber = 99999999999" << true;
    QTest::newRow("id not a guid") << "UpdateID = 'KB5034441'" << true;
    QTest::newRow("category equal") << "CategoryIDs = '" + SecurityCategory + "'" << true;
    QTest::newRow("contains on flag") << "IsInstalled contains 1" << true;
    QTest::newRow("category not a guid") << "CategoryIDs contains 'Security Updates'" << true;
    // "!=" parses for every property, but in these rows it is refused for flags, ids, actions and
    // revisions. Type is the one property that accepts it elsewhere in these tables.
    QTest::newRow("not equal, flag") << "IsHidden != 1" << true;
    QTest::newRow("not equal, id") << "UpdateID != '" + ZeroId + "'" << true;
    QTest::newRow("not equal, action") << "DeploymentAction != 'Installation'" << true;
    QTest::newRow("not any action") << "DeploymentAction != *" << true;
    QTest::newRow("not equal, revision") << "RevisionNumber != 1" << true;
    // The refusal sits in the last branch, so CheckRules looks through every branch rather than
    // stopping at the first acceptable one.
    QTest::newRow("refused in the last branch")
        << "IsInstalled = 0 or (IsHidden = 1 and Type != 'Driver') or IsHidden != 0" << true;
  }

  // For atEnd rows the parse is done afresh inside ErrorOf, so that CheckRules' error, not
  // Parse's, is what gets compared.
  void InvalidCriteriaAreRejected() {
    QFETCH(QString, criteria);
    QFETCH(bool, atEnd);
    QCOMPARE(ErrorOf([&] { TSearchCriteria::Parse(criteria); }), atEnd ? 0u : InvalidCriteria);
    if (atEnd)
      QCOMPARE(ErrorOf([&] { TSearchCriteria::Parse(criteria).CheckRules(); }), InvalidCriteria);
  }
};

QTEST_GUILESS_MAIN(TestSearchCriteria)
#include "test_search_criteria.moc"
