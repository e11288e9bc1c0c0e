// The main window driven by the keyboard alone: Tab through its controls, the list's keys and the
// window's shortcuts.

#include "form_main_window.h"
#include "ui/lists/item_parts.h"

#include "ui/controls/focus_mark.h"
#include "ui/controls/selectable_text.h"
#include "ui/lists/item_templates.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

namespace {

constexpr int WaitLimit = 10000;

// A searched window that has the keyboard, as the user's active window has.
class TKeyboardWindow : public TWindow {
public:
  TKeyboardWindow() {
    Form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&Form()));
  }

  // Searches with F5, as the icon's hint tells.
  bool SearchByKey() {
    TFormMain& lForm = Form();
    const int lBefore = LogMessages().size();
    Press(Qt::Key_F5);
    return QTest::qWaitFor(
               [&] { return lForm.LayoutStatus->isHidden() && LogMessages().size() > lBefore; },
               WaitLimit) &&
           LogMessages().last().endsWith(QStringLiteral(" Succeeded"));
  }

  // Searched, the list reached by Tab and its first update, under its group's header, made
  // current.
  bool FirstUpdateCurrent() {
    if (!SearchByKey())
      return false;
    UserTabTo(Form().ListBoxWindowsUpdate);
    Press(Qt::Key_Down);
    return true;
  }

  void Press(Qt::Key aKey, Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
    UserPress(&Form(), aKey, aModifiers);
  }

  QWidget* Focused() { return Form().focusWidget(); }

  // The row the list's keyboard is on: a header's title or an update's letter in
  // tests/data/window.json.
  QString CurrentRow(TListBox* aListBox) {
    const TListBoxItem* lItem = aListBox->ItemByIndex(aListBox->CurrentIndex());
    return lItem ? Name(*lItem) : QString();
  }

  // The rows of the list that are ticked.
  QStringList Ticked(TListBox* aListBox) {
    QStringList lTicked;
    for (int i = 0; i < aListBox->Count(); ++i)
      if (aListBox->ItemByIndex(i)->IsChecked())
        lTicked << Name(*aListBox->ItemByIndex(i));
    return lTicked;
  }

private:
  static QString Name(const TListBoxItem& aItem) {
    if (aItem.StyleLookup() == item_update_group_style)
      return "[" + aItem.Data(ItemPart::TitleText).toString() + "]";
    return QString(QChar('A' + aItem.TagString().left(8).toInt() - 1));
  }
};

// The names of the controls Tab goes through from the window until it comes back to the first.
QStringList TabRound(TKeyboardWindow& aWindow, Qt::KeyboardModifiers aModifiers) {
  QStringList lNames;
  for (int i = 0; i < 60; ++i) {
    aWindow.Press(Qt::Key_Tab, aModifiers);
    const QString lName = aWindow.Focused()->objectName();
    if (lNames.contains(lName))
      break;
    lNames << lName;
  }
  return lNames;
}

bool FocusMarkShown(QWidget* aControl) {
  const auto* lMark = aControl->findChild<TFocusMark*>();
  return lMark && lMark->isVisible();
}

} // namespace

class TestFormMainKeyboard : public QObject {
  Q_OBJECT

private slots:
  // Tab and Shift+Tab go round the window's controls in opposite orders, past those that are
  // disabled (the commands nothing is ticked for) or hidden (the other lists, the cancel icon).
  void TabGoesRoundTheWindow() {
    TKeyboardWindow lWindow;
    QVERIFY(lWindow.SearchByKey());
    const QStringList lOrder{"ButtonWindowsUpdate",
                             "ButtonInstalled",
                             "ButtonHidden",
                             "ButtonHistory",
                             "IconSearch",
                             "ListBoxWindowsUpdate",
                             "CheckBoxSelectAll",
                             "CheckBoxSelectedByWU",
                             "IconRules",
                             "EditFilter",
                             "ComboBoxServices",
                             "CheckBoxMicrosoftUpdate",
                             "CheckBoxIncludeSuperseded",
                             "CheckBoxIncludeDrivers",
                             "CheckBoxOfflineMode",
                             "ComboBoxWindowsUpdateGPO",
                             "MemoLog"};
    const QStringList lForward = TabRound(lWindow, Qt::NoModifier);
    QCOMPARE(lForward, lOrder);
    QStringList lBackward = TabRound(lWindow, Qt::ShiftModifier);
    std::reverse(lBackward.begin(), lBackward.end());
    // Shift+Tab starts from the log, where Tab ended, so the log comes round last.
    lBackward.move(lBackward.indexOf("MemoLog"), lBackward.size() - 1);
    QCOMPARE(lBackward, lOrder);
  }

