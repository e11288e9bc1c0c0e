// The rules applied by the engine after each search, online and offline: a hiding rule hides the
// updates to install it matches, with a line naming it, and any rule keeps what it matches out of
// "select all"; rules can be ignored, previewed, and a rules file that can't be used applies
// nothing and is told.

#include "engine_fixture.h"
#include "log_lines.h"

#include "sim/offline_catalogue.h"

#include <QTest>

namespace {

// The rules file the engines of a test read, named through CORVALLE_RULES while the test runs.
class TRulesFile {
public:
  explicit TRulesFile(const QByteArray& aContents = {}) {
    if (!aContents.isEmpty()) {
      QFile lFile(Path());
      lFile.open(QIODevice::WriteOnly);
      lFile.write(aContents);
    }
    qputenv(TRuleBook::FileVariable, Path().toUtf8());
  }
  ~TRulesFile() { qunsetenv(TRuleBook::FileVariable); }
  QString Path() const { return FFolder.filePath(QStringLiteral("rules.json")); }

private:
  QTemporaryDir FFolder;
};

TUpdateRule Rule(const QString& aName, TRuleAction aAction,
                 const std::function<void(TUpdateRule&)>& aCriteria) {
  TUpdateRule lRule;
  lRule.Name = aName;
  lRule.Action = aAction;
  aCriteria(lRule);
  return lRule;
}

// Update C is matched by two hiding rules, the first acting; A and B (security updates) are kept
// out of "select all"; D only by a rule turned off; the hidden F and the installed E by rules too,
// which leave them as they are.
void AddRules(TUpdateEngine& aEngine) {
  TRuleBook& lBook = aEngine.Rules();
  QCOMPARE(lBook.Add(Rule("Updates C", TRuleAction::Hide,
                          [](auto& r) { r.TitlePattern = QStringLiteral("^update c"); })),
           QString());
  QCOMPARE(lBook.Add(Rule("Security", TRuleAction::KeepOutOfSelection,
                          [](auto& r) { r.Categories = {QStringLiteral("Security Updates")}; })),
           QString());
  QCOMPARE(lBook.Add(Rule("KB C", TRuleAction::Hide,
                          [](auto& r) { r.Kbs = {QStringLiteral("5000003")}; })),
           QString());
  QCOMPARE(lBook.Add(Rule("Off", TRuleAction::Hide,
                          [](auto& r) {
                            r.Kbs = {QStringLiteral("5000004")};
                            r.Enabled = false;
                          })),
           QString());
  QCOMPARE(lBook.Add(Rule("E and F", TRuleAction::Hide,
                          [](auto& r) {
                            r.Kbs = {QStringLiteral("5000005"), QStringLiteral("5000006")};
                          })),
           QString());
}

QString HideLine(const QString& aTitle, const QString& aRule) {
  return QStringLiteral("Hiding \"%1\" by the rule \"%2\"... Succeeded").arg(aTitle, aRule);
}

QStringList RulesKeepingOut(TUpdateEngine& aEngine) {
  QStringList lRules;
  for (const int lNumber : {1, 2, 3, 4, 5, 6})
    lRules << aEngine.RuleKeepingOut({UpdateId(lNumber)});
  return lRules;
}

} // namespace

class TestEngineRules : public QObject {
  Q_OBJECT

private slots:
  void HidesWhatAHidingRuleMatchesAfterEachSearch() {
    TRulesFile lRules;
    TEngineFixture lFixture;
    AddRules(lFixture.Engine());
    const TEngineFixture::TMark lMark = lFixture.Mark();
    QVERIFY(lFixture.Search());
    QCOMPARE(lFixture.LogTexts(lMark.Log),
             QStringList({SearchLine, SearchLine + " Succeeded",
                          HideLine("Update C (KB5000003)", "Updates C")}));
    QCOMPARE(lFixture.Events.Names.mid(lMark.Events).filter("moved"),
             QStringList({"moved to Hidden"}));
    QCOMPARE(lFixture.StoredIds("hidden"), QStringList({UpdateId(3), UpdateId(6)}));
    QCOMPARE(lFixture.Engine().HiddenByRules(),
             (std::map<QString, QString>{{UpdateId(3), "Updates C"}}));
    QCOMPARE(RulesKeepingOut(lFixture.Engine()),
             QStringList({"Security", "Security", "Updates C", "", "", "E and F"}));

    // What a rule hid stays hidden; the next search has nothing left to hide.
    const TEngineFixture::TMark lAgain = lFixture.Mark();
    QVERIFY(lFixture.Search());
    QCOMPARE(lFixture.LogTexts(lAgain.Log), QStringList({SearchLine, SearchLine + " Succeeded"}));
    QVERIFY(lFixture.Engine().HiddenByRules().empty());
  }

