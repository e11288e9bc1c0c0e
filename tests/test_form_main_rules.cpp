// The rules in the window as the user meets them: the rules panel clicked through (add, turn
// off, remove, a refused pattern, a damaged rules file), the update row's menu that proposes a
// rule, and "Select all" leaving out the updates a rule keeps out of it.

#include "form_main_window.h"
#include "log_lines.h"

#include "rules/rule_book.h"
#include "ui/controls/wrapped_text.h"
#include "ui/lists/list_rows.h"
#include "ui/lists/update_and_history_rows.h"
#include "ui/panels/frame_panel_rules.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>

namespace {

constexpr int WaitLimit = 10000;

// The rules the file holds, as another of the program's tools would read them.
std::vector<TUpdateRule> RulesOnDisk(const TFormMainFixture& aFixture) {
  TRuleBook lBook(aFixture.RulesFilePath());
  lBook.Load();
  return lBook.Rules();
}

QStringList Names(const std::vector<TUpdateRule>& aRules) {
  QStringList lNames;
  for (const TUpdateRule& lRule : aRules)
    lNames << lRule.Name;
  return lNames;
}

TUpdateRule KeepingOut(const QString& aName, const QString& aKb) {
  TUpdateRule lRule;
  lRule.Name = aName;
  lRule.Kbs = {aKb};
  lRule.Action = TRuleAction::KeepOutOfSelection;
  return lRule;
}

// Opens the rules panel from the top bar, as a user does, and answers it once it has slid in.
TFramePanelRules* OpenRulesPanel(TFormMain& aForm) {
  UserClick(aForm.IconRules);
  if (!QTest::qWaitFor([&] { return !ShownPanels(aForm).isEmpty(); }, WaitLimit))
    return nullptr;
  return qobject_cast<TFramePanelRules*>(ShownPanels(aForm).last()->Content());
}

// The rules the panel lists, in its order, as their rows show them.
QStringList ListedRules(TFramePanelRules* aPanel) {
  QStringList lNames;
  QWidget* lContent = aPanel->VertScrollBoxRules->widget();
  for (QWidget* lRow : lContent->findChildren<QWidget*>("LayoutRuleRow"))
    lNames << lRow->findChild<QLabel*>("TextRuleName")->text();
  return lNames;
}

} // namespace

class TestFormMainRules : public QObject {
  Q_OBJECT

private slots:
  // A rule typed into the form is kept in the file and listed; its tick turns it off and on, its
  // icon removes it, and the panel says so when none is left.
  void PanelAddsTurnsOffAndRemovesARule() {
    TWindow lWindow;
    TFramePanelRules* lPanel = OpenRulesPanel(lWindow.Form());
    QVERIFY(lPanel);
    QVERIFY(lPanel->TextNoRules->isVisible());
    UserType(lPanel->EditRuleName, "Wait a week");
    UserType(lPanel->EditRuleKbs, "KB5000003, 5000004");
    UserType(lPanel->EditRuleCategories, "Updates");
    UserClick(lPanel->CheckBoxRuleOptional);
    UserType(lPanel->EditRuleDays, "7");
    UserChoose(lPanel->ComboBoxRuleAction, 1);
    UserClick(lPanel->ButtonAddRule);

    TUpdateRule lExpected;
    lExpected.Name = "Wait a week";
    lExpected.Kbs = {"5000003", "5000004"};
    lExpected.Categories = {"Updates"};
    lExpected.Optional = true;
    lExpected.ReleasedWithinDays = 7;
    lExpected.Action = TRuleAction::KeepOutOfSelection;
    QCOMPARE(RulesOnDisk(lWindow), std::vector<TUpdateRule>{lExpected});
    QCOMPARE(ListedRules(lPanel), QStringList{"Wait a week"});
    QVERIFY(!lPanel->TextNoRules->isVisible());
    QVERIFY(!lPanel->TextRuleProblem->isVisible());
    QCOMPARE(lPanel->EditRuleName->text(), QString());

    for (const bool lEnabled : {false, true}) {
      UserClick(lPanel->findChild<QWidget*>("CheckBoxRuleEnabled"));
      QTRY_COMPARE(RulesOnDisk(lWindow).front().Enabled, lEnabled);
      QTRY_COMPARE(lPanel->findChildren<TCheckBox_*>("CheckBoxRuleEnabled").size(), 1);
      QCOMPARE(lPanel->findChild<TCheckBox_*>("CheckBoxRuleEnabled")->Checked(), lEnabled);
    }

    UserClick(lPanel->findChild<QWidget*>("IconRemoveRule"));
    QCOMPARE(RulesOnDisk(lWindow), std::vector<TUpdateRule>());
    QTRY_COMPARE(ListedRules(lPanel), QStringList());
    QVERIFY(lPanel->TextNoRules->isVisible());
  }

