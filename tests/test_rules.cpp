// The rules library: what a rule matches of the demo machine's catalogue, the problems of a rule,
// the rules file (kept, refused, damaged) and the rule proposed for an update.

#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "rules/rule_book.h"
#include "rules/rule_json.h"
#include "rules/rule_matcher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The day the table's ages are counted from.
const QDateTime Today(QDate(2026, 12, 13), QTime(0, 0), Qt::UTC);

// Reads the demo machine's catalogue from the source tree and turns each entry of its "updates"
// array into a rule subject. A file that can't be opened reads as empty bytes, which parse to no
// "updates" array, so the list comes back empty.
std::vector<TRuleSubject> DemoCatalogue() {
  QFile lFile(QStringLiteral(CORVALLE_SOURCE_DIR "/resources/machines/demo.json"));
  lFile.open(QIODevice::ReadOnly);
  std::vector<TRuleSubject> lSubjects;
  // Optional is set when the agent would not pick the update on its own or the update is
  // browse-only. Released is parsed as ISO 8601, and a missing or unparsable time gives an invalid
  // QDateTime.
  for (const QJsonValue lUpdate : QJsonDocument::fromJson(lFile.readAll())["updates"].toArray()) {
    TRuleSubject lSubject{
        .Title = lUpdate["title"].toString(),
        .Kbs = lUpdate["kbArticleIds"].toVariant().toStringList(),
        .Categories = {},
        .Driver = lUpdate["type"].toString() == QLatin1String("driver"),
        .Optional = !lUpdate["autoSelectOnWebSites"].toBool() || lUpdate["browseOnly"].toBool(),
        .Released =
            QDateTime::fromString(lUpdate["lastDeploymentChangeTime"].toString(), Qt::ISODate)};
    // Categories arrive as objects, and only their "name" is kept, because rules name categories
    // by their text.
    for (const QJsonValue lCategory : lUpdate["categories"].toArray())
      lSubject.Categories << lCategory["name"].toString();
    lSubjects.push_back(lSubject);
  }
  return lSubjects;
}

// Builds a subject that has only a title and KB numbers. Every other field stays as TRuleSubject's
// defaults leave it, so only title and KB criteria can decide a match.
TRuleSubject Titled(const QString& aTitle, const QStringList& aKbs = {}) {
  TRuleSubject lSubject;
  lSubject.Title = aTitle;
  lSubject.Kbs = aKbs;
  return lSubject;
}

// Builds one matcher for the given rules and runs every catalogue subject through FirstMatch, in
// catalogue order. Each matched update gives one "rule name:title" entry and unmatched ones give
// none, so the list's size is the number of updates any rule took.
QStringList Matched(const std::vector<TUpdateRule>& aRules) {
  const TRuleMatcher lMatcher(aRules);
  QStringList lMatched;
  for (const TRuleSubject& lSubject : DemoCatalogue())
    if (const TUpdateRule* lRule = lMatcher.FirstMatch(lSubject, Today))
      lMatched << lRule->Name + QLatin1Char(':') + lSubject.Title;
  return lMatched;
}

// Names a default rule, then lets the lambda set its criteria. Table rows can then state only the
// fields they care about.
TUpdateRule Rule(const QString& aName, const std::function<void(TUpdateRule&)>& aCriteria) {
  TUpdateRule lRule;
  lRule.Name = aName;
  aCriteria(lRule);
  return lRule;
}

// If the file can't be opened this returns empty bytes, which a comparison with the expected
// contents then reports.
QByteArray ReadAll(const QString& aPath) {
  QFile lFile(aPath);
  lFile.open(QIODevice::ReadOnly);
  return lFile.readAll();
}

// A failed QVERIFY here returns only from this helper. It marks the test failed, but the caller
// goes on.
void WriteAll(const QString& aPath, const QByteArray& aContents) {
  QFile lFile(aPath);
  QVERIFY(lFile.open(QIODevice::WriteOnly));
  lFile.write(aContents);
}

} // namespace

class TestRules : public QObject {
  Q_OBJECT

private slots:
  // Each test function starts with the language table set up and an empty code, so problem texts
  // come out in the default English that the tables expect. cleanup tears the table down, so a
  // test that sets "ru" doesn't leak into the next one.
  void init() {
    TLanguage::Initialize();
    TLanguage::SetLangCode(QString());
  }
  void cleanup() { TLanguage::Finalize(); }