  // The rules change what "select all" leaves out at once; ignored, they keep nothing out and
  // hide nothing.
  void FollowsTheRulesAsTheyChangeAndCanIgnoreThem() {
    TRulesFile lRules;
    TEngineFixture lFixture;
    QVERIFY(lFixture.Search());
    QCOMPARE(
        lFixture.Engine().Rules().Add(Rule("D", TRuleAction::KeepOutOfSelection,
                                           [](auto& r) { r.Kbs = {QStringLiteral("5000004")}; })),
        QString());
    QCOMPARE(lFixture.Engine().RuleKeepingOut({UpdateId(4)}), QString("D"));
    QCOMPARE(lFixture.Engine().Rules().SetEnabled("D", false), QString());
    QCOMPARE(lFixture.Engine().RuleKeepingOut({UpdateId(4)}), QString());

    AddRules(lFixture.Engine());
    lFixture.Engine().SetRulesIgnored(true);
    const int lMark = lFixture.LogSize();
    QVERIFY(lFixture.Search());
    QCOMPARE(lFixture.LogTexts(lMark), QStringList({SearchLine, SearchLine + " Succeeded"}));
    QCOMPARE(lFixture.StoredIds("hidden"), QStringList({UpdateId(6)}));
    QCOMPARE(RulesKeepingOut(lFixture.Engine()), QStringList(6, QString()));
  }

  // A preview tells what the rules would hide and stores nothing.
  void APreviewHidesNothing() {
    TRulesFile lRules;
    TEngineFixture lFixture;
    AddRules(lFixture.Engine());
    lFixture.Engine().SetRulesPreview(true);
    const int lMark = lFixture.LogSize();
    QVERIFY(lFixture.Search());
    QCOMPARE(lFixture.LogTexts(lMark), QStringList({SearchLine, SearchLine + " Succeeded"}));
    QCOMPARE(lFixture.StoredIds("hidden"), QStringList({UpdateId(6)}));
    QCOMPARE(lFixture.Engine().HiddenByRules(),
             (std::map<QString, QString>{{UpdateId(3), "Updates C"}}));
  }

  void AppliesTheRulesOffline() {
    TRulesFile lRules;
    TEngineFixture lFixture;
    QCOMPARE(lFixture.Engine().Rules().Add(
                 Rule("A", TRuleAction::Hide, [](auto& r) { r.TitlePattern = "Update A"; })),
             QString());
    const QString lCatalogue = QDir(lFixture.Folder()).filePath("catalogue.cab");
    sim::TOfflineCatalogue::Write(lFixture.Machine().Machine(), lCatalogue);
    lFixture.Engine().SetOffline(true);
    lFixture.Engine().Agent().OfflineCataloguePath = lCatalogue;
    lFixture.Engine().UseCatalogueAsItIs();
    const int lMark = lFixture.LogSize();
    QVERIFY(lFixture.Search());
    QCOMPARE(lFixture.LogTexts(lMark),
             QStringList({SearchLine, SearchLine + " Succeeded",
                          HideLine("Security Update A (KB5000001)", "A")}));
    QVERIFY(lFixture.StoredIds("hidden").contains(UpdateId(1)));
  }

  // An update the agent refuses to hide keeps its line with the agent's answer, is not told as
  // hidden, and stays out of "select all".
  void AnUpdateTheAgentWontHideStaysOutOfSelection() {
    TRulesFile lRules;
    TEngineFixture lFixture(WithUpdates({{4, {{"isMandatory", true}}}}));
    QCOMPARE(lFixture.Engine().Rules().Add(Rule(
                 "D", TRuleAction::Hide, [](auto& r) { r.Kbs = {QStringLiteral("5000004")}; })),
             QString());
    const int lMark = lFixture.LogSize();
    QVERIFY(lFixture.Search());
    const QStringList lLines = lFixture.LogTexts(lMark);
    QCOMPARE(lLines.size(), 3);
    QVERIFY2(lLines[2].startsWith("Hiding \"Update D (KB5000004)\" by the rule \"D\"... ") &&
                 !lLines[2].endsWith("Succeeded"),
             qPrintable(lLines[2]));
    QVERIFY(lFixture.Engine().HiddenByRules().empty());
    QCOMPARE(lFixture.Engine().RuleKeepingOut({UpdateId(4)}), QString("D"));
  }

  // The file is told at the start and kept; no rule of it applies.
  void ADamagedRulesFileIsToldAndAppliesNothing() {
    const QByteArray lContents(
        "{\"version\": 2, \"rules\": [{\"name\": \"all\", \"title\": \".\"}]}");
    TRulesFile lRules(lContents);
    TEngineFixture lFixture;
    QCOMPARE(lFixture.LogTexts().first(),
             "The rules file " + lRules.Path() +
                 " can't be used, so it is kept as it is and not written to: its version is 2, "
                 "but this program knows version 1");
    QVERIFY(lFixture.Search());
    QCOMPARE(lFixture.StoredIds("hidden"), QStringList({UpdateId(6)}));
    QFile lFile(lRules.Path());
    QVERIFY(lFile.open(QIODevice::ReadOnly));
    QCOMPARE(lFile.readAll(), lContents);
  }
};

QTEST_GUILESS_MAIN(TestEngineRules)
#include "test_engine_rules.moc"