  // The focus mark shows on what Tab reached and goes with the focus.
  void TheFocusMarkFollowsTheKeyboard() {
    TKeyboardWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    TButton_* lButton = Button(lForm, "ButtonInstalled");
    UserTabTo(lButton);
    QVERIFY(FocusMarkShown(lButton));
    lWindow.Press(Qt::Key_Tab);
    QVERIFY(!FocusMarkShown(lButton));
    QVERIFY(FocusMarkShown(Button(lForm, "ButtonHidden")));
  }

  // A list that has the focus before its rows come (the search still running) gives the first of
  // them the focus.
  void RowsThatComeToAFocusedListGetACurrentRow() {
    TKeyboardWindow lWindow;
    TListBox* lList = lWindow.Form().ListBoxWindowsUpdate;
    UserTabTo(lList);
    QCOMPARE(lList->CurrentIndex(), -1);
    QVERIFY(lWindow.SearchByKey());
    QCOMPARE(lWindow.CurrentRow(lList), "[Security Updates]");
  }

  // Down moves the current row over the rows shown, Space ticks it as its check box does; on a
  // header Space ticks the group, Left folds it and Right unfolds it, and Up and Down pass over
  // the folded rows. Home and End reach the ends.
  void TheListsKeys() {
    TKeyboardWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    TListBox* lList = lForm.ListBoxWindowsUpdate;
    QVERIFY(lWindow.SearchByKey());
    UserTabTo(lList);
    QCOMPARE(lWindow.CurrentRow(lList), "[Security Updates]");
    QVERIFY(FocusMarkShown(lList->viewport()));
    lWindow.Press(Qt::Key_Down);
    lWindow.Press(Qt::Key_Space);
    lWindow.Press(Qt::Key_Down);
    lWindow.Press(Qt::Key_Down);
    lWindow.Press(Qt::Key_Down);
    lWindow.Press(Qt::Key_Space);
    QCOMPARE(lWindow.CurrentRow(lList), "D");
    QCOMPARE(lWindow.Ticked(lList), QStringList({"B", "D"}));
    QVERIFY(lForm.IconInstall->isEnabled());

    lWindow.Press(Qt::Key_Home);
    QCOMPARE(lWindow.CurrentRow(lList), "[Security Updates]");
    lWindow.Press(Qt::Key_Space);
    QCOMPARE(lWindow.Ticked(lList), QStringList({"[Security Updates]", "B", "A", "D"}));
    lWindow.Press(Qt::Key_Left);
    lWindow.Press(Qt::Key_Down);
    QCOMPARE(lWindow.CurrentRow(lList), "[Updates]");
    lWindow.Press(Qt::Key_Up);
    lWindow.Press(Qt::Key_Right);
    lWindow.Press(Qt::Key_Down);
    QCOMPARE(lWindow.CurrentRow(lList), "B");
    lWindow.Press(Qt::Key_End);
    QCOMPARE(lWindow.CurrentRow(lList), "C");
    lWindow.Press(Qt::Key_PageUp);
    QCOMPARE(lWindow.CurrentRow(lList), "[Security Updates]");
    lWindow.Press(Qt::Key_PageDown);
    QCOMPARE(lWindow.CurrentRow(lList), "C");
  }

  // Enter on an update's row opens its information, as its information icon does; Escape
  // closes it.
  void EnterShowsTheInformationAndEscapeClosesIt() {
    TKeyboardWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    QVERIFY(lWindow.FirstUpdateCurrent());
    lWindow.Press(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(ShownPanels(lForm).size(), 1, WaitLimit);
    QCOMPARE(Tag(ShownPanels(lForm).first()), int(sptUpdateInfo));
    QCOMPARE(ShownPanels(lForm).first()->findChild<TSelectableText*>("TextValue")->Text(),
             lWindow.Update(2)->Title());
    lWindow.Press(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(lForm.LayoutForm->findChildren<TFrameSidePanel*>().isEmpty(),
                             WaitLimit);
  }

  // The menu key and Shift+F10 open an update's menu, as a right click on its row does.
  void TheMenuKeysOpenTheRowsMenu_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
  }

  void TheMenuKeysOpenTheRowsMenu() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TKeyboardWindow lWindow;
    QVERIFY(lWindow.FirstUpdateCurrent());
    QString lOpened;
    WhenShown<QMenu>([&lOpened](QMenu* aMenu) {
      lOpened = aMenu->objectName();
      QTest::keyClick(aMenu, Qt::Key_Escape);
    });
    lWindow.Press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(lOpened, "MenuUpdate");
  }