  // Each kind of criterion alone, two together (each must match), and a rule turned off.
  void MatchesTheDemoCatalogue_data() {
    // Each row gives a rule, the number of catalogue updates it takes, and one title that must be
    // among them. An empty title skips that last check.
    QTest::addColumn<TUpdateRule>("rule");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("oneOf");
    QTest::newRow("kb") << Rule("r", [](auto& r) { r.Kbs = {"5034441"}; }) << 1
                        << "2024-01 Security Update for Windows 10 Version 22H2 for x64-based "
                           "Systems (KB5034441)";
    // The word-bounded pattern finds "Preview" in 3 catalogue titles, which shows that title
    // patterns ignore letter case.
    QTest::newRow("title, letter case aside")
        << Rule("r", [](auto& r) { r.TitlePattern = "\\bpreview\\b"; }) << 3
        << "2026-11 Cumulative Update Preview for Windows 10 Version 22H2 for x64-based Systems "
           "(KB5071873)";
    // A rule matches when the update has any one of the listed categories. "nothing" names none,
    // and "definition updates" still finds 7 despite its letter case.
    QTest::newRow("category, letter case aside") << Rule("r", [](auto& r) {
      r.Categories = {"nothing", "definition updates"};
    }) << 7 << "Update for Windows Security platform - KB5007651 (Version 1.0.2611.30001)";
    QTest::newRow("drivers") << Rule("r", [](auto& r) { r.Drivers = true; }) << 38
                             << "Synaptics - Mouse - 19.5.35.85";
    QTest::newRow("optional: not selected by the agent, or browse-only")
        << Rule("r", [](auto& r) { r.Optional = true; }) << 42
        << "Feature update to Windows 11, version 25H2";
    // The age is counted back from Today, not from the clock, so the count of 12 stays fixed.
    QTest::newRow("released fewer than 7 days ago")
        << Rule("r", [](auto& r) { r.ReleasedWithinDays = 7; }) << 12
        << "Security Intelligence Update for Microsoft Defender Antivirus - KB2267602 (Version "
           "1.467.298.0)";
    // Both criteria must hold. Of the 38 drivers, only the 20 whose title starts with the pattern,
    // letter case aside, are taken.
    QTest::newRow("drivers and a title") << Rule("r", [](auto& r) {
      r.Drivers = true;
      r.TitlePattern = "^intel";
    }) << 20 << "INTEL - System - 10.1.18838.8284";
    // The KB alone already takes this one update. The title pattern must also match it for the
    // count to stay at 1.
    QTest::newRow("kb and a title")
        << Rule("r",
                [](auto& r) {
                  r.Kbs = {"2267602"};
                  r.TitlePattern = "1\\.467\\.298";
                })
        << 1
        << "Security Intelligence Update for Microsoft Defender Antivirus - KB2267602 (Version "
           "1.467.298.0)";
    QTest::newRow("category and an age") << Rule("r", [](auto& r) {
      r.Categories = {"Security Updates"};
      r.ReleasedWithinDays = 30;
    }) << 7 << "Security Update for Microsoft Office 2016 (KB5002804) 64-Bit Edition";
    // The same drivers criterion would take 38 updates, but a disabled rule takes none.
    QTest::newRow("turned off") << Rule("r", [](auto& r) {
      r.Drivers = true;
      r.Enabled = false;
    }) << 0 << QString();
    // An unparsable pattern makes the rule match nothing instead of failing the whole match.
    QTest::newRow("an invalid pattern matches nothing")
        << Rule("r", [](auto& r) { r.TitlePattern = "(Preview"; }) << 0 << QString();
  }
  // Every rule in the table is named "r", hence the "r:" prefix on the expected title.
  void MatchesTheDemoCatalogue() {
    QFETCH(TUpdateRule, rule);
    QFETCH(int, count);
    QFETCH(QString, oneOf);
    const QStringList lMatched = Matched({rule});
    QCOMPARE(lMatched.size(), count);
    if (!oneOf.isEmpty())
      QVERIFY2(lMatched.contains("r:" + oneOf), qPrintable(lMatched.join('\n')));
  }