  // A rule the book refuses is not kept: the form keeps what was typed and says why, in the
  // program's language, and the next rule that is fine clears the message.
  void RefusedRuleShowsWhy() {
    TWindow lWindow;
    TFramePanelRules* lPanel = OpenRulesPanel(lWindow.Form());
    QVERIFY(lPanel);
    UserType(lPanel->EditRuleName, "Previews");
    UserType(lPanel->EditRuleTitle, "Preview (");
    UserClick(lPanel->ButtonAddRule);
    TUpdateRule lRefused;
    lRefused.Name = "Previews";
    lRefused.TitlePattern = "Preview (";
    QVERIFY(lPanel->TextRuleProblem->isVisible());
    QCOMPARE(lPanel->TextRuleProblem->text(), RuleProblem(lRefused));
    QVERIFY(lPanel->TextRuleProblem->text().contains("Preview ("));
    QCOMPARE(lPanel->EditRuleTitle->text(), "Preview (");
    QVERIFY(!QFile::exists(lWindow.RulesFilePath()));

    UserType(lPanel->EditRuleTitle, "Preview \\(");
    UserClick(lPanel->ButtonAddRule);
    QVERIFY(!lPanel->TextRuleProblem->isVisible());
    QCOMPARE(Names(RulesOnDisk(lWindow)), QStringList{"Previews"});
  }

  // A rules file that can't be read is shown as such when the program starts, and the panel
  // changes nothing: the file keeps every byte. The panel reads the file again when it opens.
  void DamagedFileIsShownAndKept() {
    TWindow lWindow;
    const QByteArray lDamaged = "{\"version\": 1, \"rules\": [";
    lWindow.Restart([&] {
      QFile lFile(lWindow.RulesFilePath());
      QVERIFY(lFile.open(QIODevice::WriteOnly));
      lFile.write(lDamaged);
    });
    TFormMain& lForm = lWindow.Form();
    const QString lProblem = lForm.Engine().Rules().LoadProblem();
    QVERIFY(lProblem.contains(lWindow.RulesFilePath()));
    QVERIFY(lWindow.LogMessages().contains(lProblem));
    TFramePanelRules* lPanel = OpenRulesPanel(lForm);
    QVERIFY(lPanel);
    QVERIFY(lPanel->TextBookProblem->isVisible());
    QCOMPARE(lPanel->TextBookProblem->text(), lProblem);
    QVERIFY(!lPanel->TextNoRules->isVisible());
    QVERIFY(!lPanel->ButtonAddRule->isEnabled());
    UserType(lPanel->EditRuleName, "No drivers");
    UserClick(lPanel->CheckBoxRuleDrivers);
    UserClick(lPanel->ButtonAddRule);
    QFile lFile(lWindow.RulesFilePath());
    QVERIFY(lFile.open(QIODevice::ReadOnly));
    QCOMPARE(lFile.readAll(), lDamaged);

    // Once its owner has removed it, the panel opened again takes rules.
    QVERIFY(lFile.remove());
    UserClick(ShownPanels(lForm).last()->IconHide);
    QVERIFY(QTest::qWaitFor(
        [&] { return lForm.LayoutForm->findChildren<TFrameSidePanel*>().isEmpty(); }, WaitLimit));
    lPanel = OpenRulesPanel(lForm);
    QVERIFY(lPanel);
    QVERIFY(!lPanel->TextBookProblem->isVisible());
    QVERIFY(lPanel->TextNoRules->isVisible());
    QVERIFY(lPanel->ButtonAddRule->isEnabled());
  }

