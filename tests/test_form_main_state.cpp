// What the window shows and allows while idle and while busy, the lists it switches between, and
// the bookkeeping of a running job's updates.

#include "form_main_window.h"

#include "engine/unit_windows_update.h"
#include "lang/unit_defines.h"
#include "ui/controls/icon_names.h"
#include "ui/controls/unit_controls.h"
#include "ui/controls/unit_icons.h"
#include "ui/lists/item_data_keys.h"
#include "ui/lists/item_parts.h"
#include "ui/lists/list_box.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

namespace {

QJsonObject OutdatedAgent() {
  return {{"agent", QJsonObject{{"wuapiVersion", "7.5.7600.256"}}}};
}

TUpdateResultReader Results(const QMap<int, TUpdateOutcome>& aOutcomes) {
  return [aOutcomes](int aUpdateIndex) { return aOutcomes.value(aUpdateIndex); };
}

} // namespace

class TestFormMainState : public QObject {
  Q_OBJECT

private slots:
  void EmptyListOffersOnlyTheSearch() {
    TWindow lWindow;
    QCOMPARE(lWindow.EnabledCommands(), QStringList{"IconSearch"});
    QVERIFY(!CheckBox(lWindow.Form(), "CheckBoxSelectAll")->Checked());
    QVERIFY(!CheckBox(lWindow.Form(), "CheckBoxSelectedByWU")->Checked());
  }