  // An update matched by two rules is the first's, in the list's order.
  void TheFirstRuleThatMatchesActs() {
    // With previews first, they take their 3 updates. Optional keeps 42 - 3 = 39, which shows
    // those 3 previews are also optional. Reversed, optional takes all 42 first, so previews is
    // left with 0.
    const TUpdateRule lPreviews = Rule("previews", [](auto& r) { r.TitlePattern = "Preview"; });
    const TUpdateRule lOptional = Rule("optional", [](auto& r) {
      r.Optional = true;
      r.Action = TRuleAction::KeepOutOfSelection;
    });
    const QStringList lMatched = Matched({lPreviews, lOptional});
    QCOMPARE(lMatched.filter(QRegularExpression("^previews:")).size(), 3);
    QCOMPARE(lMatched.filter(QRegularExpression("^optional:")).size(), 42 - 3);
    QCOMPARE(Matched({lOptional, lPreviews}).filter(QRegularExpression("^previews:")).size(), 0);
  }

  // Each row gives a rule and the one problem RuleProblem reports for it. An empty text means the
  // rule is valid.
  void RuleProblems_data() {
    QTest::addColumn<TUpdateRule>("rule");
    QTest::addColumn<QString>("problem");
    QTest::newRow("valid") << Rule("r", [](auto& r) { r.Kbs = {"5034441"}; }) << QString();
    // A name of only blanks counts as no name.
    QTest::newRow("no name") << Rule("  ", [](auto& r) { r.Drivers = true; })
                             << "A rule needs a name";
    QTest::newRow("no criterion") << Rule("Nothing", [](auto&) {})
                                  << "The rule \"Nothing\" matches nothing: give it KB numbers, a "
                                     "title pattern, categories, drivers, optional updates or an "
                                     "age in days";
    QTest::newRow("invalid pattern")
        << Rule("Previews", [](auto& r) { r.TitlePattern = "(Preview"; })
        << "The rule \"Previews\": the title pattern \"(Preview\" is not a valid regular "
           "expression: missing closing parenthesis";
    QTest::newRow("not a KB number") << Rule("K", [](auto& r) { r.Kbs = {"50344x1"}; })
                                     << "The rule \"K\": \"50344x1\" is not a KB number";
    // Drivers is set so that the negative age is the rule's only problem.
    QTest::newRow("negative age") << Rule("Old", [](auto& r) {
      r.Drivers = true;
      r.ReleasedWithinDays = -1;
    }) << "The rule \"Old\": the age in days can't be negative";
  }
  // RuleProblem reports a single text, the first problem found, or an empty string for a valid
  // rule.
  void RuleProblems() {
    QFETCH(TUpdateRule, rule);
    QFETCH(QString, problem);
    QCOMPARE(RuleProblem(rule), problem);
  }

  // Only the wrapping sentence is translated. The regular expression's own message stays as
  // QRegularExpression words it.
  void RuleProblemsAreTranslated() {
    TLanguage::SetLangCode("ru");
    QCOMPARE(RuleProblem(Rule("Previews", [](auto& r) { r.TitlePattern = "(Preview"; })),
             QString("Правило \"Previews\": шаблон заголовка \"(Preview\" не является допустимым "
                     "регулярным выражением: missing closing parenthesis"));
  }