  // Ticked by Space, installed by Enter on the install icon.
  void InstallsFromTheKeyboard() {
    TKeyboardWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    QVERIFY(lWindow.FirstUpdateCurrent());
    lWindow.Press(Qt::Key_Down);
    lWindow.Press(Qt::Key_Space);
    UserTabTo(lForm.IconInstall);
    lWindow.Press(Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return lWindow.Update(1)->IsInstalled(); }, WaitLimit));
  }

  // Hidden with Space on the hide icon; the Hidden list chosen with Space on its button, and the
  // update unhidden there with Enter.
  void HidesAndUnhidesByKeys() {
    TKeyboardWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    QVERIFY(lWindow.FirstUpdateCurrent());
    lWindow.Press(Qt::Key_Space);
    UserTabTo(lForm.IconShowHide);
    lWindow.Press(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(lWindow.Update(2)->IsHidden(), WaitLimit);

    UserTabTo(Button(lForm, "ButtonHidden"));
    lWindow.Press(Qt::Key_Space);
    QVERIFY(lForm.ListBoxHidden->isVisible());
    UserTabTo(lForm.ListBoxHidden);
    while (lWindow.CurrentRow(lForm.ListBoxHidden) != "B")
      lWindow.Press(Qt::Key_Down);
    lWindow.Press(Qt::Key_Space);
    UserTabTo(lForm.IconShowHide);
    lWindow.Press(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!lWindow.Update(2)->IsHidden(), WaitLimit);
  }

  // A command that is disabled runs by no key: neither the icon's Enter or Space, nor F5 while a
  // search is running.
  void ADisabledCommandIgnoresItsKeys() {
    TKeyboardWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    QVERIFY(lWindow.SearchByKey());
    QVERIFY(!lForm.IconInstall->isEnabled());
    const int lBefore = lWindow.LogMessages().size();
    for (const Qt::Key lKey : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
      QTest::keyClick(lForm.IconInstall, lKey);
    lWindow.Press(Qt::Key_F5);
    QVERIFY(!lForm.IconSearch->isEnabled());
    lWindow.Press(Qt::Key_F5);
    QVERIFY(QTest::qWaitFor([&] { return lForm.LayoutStatus->isHidden(); }, WaitLimit));
    QCOMPARE(lWindow.LogMessages().mid(lBefore),
             QStringList({"Searching for updates...", "Searching for updates... Succeeded"}));
  }

  // Ctrl+F puts the focus in the filter box, where Ctrl+A selects its text, as it selects the
  // log's; in the list Ctrl+A ticks every row as "Select all" does, and again leaves them ticked.
  // The hints name the keys.
  void TheWindowsShortcuts() {
    TKeyboardWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    QVERIFY(lWindow.SearchByKey());
    lWindow.Press(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(lWindow.Focused(), lForm.EditFilter);
    QTest::keyClicks(lForm.EditFilter, "Update");
    lWindow.Press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(lForm.EditFilter->selectedText(), "Update");
    QVERIFY(lWindow.Ticked(lForm.ListBoxWindowsUpdate).isEmpty());
    UserTabTo(lForm.MemoLog);
    lWindow.Press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(lForm.MemoLog->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n'),
             lForm.MemoLog->toPlainText());
    QVERIFY(lWindow.Ticked(lForm.ListBoxWindowsUpdate).isEmpty());

    UserTabTo(lForm.ListBoxWindowsUpdate);
    lWindow.Press(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(lWindow.Ticked(lForm.ListBoxWindowsUpdate),
             QStringList({"[Security Updates]", "B", "A", "[Updates]", "D", "C"}));
    lWindow.Press(Qt::Key_A, Qt::ControlModifier);
    QVERIFY(lForm.CheckBoxSelectAll->Checked());

    QCOMPARE(lForm.IconSearch->toolTip(), "Check for updates (F5)");
    QVERIFY(lForm.EditFilter->toolTip().endsWith("Ctrl+F"));
    QVERIFY(lForm.CheckBoxSelectAll->toolTip().endsWith("Ctrl+A"));
  }
};

QTEST_MAIN(TestFormMainKeyboard)
#include "test_form_main_keyboard.moc"