  void CommandsFollowTheTickedRowsAndTheList_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("enabled");
    const QStringList lSelection{"CheckBoxSelectAll", "CheckBoxSelectedByWU"};
    QTest::newRow("nothing ticked")
        << "ButtonWindowsUpdate" << QList<int>() << "" << QStringList{"IconSearch"} + lSelection;
    QTest::newRow("an update ticked")
        << "ButtonWindowsUpdate" << QList<int>{1} << ""
        << QStringList{"IconSearch", "IconDownload", "IconInstall", "IconShowHide"} + lSelection;
    QTest::newRow("every row filtered out") << "ButtonWindowsUpdate" << QList<int>{1} << "zzz"
                                            << QStringList{"IconSearch"} + lSelection;
    QTest::newRow("installed update ticked")
        << "ButtonInstalled" << QList<int>{5} << ""
        << QStringList{"IconSearch", "IconUninstall"} + lSelection;
    QTest::newRow("hidden update ticked") << "ButtonHidden" << QList<int>{6} << ""
                                          << QStringList{"IconSearch", "IconShowHide"} + lSelection;
    QTest::newRow("history") << "ButtonHistory" << QList<int>() << "" << QStringList{"IconSearch"};
  }

  void CommandsFollowTheTickedRowsAndTheList() {
    QFETCH(QString, button);
    QFETCH(QList<int>, ticked);
    QFETCH(QString, filter);
    QFETCH(QStringList, enabled);
    TWindow lWindow;
    QVERIFY(lWindow.Search());
    UserClick(Button(lWindow.Form(), button));
    lWindow.Tick(ticked);
    UserType(lWindow.Form().findChild<QLineEdit*>("EditFilter"), filter);
    QCOMPARE(lWindow.EnabledCommands(), enabled);
  }

  void BusyStatesShowTheStatusAndDisableTheCommands_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("status");
    QTest::newRow("search") << int(osSearch) << "Searching for updates...";
    QTest::newRow("download") << int(osDownload) << "Downloading updates...";
    QTest::newRow("install") << int(osInstall) << "Installing updates...";
    QTest::newRow("uninstall") << int(osUninstall) << "Uninstalling updates...";
  }

  void BusyStatesShowTheStatusAndDisableTheCommands() {
    QFETCH(int, state);
    QFETCH(QString, status);
    TWindow lWindow;
    QVERIFY(lWindow.Search());
    TFormMain& lForm = lWindow.Form();
    lWindow.Tick({1});
    lForm.findChild<TIcon_*>("IconCancel")->setEnabled(false);
    lForm.SetOperationState(TOperationState(state));
    QVERIFY(!lForm.findChild<QWidget*>("LayoutStatus")->isHidden());
    QCOMPARE(lForm.findChild<TText*>("TextStatus")->text(), status);
    QCOMPARE(lForm.findChild<TProgressBar_*>("ProgressBarStatus")->Style(), pbsBusy);
    QVERIFY(lForm.findChild<TIcon_*>("IconCancel")->isEnabled());
    QCOMPARE(lWindow.EnabledCommands(), QStringList());
    for (const char* lSetting : {"ComboBoxServices", "CheckBoxOfflineMode"})
      QVERIFY(!lForm.findChild<QWidget*>(lSetting)->isEnabled());
    TListBox* lList = lForm.ListBoxWindowsUpdate;
    for (int i = 0; i < lList->Count(); ++i)
      QCOMPARE(lList->ItemByIndex(i)->Data("checkbox.enabled").toBool(), false);

    lForm.SetOperationState(osIdle);
    QVERIFY(lForm.findChild<QWidget*>("LayoutStatus")->isHidden());
    for (int i = 0; i < lList->Count(); ++i)
      QCOMPARE(lList->ItemByIndex(i)->Data("checkbox.enabled").toBool(), true);
  }

  // A search starts on empty update lists; the history stays.
  void SearchStateEmptiesTheUpdateLists() {
    TWindow lWindow;
    QVERIFY(lWindow.Search());
    TFormMain& lForm = lWindow.Form();
    QCOMPARE(Button(lForm, "ButtonWindowsUpdate")->TextCount(), "4");
    QCOMPARE(Button(lForm, "ButtonInstalled")->TextCount(), "1");
    QCOMPARE(Button(lForm, "ButtonHidden")->TextCount(), "1");
    UserClick(Button(lForm, "ButtonHistory"));
    const int lHistoryRows = lForm.ListBoxHistory->Count();
    QVERIFY(lHistoryRows > 0);
    lForm.SetOperationState(osSearch);
    for (TListBox* lList :
         {lForm.ListBoxWindowsUpdate, lForm.ListBoxInstalled, lForm.ListBoxHidden})
      QCOMPARE(lList->Count(), 0);
    QCOMPARE(lForm.ListBoxHistory->Count(), lHistoryRows);
    for (const char* lName : {"ButtonWindowsUpdate", "ButtonInstalled", "ButtonHidden"})
      QCOMPARE(Button(lForm, lName)->TextCount(), "0");
  }

  // The agent installer (agent too old) or the offline catalogue offered as the list's row.
  void PseudoUpdateOffersOnlyItsFile_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<int>("purpose");
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<QStringList>("untickedEnabled");
    QTest::addColumn<QStringList>("tickedEnabled");
    QTest::newRow("agent installer")
        << OutdatedAgent() << int(fpAgentInstaller) << "redist/windowsupdateagent-7.6-x64.exe"
        << QStringList() << QStringList{"IconDownload", "IconInstall"};
    QTest::newRow("offline catalogue")
        << QJsonObject() << int(fpOfflineCatalogue) << "offline/wsusscn2.cab"
        << QStringList{"IconSearch"} << QStringList{"IconSearch", "IconDownload"};
  }

  void PseudoUpdateOffersOnlyItsFile() {
    QFETCH(QJsonObject, changes);
    QFETCH(int, purpose);
    QFETCH(QString, filePath);
    QFETCH(QStringList, untickedEnabled);
    QFETCH(QStringList, tickedEnabled);
    TWindow lWindow(changes);
    TFormMain& lForm = lWindow.Form();
    TOfferedFile lUpdate;
    lUpdate.Id = "{7d0e6f4c-1a2b-4c3d-8e9f-0a1b2c3d4e5f}";
    lUpdate.TitleGroup = "Windows Update";
    lUpdate.Url = "http://example.org/" + filePath;
    lUpdate.FilePath = QDir(lWindow.Folder()).filePath(filePath);
    lUpdate.Purpose = purpose;
    AddCustomUpdateItem(lForm.ListBoxWindowsUpdate, lUpdate);
    lForm.RefreshUI();
    const QStringList lSelection{"CheckBoxSelectAll", "CheckBoxSelectedByWU"};
    QCOMPARE(lWindow.EnabledCommands(), untickedEnabled + lSelection);
    UserTick(lForm.ListBoxWindowsUpdate, FindItem(lForm.ListBoxWindowsUpdate, lUpdate.Id));
    QCOMPARE(lWindow.EnabledCommands(), tickedEnabled + lSelection);
  }

  void SelectionCheckBoxesFollowTheRows_data() {
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("byWindowsUpdate");
    QTest::newRow("none") << QList<int>() << "" << false << false;
    QTest::newRow("those Windows Update selects") << QList<int>{1, 3, 4} << "" << false << true;
    QTest::newRow("some of those") << QList<int>{1} << "" << false << false;
    QTest::newRow("every one") << QList<int>{1, 2, 3, 4} << "" << true << false;
    QTest::newRow("every one the filter shows") << QList<int>{3} << "Update C" << true << false;
  }

  void SelectionCheckBoxesFollowTheRows() {
    QFETCH(QList<int>, ticked);
    QFETCH(QString, filter);
    QFETCH(bool, all);
    QFETCH(bool, byWindowsUpdate);
    TWindow lWindow;
    QVERIFY(lWindow.Search());
    UserType(lWindow.Form().findChild<QLineEdit*>("EditFilter"), filter);
    lWindow.Tick(ticked);
    QCOMPARE(CheckBox(lWindow.Form(), "CheckBoxSelectAll")->Checked(), all);
    QCOMPARE(CheckBox(lWindow.Form(), "CheckBoxSelectedByWU")->Checked(), byWindowsUpdate);
  }

  void HideIconFollowsTheList_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("hint");
    QTest::newRow("Windows Update")
        << "ButtonWindowsUpdate" << icon_mark_view_as_hidden << "Hide updates";
    QTest::newRow("Installed") << "ButtonInstalled" << icon_mark_view_as_hidden << "Hide updates";
    QTest::newRow("Hidden") << "ButtonHidden" << icon_mark_view_as_non_hidden
                            << "Unhide hidden updates";
    QTest::newRow("History") << "ButtonHistory" << icon_mark_view_as_hidden << "Hide updates";
  }

  void HideIconFollowsTheList() {
    QFETCH(QString, button);
    QFETCH(QString, icon);
    QFETCH(QString, hint);
    TWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    UserClick(Button(lForm, "ButtonHidden"));
    UserClick(Button(lForm, button));
    auto* lIcon = lForm.findChild<TIcon_*>("IconShowHide");
    QCOMPARE(lIcon->IconData(), LoadIconPath(icon));
    QCOMPARE(lIcon->toolTip(), hint);
  }

  // One list at a time, its button selected; a switch clears the filter.
  void NavigationButtonsSwitchTheList() {
    TWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    auto* lFilter = lForm.findChild<QLineEdit*>("EditFilter");
    const QList<std::pair<QString, TListBox*>> lViews{
        {"ButtonInstalled", lForm.ListBoxInstalled},
        {"ButtonHidden", lForm.ListBoxHidden},
        {"ButtonHistory", lForm.ListBoxHistory},
        {"ButtonWindowsUpdate", lForm.ListBoxWindowsUpdate}};
    for (const auto& [lButton, lListBox] : lViews) {
      UserType(lFilter, "KB");
      UserClick(Button(lForm, lButton));
      QCOMPARE(lForm.ShownListBox(), lListBox);
      QCOMPARE(lFilter->text(), QString());
      for (const auto& [lOther, lOtherList] : lViews) {
        QCOMPARE(Button(lForm, lOther)->Selected(), lOther == lButton);
        QCOMPARE(lOtherList->isHidden(), lOtherList != lListBox);
      }
    }
  }

  // Without an agent session there is no history to show: the button is marked, the list stays.
  void HistoryNeedsTheAgent() {
    TWindow lWindow({{"faults", QJsonArray{QJsonObject{{"call", "Microsoft.Update.Session"},
                                                       {"hresult", "0x80040154"}}}}});
    TFormMain& lForm = lWindow.Form();
    UserClick(Button(lForm, "ButtonInstalled"));
    UserClick(Button(lForm, "ButtonHistory"));
    QVERIFY(Button(lForm, "ButtonHistory")->Selected());
    QCOMPARE(lForm.ShownListBox(), lForm.ListBoxInstalled);
    QVERIFY(!lForm.ListBoxInstalled->isHidden());
    QVERIFY(lForm.ListBoxHistory->isHidden());
  }

  // The count follows a finished job at once; the hidden history list is built when shown.
  void HistoryCounterFollowsAJobWhileAnotherListIsShown() {
    TWindow lWindow;
    QVERIFY(lWindow.Search());
    TFormMain& lForm = lWindow.Form();
    QCOMPARE(Button(lForm, "ButtonHistory")->TextCount(), "2");
    QCOMPARE(lForm.ListBoxHistory->Count(), 0);

    bool lDone = false;
    TWindowsUpdate::OnInstallationCompleted = [&lDone](const auto&, int, auto) { lDone = true; };
    QCOMPARE(TWindowsUpdate::UninstallationUpdates(TWindow::Collection({5})), 0);
    QVERIFY(QTest::qWaitFor([&lDone] { return lDone; }, 10000));
    TWindowsUpdate::OnInstallationCompleted = nullptr;

    lForm.UpdateHistoryCounter();
    QCOMPARE(Button(lForm, "ButtonHistory")->TextCount(), "3");
    QCOMPARE(lForm.ListBoxHistory->Count(), 0);
    UserClick(Button(lForm, "ButtonHistory"));
    QVERIFY(lForm.ListBoxHistory->Count() > 0);
    QCOMPARE(lForm.ListBoxHistory->property("Tag").toInt(), 3);
  }

  // The agent is asked only to abort a job of its own, whether it has a session or not; what
  // runs ends through its own completion, which returns to idle.
  void CancelAsksTheAgentOnlyForItsJob_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<bool>("cancelEnabled");
    QTest::newRow("agent session") << QJsonObject() << QStringList() << false;
    QTest::newRow("no agent session") << OutdatedAgent() << QStringList() << false;
  }

  void CancelAsksTheAgentOnlyForItsJob() {
    QFETCH(QJsonObject, changes);
    QFETCH(QStringList, logged);
    QFETCH(bool, cancelEnabled);
    TWindow lWindow(changes);
    TFormMain& lForm = lWindow.Form();
    // The outdated agent's installer is checked first; the check ends by itself.
    QVERIFY(QTest::qWaitFor([&] {
      TListBox* lList = lForm.ListBoxWindowsUpdate;
      return lList->Count() == 0 ||
             lList->ItemByIndex(1)->Data(ItemPart::StatusText).toString() != "Initializing";
    }));
    lForm.SetOperationState(osDownload);
    const int lBefore = lWindow.LogMessages().size();
    auto* lCancel = lForm.findChild<TIcon_*>("IconCancel");
    UserClick(lCancel);
    QCOMPARE(lWindow.LogMessages().mid(lBefore), logged);
    QCOMPARE(lCancel->isEnabled(), cancelEnabled);
    QVERIFY(!lForm.findChild<QWidget*>("LayoutStatus")->isHidden());
  }

  // ---- Bookkeeping of a job's updates ---------------------------------------------------------

  // A report that jumps from the first update to the fourth announces the three after the first
  // in order; the two passed over show as initializing. Results come as updates finish, and the
  // rest with the job's end.
  void JobUpdatesGetOneLineEachWithTheirResult() {
    TWindow lWindow;
    QVERIFY(lWindow.Search());
    TFormMain& lForm = lWindow.Form();
    const TOperationUse lUse{lForm.ListBoxWindowsUpdate, txt_DownloadProcessItem, usDownloading,
                             TWindow::Collection({1, 2, 3, 4})};
    lForm.ClearAnnouncedUpdates();
    const int lFirstLine = lWindow.LogMessages().size();
    lForm.LogReachedUpdates(lUse, 0);
    lForm.LogReachedUpdates(lUse, 3);
    lForm.LogReachedUpdates(lUse, 2);
    QCOMPARE(lWindow.LogMessages().mid(lFirstLine),
             QStringList({"Downloading \"Security Update A (KB5000001)\"...",
                          "Downloading \"Security Update B (KB5000002)\"...",
                          "Downloading \"Update C (KB5000003)\"...",
                          "Downloading \"Update D (KB5000004)\"..."}));
    QCOMPARE(lForm.LastIndex(), 3);
    QCOMPARE(lForm.AnnouncedUpdates().size(), size_t(4));
    for (const int lUpdate : {1, 2, 3, 4}) {
      TListBoxItem* lItem = lWindow.Item(lForm.ListBoxWindowsUpdate, lUpdate);
      const bool lPassedOver = lUpdate == 2 || lUpdate == 3;
      QCOMPARE(lItem->Data(item_status).toInt() == usInitializing, lPassedOver);
      QCOMPARE(lItem->Data("text_status.text").toString() == "Initializing", lPassedOver);
    }

    lForm.AppendFinishedResults(lUse, Results({{0, {orcSucceeded, 0}},
                                               {1, {orcInProgress, 0}},
                                               {2, {orcFailed, HRESULT(0x80240022)}},
                                               {3, {orcNotStarted, 0}}}));
    QCOMPARE(lForm.AnnouncedUpdates().size(), size_t(2));
    QCOMPARE(lWindow.Item(lForm.ListBoxWindowsUpdate, 3)->Data(item_status).toInt(),
             int(usDownloading));
    lForm.AppendRemainingResults(lUse, Results({{1, {orcAborted, 0}}, {3, {orcInProgress, 0}}}));
    QVERIFY(lForm.AnnouncedUpdates().empty());
    QCOMPARE(
        lWindow.LogMessages().mid(lFirstLine),
        QStringList({"Downloading \"Security Update A (KB5000001)\"... Succeeded",
                     "Downloading \"Security Update B (KB5000002)\"... Aborted",
                     "Downloading \"Update C (KB5000003)\"... Failed (0x80240022). The operation "
                     "failed for every update it included",
                     "Downloading \"Update D (KB5000004)\"... In progress"}));
  }

  // An update whose row has left the list is logged all the same.
  void UpdateWithoutRowIsLoggedOnly() {
    TWindow lWindow;
    QVERIFY(lWindow.Search());
    TFormMain& lForm = lWindow.Form();
    const TOperationUse lUse{lForm.ListBoxInstalled, txt_UninstallationProcessItem, usUninstalling,
                             TWindow::Collection({1, 5})};
    lForm.ClearAnnouncedUpdates();
    lForm.LogReachedUpdates(lUse, 1);
    lForm.AppendRemainingResults(lUse, Results({{0, {orcSucceeded, 0}}, {1, {orcSucceeded, 0}}}));
    QCOMPARE(lWindow.LogMessages().mid(lWindow.LogMessages().size() - 2),
             QStringList({"Uninstalling \"Security Update A (KB5000001)\"... Succeeded",
                          "Uninstalling \"Installed Update E (KB5000005)\"... Succeeded"}));
    QCOMPARE(lWindow.Item(lForm.ListBoxInstalled, 5)->Data(item_status).toInt(),
             int(usUninstalling));
  }
};

QTEST_MAIN(TestFormMainState)
#include "test_form_main_state.moc"