  // Changes are written at once, whole, and read back the same; a missing file holds no rules and
  // is not made by reading it. A file named in a folder that doesn't exist is not written, nor
  // its folder made: the name is mistyped more likely than not.
  void KeepsRulesInItsFile() {
    // The "config" folder doesn't exist, so Add reports a write failure instead of making the
    // folder.
    QTemporaryDir lFolder;
    const QString lMistyped = lFolder.filePath("config/corvalle/rules.json");
    QVERIFY(TRuleBook(lMistyped)
                .Add(Rule("No drivers", [](auto& r) { r.Drivers = true; }))
                .startsWith("Could not write the rules file " + lMistyped));
    QVERIFY(!QFileInfo::exists(lFolder.filePath("config")));
    // A missing file loads as an empty book, and loading must not create it.
    const QString lPath = lFolder.filePath("rules.json");
    TRuleBook lBook(lPath);
    QVERIFY(lBook.Load());
    QVERIFY(lBook.Rules().empty());
    QVERIFY(!QFile::exists(lPath));
    QSignalSpy lChanged(&lBook, &TRuleBook::Changed);
    const TUpdateRule lDrivers = Rule("No drivers", [](auto& r) { r.Drivers = true; });
    const TUpdateRule lWait = Rule("Wait 7 days", [](auto& r) {
      r.ReleasedWithinDays = 7;
      r.Action = TRuleAction::KeepOutOfSelection;
    });
    // Add returns an empty string on success and the problem text on refusal.
    QCOMPARE(lBook.Add(lDrivers), QString());
    QCOMPARE(lBook.Add(lWait), QString());
    // Names are compared without regard to letter case, so "NO DRIVERS" clashes with "No drivers".
    // SetEnabled below likewise finds "no drivers".
    QCOMPARE(lBook.Add(Rule("NO DRIVERS", [](auto& r) { r.Kbs = {"1"}; })),
             QString("There is a rule named \"NO DRIVERS\" already"));
    // Only the start is compared, since the rest is the regular expression's own message.
    QCOMPARE(lBook.Add(Rule("Bad", [](auto& r) { r.TitlePattern = "["; })).left(30),
             QString("The rule \"Bad\": the title patt"));
    QCOMPARE(lBook.SetEnabled("no drivers", false), QString());
    QCOMPARE(lBook.Remove("Missing"), QString("There is no rule named \"Missing\""));
    // Two adds and one SetEnabled succeeded. "At least" leaves room for other emissions.
    QVERIFY(lChanged.count() >= 3);

    // The whole-object comparison means unset criteria are not written at all. The default action
    // is stored as "hide", and a disabled rule keeps "enabled": false.
    const QJsonObject lFile = QJsonDocument::fromJson(ReadAll(lPath)).object();
    QCOMPARE(lFile["version"].toInt(), 1);
    QCOMPARE(
        lFile["rules"][0].toObject(),
        QJsonObject(
            {{"name", "No drivers"}, {"enabled", false}, {"action", "hide"}, {"drivers", true}}));
    QCOMPARE(lFile["rules"][1]["action"].toString(), QString("keep_out_of_selection"));

    // A second book reads back equal rules in the same order, including the disabled flag.
    TRuleBook lAgain(lPath);
    QVERIFY(lAgain.Load());
    TUpdateRule lDriversOff = lDrivers;
    lDriversOff.Enabled = false;
    QCOMPARE(lAgain.Rules(), (std::vector<TUpdateRule>{lDriversOff, lWait}));
    // A change made through another book meanwhile is kept.
    QCOMPARE(lAgain.Remove("Wait 7 days"), QString());
    QCOMPARE(lBook.Add(Rule("Previews", [](auto& r) { r.TitlePattern = "Preview"; })), QString());
    QCOMPARE(lBook.Rules().size(), size_t(2));
    QCOMPARE(lBook.Rules()[1].Name, QString("Previews"));
  }