  // The row's menu opens the panel with the rule like the update (by its KB) in the form; added,
  // it hides the update at the next search, whose log names the rule.
  void RowMenuProposesAHidingRule() {
    TWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    QVERIFY(lWindow.Search());
    QWidget* lRow =
        lForm.ListBoxWindowsUpdate->ItemWidget(lWindow.Item(lForm.ListBoxWindowsUpdate, 3));
    QVERIFY(lRow);
    WhenShown<QMenu>([](QMenu* aMenu) { UserChooseEntry(aMenu, "Always hide updates like this"); });
    UserRightClick(lRow->findChild<QWidget*>("text_title"));
    QVERIFY(QTest::qWaitFor([&] { return !ShownPanels(lForm).isEmpty(); }, WaitLimit));
    auto* lPanel = qobject_cast<TFramePanelRules*>(ShownPanels(lForm).last()->Content());
    QVERIFY(lPanel);
    QCOMPARE(lPanel->EditRuleName->text(), "KB5000003");
    QCOMPARE(lPanel->EditRuleKbs->text(), "5000003");
    QCOMPARE(lPanel->EditRuleTitle->text(), QString());
    QCOMPARE(lPanel->ComboBoxRuleAction->currentIndex(), int(TRuleAction::Hide));
    UserClick(lPanel->ButtonAddRule);
    QCOMPARE(Names(RulesOnDisk(lWindow)), QStringList{"KB5000003"});

    UserClick(ShownPanels(lForm).last()->IconHide);
    QVERIFY(QTest::qWaitFor(
        [&] { return lForm.LayoutForm->findChildren<TFrameSidePanel*>().isEmpty(); }, WaitLimit));
    QVERIFY(lWindow.Search());
    QVERIFY(lWindow.LogMessages().contains(
        "Hiding \"Update C (KB5000003)\" by the rule \"KB5000003\"... Succeeded"));
    QVERIFY(!lWindow.Item(lForm.ListBoxWindowsUpdate, 3));
    QVERIFY(lWindow.Item(lForm.ListBoxHidden, 3));
    // The buttons count what the lists hold once the rule has hidden it.
    QCOMPARE(lForm.ButtonWindowsUpdate->TextCount(),
             QString::number(GetUpdateCount(lForm.ListBoxWindowsUpdate)));
    QCOMPARE(lForm.ButtonHidden->TextCount(), QString::number(GetUpdateCount(lForm.ListBoxHidden)));
  }

  // Only an update's own row has the menu.
  void GroupHeaderHasNoMenu() {
    TWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    QVERIFY(lWindow.Search());
    TListBoxItem* lHeader = lForm.ListBoxWindowsUpdate->ItemByIndex(0);
    QVERIFY(IsGroupHeader(*lHeader));
    UserRightClick(lForm.ListBoxWindowsUpdate->ItemWidget(lHeader));
    QTest::qWait(100);
    QVERIFY(!QApplication::activePopupWidget());
  }

  // "Select all" leaves out the updates a rule keeps out, at once when the rule comes after the
  // search, and the box shows that it selected all it could; a second click unticks them all.
  void SelectAllLeavesOutKeptOutUpdates() {
    TWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    QVERIFY(lWindow.Search());
    QCOMPARE(lForm.Engine().Rules().Add(KeepingOut("Not C", "5000003")), QString());
    UserClick(lForm.CheckBoxSelectAll);
    QMap<int, bool> lTicked;
    for (const int lUpdate : {1, 2, 3, 4})
      lTicked[lUpdate] = lWindow.Item(lForm.ListBoxWindowsUpdate, lUpdate)->IsChecked();
    QCOMPARE(lTicked, (QMap<int, bool>{{1, true}, {2, true}, {3, false}, {4, true}}));
    QVERIFY(lForm.CheckBoxSelectAll->Checked());
    QVERIFY(lForm.IconInstall->isEnabled());

    UserClick(lForm.CheckBoxSelectAll);
    for (const int lUpdate : {1, 2, 3, 4})
      QVERIFY(!lWindow.Item(lForm.ListBoxWindowsUpdate, lUpdate)->IsChecked());
    QVERIFY(!lForm.CheckBoxSelectAll->Checked());

    // Turned off, the rule keeps nothing out.
    QCOMPARE(lForm.Engine().Rules().SetEnabled("Not C", false), QString());
    UserClick(lForm.CheckBoxSelectAll);
    QVERIFY(lWindow.Item(lForm.ListBoxWindowsUpdate, 3)->IsChecked());
  }
};

QTEST_MAIN(TestFormMainRules)
#include "test_form_main_rules.moc"