  // A file that can't be used is reported, and neither read in part nor written.
  void KeepsADamagedFileAsItIs_data() {
    // Each row gives file contents and a fragment the load problem must contain.
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("reason");
    // The text breaks off inside the array. The reason continues with the parser's own message
    // after the parenthesis.
    QTest::newRow("not JSON") << QByteArray("{\"version\": 1, \"rules\": [") << "it is not JSON (";
    QTest::newRow("unknown version") << QByteArray("{\"version\": 2, \"rules\": []}")
                                     << "its version is 2, but this program knows version 1";
    // A top-level array has no "version", so it is reported like a missing one, as null.
    QTest::newRow("not an object")
        << QByteArray("[]") << "its version is null, but this program knows version 1";
    QTest::newRow("no version") << QByteArray("{\"rules\": []}")
                                << "its version is null, but this program knows version 1";
    QTest::newRow("no rules") << QByteArray("{\"version\": 1}") << "it has no list \"rules\"";
    // Rules are counted from 1 in the problem. A key the format doesn't know refuses the whole
    // file.
    QTest::newRow("unknown key")
        << QByteArray("{\"version\": 1, \"rules\": [{\"name\": \"a\", \"kbs\": [\"1\"]}]}")
        << "its rule 1 has the unknown key \"kbs\"";
    QTest::newRow("value of the wrong kind")
        << QByteArray("{\"version\": 1, \"rules\": [{\"name\": \"a\", \"drivers\": \"yes\"}]}")
        << "its rule 1 has a value of the wrong kind for \"drivers\"";
    // An action string outside the known ones is reported as a value of the wrong kind.
    QTest::newRow("unknown action") << QByteArray("{\"version\": 1, \"rules\": [{\"name\": \"a\", "
                                                  "\"drivers\": true, \"action\": \"x\"}]}")
                                    << "its rule 1 has a value of the wrong kind for \"action\"";
    // The first rule is valid, yet the second's problem refuses the whole file. The reason carries
    // RuleProblem's text.
    QTest::newRow("invalid pattern")
        << QByteArray("{\"version\": 1, \"rules\": [{\"name\": \"a\", \"drivers\": true}, "
                      "{\"name\": \"b\", \"title\": \"(\"}]}")
        << "its rule 2 can't be used: The rule \"b\": the title pattern";
    // Duplicate names inside the file are caught without regard to letter case, as Add catches
    // them.
    QTest::newRow("two rules of one name")
        << QByteArray("{\"version\": 1, \"rules\": [{\"name\": \"a\", \"drivers\": true}, "
                      "{\"name\": \"A\", \"optional\": true}]}")
        << "its rule 2 can't be used: There is a rule named \"A\" already";
  }
  // After a refused load the book holds nothing. Add and Remove return the load problem itself,
  // and the file's bytes stay exactly as written.
  void KeepsADamagedFileAsItIs() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);
    QTemporaryDir lFolder;
    const QString lPath = lFolder.filePath("rules.json");
    WriteAll(lPath, contents);
    TRuleBook lBook(lPath);
    QVERIFY(!lBook.Load());
    QVERIFY(lBook.Rules().empty());
    const QString lProblem = lBook.LoadProblem();
    QVERIFY2(lProblem.startsWith("The rules file " + lPath +
                                 " can't be used, so it is kept as it is and not written to: "),
             qPrintable(lProblem));
    QVERIFY2(lProblem.contains(reason), qPrintable(lProblem));
    QCOMPARE(lBook.Add(Rule("Drivers", [](auto& r) { r.Drivers = true; })), lProblem);
    QCOMPARE(lBook.Remove("a"), lProblem);
    QCOMPARE(ReadAll(lPath), contents);
  }

  // A file that can't be read or written names the system's reason.
  void ReportsAFileItCantReadOrWrite() {
    // The path names a folder, so Load fails and reports the system's reason in parentheses.
    QTemporaryDir lFolder;
    TRuleBook lFolderBook(lFolder.path());
    QVERIFY(!lFolderBook.Load());
    QVERIFY(lFolderBook.LoadProblem().contains("it can't be read ("));
    // A plain file now stands where the folder "file" should be. Loading finds no rules file and
    // succeeds empty, but writing must fail, and the refused rule is not kept in memory.
    WriteAll(lFolder.filePath("file"), "x");
    const QString lPath = lFolder.filePath("file/rules.json");
    TRuleBook lBook(lPath);
    QVERIFY(lBook.Load());
    QVERIFY(lBook.Add(Rule("Drivers", [](auto& r) { r.Drivers = true; }))
                .startsWith("Could not write the rules file " + lPath + ": "));
    QVERIFY(lBook.Rules().empty());
  }

  // The file named by CORVALLE_RULES, else the user's configuration folder.
  void FindsItsFile() {
    // The variable wins when set. It is unset afterwards so that the fallback path, and any later
    // test, see none.
    qputenv(TRuleBook::FileVariable, "/somewhere/rules.json");
    QCOMPARE(TRuleBook::DefaultFilePath(), QString("/somewhere/rules.json"));
    qunsetenv(TRuleBook::FileVariable);
    QVERIFY(TRuleBook::DefaultFilePath().endsWith("/corvalle/rules.json"));
  }

  // By KB when the update has one; otherwise by the title's stem, which matches the update's
  // other releases and not other updates.
  void ProposesARuleLikeAnUpdate_data() {
    // Each row gives an update's KBs and title, the proposed rule's expected name, other titles it
    // must match and titles it must miss.
    QTest::addColumn<QStringList>("kbs");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("matches");
    QTest::addColumn<QStringList>("misses");
    // With a KB the name is "KB" plus the number and no title pattern is made, so there is nothing
    // further to match or miss.
    QTest::newRow("kb") << QStringList{"890830"}
                        << "Windows Malicious Software Removal Tool x64 - v5.154 (KB890830)"
                        << "KB890830" << QStringList() << QStringList();
    // The trailing version is dropped from the name, and the pattern accepts the same update with
    // another version.
    QTest::newRow("version at the end")
        << QStringList() << "Windows Subsystem for Linux Update - 5.10.102.2"
        << "Windows Subsystem for Linux Update"
        << QStringList{"Windows Subsystem for Linux Update - 5.10.16"} << QStringList();
    // A version inside the title becomes "…" in the name and the parenthesised build is dropped.
    // Another product line that shares the surrounding words must still be missed.
    QTest::newRow("versions in the middle and in parentheses")
        << QStringList()
        << "Microsoft Edge-Stable Channel Version 157 Update for x64 based Editions (Build "
           "157.0.4651.123)"
        << "Microsoft Edge-Stable Channel … Update for x64 based Editions"
        << QStringList{"Microsoft Edge-Stable Channel Version 156 Update for x64 based Editions "
                       "(Build 156.0.4571.120)"}
        << QStringList{"Microsoft Edge WebView2 Runtime Version 157 Update for x64 based "
                       "Editions (Build 157.0.4643.58)"};
    // The leading year-month is dropped. The parentheses, "+" and "." of the title are taken
    // literally, so a title without them is missed.
    QTest::newRow("a date, and characters of patterns")
        << QStringList() << "2026-11 Update (x64) for C++ 2.0 Runtime"
        << "Update (x64) for C++ … Runtime"
        << QStringList{"2027-01 Update (x64) for C++ 2.1 Runtime"}
        << QStringList{"2027-01 Update x64 for C 2.1 Runtime"};
    // A driver's trailing version is dropped, and another vendor with the same device class is
    // missed.
    QTest::newRow("driver") << QStringList() << "Intel(R) Corporation - HIDClass - 2.2.1.384"
                            << "Intel(R) Corporation - HIDClass"
                            << QStringList{"Intel(R) Corporation - HIDClass - 2.3.0.1"}
                            << QStringList{"HP Inc. - HIDClass - 2.1.1.0"};
  }
  // A proposed rule always hides, passes RuleProblem, copies the KBs and has a title pattern
  // exactly when there are no KBs.
  void ProposesARuleLikeAnUpdate() {
    QFETCH(QStringList, kbs);
    QFETCH(QString, title);
    QFETCH(QString, name);
    QFETCH(QStringList, matches);
    QFETCH(QStringList, misses);
    const TUpdateRule lRule = RuleLike(kbs, title);
    QCOMPARE(lRule.Name, name);
    QCOMPARE(lRule.Action, TRuleAction::Hide);
    QCOMPARE(RuleProblem(lRule), QString());
    QCOMPARE(lRule.Kbs, kbs);
    QCOMPARE(lRule.TitlePattern.isEmpty(), !kbs.isEmpty());
    const TRuleMatcher lMatcher({lRule});
    // The original title and each expected match are tried with the row's KBs. Misses get no KBs,
    // so only the title can decide.
    for (const QString& lTitle : QStringList{title} + matches)
      QVERIFY2(lMatcher.FirstMatch(Titled(lTitle, kbs), Today), qPrintable(lTitle));
    for (const QString& lTitle : misses)
      QVERIFY2(!lMatcher.FirstMatch(Titled(lTitle), Today), qPrintable(lTitle));
  }

  // Every update of the demo machine is matched by the rule proposed for it.
  void ARuleLikeAnUpdateMatchesIt() {
    // Every update of the demo catalogue is run through the rule proposed for it, with its real
    // fields, so that any title shape in the catalogue is covered.
    for (const TRuleSubject& lSubject : DemoCatalogue()) {
      const TUpdateRule lRule = RuleLike(lSubject.Kbs, lSubject.Title);
      QVERIFY2(TRuleMatcher({lRule}).FirstMatch(lSubject, Today), qPrintable(lSubject.Title));
    }
  }
};

// No widgets are made, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestRules)
#include "test_rules.moc"
