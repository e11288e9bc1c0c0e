// What the window shows and allows while idle and while busy, and the lists it switches between.

#include "catalogue_server.h"
#include "form_main_window.h"

#include "lang/text_keys.h"
#include "sim/offline_catalogue.h"
#include "sim/simulated_programs.h"
#include "ui/controls/check_box_control.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/icon_loader.h"
#include "ui/controls/icon_names.h"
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

constexpr int WaitLimit = 10000;

// The machine's agent takes its time from now on: a job started now is seen running.
void SlowDown(TWindow& aWindow) {
  aWindow.Machine().Machine().SetFact("timing", QJsonObject{{"timeScale", 1},
                                                            {"searchSeconds", 600},
                                                            {"downloadBytesPerSecond", 1},
                                                            {"installSecondsPerUpdate", 600},
                                                            {"uninstallSecondsPerUpdate", 600}});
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

  // Each operation as the user starts it, slowed down so that it is seen running; the cancel
  // icon ends it.
  void BusyStatesShowTheStatusAndDisableTheCommands_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("ticked");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("status");
    const QJsonObject lDownloaded = WithUpdates({{1, {{"downloaded", true}}}});
    QJsonObject lWithoutWusa = WithUpdates({{4, {{"installed", true}, {"downloaded", true}}}});
    lWithoutWusa.insert("os", QJsonObject{{"wusaPresent", false}});
    QTest::newRow("search") << QJsonObject() << "ButtonWindowsUpdate" << 0 << "IconSearch"
                            << "Searching for updates...";
    QTest::newRow("download") << QJsonObject() << "ButtonWindowsUpdate" << 1 << "IconDownload"
                              << "Downloading updates...";
    QTest::newRow("install") << lDownloaded << "ButtonWindowsUpdate" << 1 << "IconInstall"
                             << "Installing updates...";
    QTest::newRow("uninstall") << lWithoutWusa << "ButtonInstalled" << 4 << "IconUninstall"
                               << "Uninstalling updates...";
  }

  void BusyStatesShowTheStatusAndDisableTheCommands() {
    QFETCH(QJsonObject, changes);
    QFETCH(QString, list);
    QFETCH(int, ticked);
    QFETCH(QString, command);
    QFETCH(QString, status);
    TWindow lWindow(changes);
    QVERIFY(lWindow.Search());
    SlowDown(lWindow);
    TFormMain& lForm = lWindow.Form();
    UserClick(Button(lForm, list));
    if (ticked != 0)
      lWindow.Tick({ticked});
    UserClick(lForm.findChild<QWidget*>(command));
    QVERIFY(!lForm.findChild<QWidget*>("LayoutStatus")->isHidden());
    // The operation's name, until the job's first report of its progress replaces it.
    const QString lStatus = lForm.findChild<TText*>("TextStatus")->text();
    QVERIFY2(lStatus == status || lStatus.contains('%'), qPrintable(lStatus));
    QVERIFY(lForm.findChild<TIcon_*>("IconCancel")->isEnabled());
    QCOMPARE(lWindow.EnabledCommands(), QStringList());
    for (const char* lSetting : {"ComboBoxServices", "CheckBoxOfflineMode"})
      QVERIFY(!lForm.findChild<QWidget*>(lSetting)->isEnabled());
    TListBox* lList = lForm.ShownListBox();
    for (int i = 0; i < lList->Count(); ++i)
      QCOMPARE(lList->ItemByIndex(i)->Data("checkbox.enabled").toBool(), false);

    UserClick(lForm.findChild<TIcon_*>("IconCancel"));
    QVERIFY(QTest::qWaitFor([&] { return lForm.findChild<QWidget*>("LayoutStatus")->isHidden(); },
                            WaitLimit));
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
    SlowDown(lWindow);
    UserClick(lForm.IconSearch);
    for (TListBox* lList :
         {lForm.ListBoxWindowsUpdate, lForm.ListBoxInstalled, lForm.ListBoxHidden})
      QCOMPARE(lList->Count(), 0);
    QCOMPARE(lForm.ListBoxHistory->Count(), lHistoryRows);
    for (const char* lName : {"ButtonWindowsUpdate", "ButtonInstalled", "ButtonHidden"})
      QCOMPARE(Button(lForm, lName)->TextCount(), "0");
  }

  // The agent installer (agent too old) or the offline catalogue offered as the list's row.
  void PseudoUpdateOffersOnlyItsFile_data() {
    QTest::addColumn<bool>("agentInstaller");
    QTest::addColumn<QStringList>("untickedEnabled");
    QTest::addColumn<QStringList>("tickedEnabled");
    QTest::newRow("agent installer")
        << true << QStringList() << QStringList{"IconDownload", "IconInstall"};
    QTest::newRow("offline catalogue")
        << false << QStringList{"IconSearch"} << QStringList{"IconSearch", "IconDownload"};
  }

  void PseudoUpdateOffersOnlyItsFile() {
    QFETCH(bool, agentInstaller);
    QFETCH(QStringList, untickedEnabled);
    QFETCH(QStringList, tickedEnabled);
    TWindow lWindow(agentInstaller ? OutdatedAgent() : QJsonObject());
    TCatalogueServer lServer(lWindow);
    TFormMain& lForm = lWindow.Form();
    if (!agentInstaller) {
      UserClick(lForm.CheckBoxOfflineMode);
      UserClick(lForm.IconSearch);
    }
    TListBox* lList = lForm.ListBoxWindowsUpdate;
    QVERIFY(QTest::qWaitFor([&] {
      return lForm.LayoutStatus->isHidden() && lList->Count() == 2 &&
             lList->ItemByIndex(1)->Data(ItemPart::StatusText).toString() != "Initializing";
    }));
    const QStringList lSelection{"CheckBoxSelectAll", "CheckBoxSelectedByWU"};
    QCOMPARE(lWindow.EnabledCommands(), untickedEnabled + lSelection);
    UserTick(lList, lList->ItemByIndex(1));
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

    // Removed by the agent while the Installed list is shown.
    lWindow.Machine().Machine().SetFactField("os", "wusaPresent", false);
    UserClick(Button(lForm, "ButtonInstalled"));
    lWindow.Tick({5});
    UserClick(lForm.IconUninstall);
    QVERIFY(QTest::qWaitFor([&] { return Button(lForm, "ButtonHistory")->TextCount() == "3"; },
                            WaitLimit));
    QCOMPARE(lForm.ListBoxHistory->Count(), 0);
    UserClick(Button(lForm, "ButtonHistory"));
    QVERIFY(lForm.ListBoxHistory->Count() > 0);
    QCOMPARE(lForm.ListBoxHistory->property("Tag").toInt(), 3);
  }

  // The agent is asked only to abort a job of its own, whether it has a session or not: a file
  // transfer of the program's own (the offline catalogue, the agent installer) is stopped alone,
  // and ends through its own completion, which returns to idle.
  void CancelAsksTheAgentOnlyForItsJob_data() {
    QTest::addColumn<bool>("agentSession");
    QTest::newRow("agent session") << true;
    QTest::newRow("no agent session") << false;
  }

  void CancelAsksTheAgentOnlyForItsJob() {
    QFETCH(bool, agentSession);
    TCatalogueServer lServer(2000);
    lServer.ServeInstaller("windowsupdateagent-7.6-x64.exe",
                           sim::TSimulatedPrograms::AgentInstaller(0));
    TWindow lWindow(agentSession ? QJsonObject() : OutdatedAgent());
    TFormMain& lForm = lWindow.Form();
    if (agentSession) {
      QDir().mkpath(QFileInfo(lServer.Catalogue()).path());
      sim::TOfflineCatalogue::Write(lWindow.Machine().Machine(), lServer.Catalogue());
      UserClick(lForm.CheckBoxOfflineMode);
      UserClick(lForm.IconSearch);
    }
    // The offered file's row, once its check has ended.
    TListBox* lList = lForm.ListBoxWindowsUpdate;
    QVERIFY(QTest::qWaitFor([&] {
      return lForm.LayoutStatus->isHidden() && lList->Count() == 2 &&
             lList->ItemByIndex(1)->Data(ItemPart::StatusText).toString() != "Initializing";
    }));
    UserTick(lList, lList->ItemByIndex(1));
    UserClick(lForm.IconDownload);
    QVERIFY(QTest::qWaitFor([&] { return lForm.TextStatus->text().contains('%'); }, WaitLimit));
    const std::shared_ptr<sim::TAgentFaults> lAgent = lWindow.Machine().Machine().AgentFaults();
    lAgent->StartNotingCalls();
    UserClick(lForm.findChild<TIcon_*>("IconCancel"));
    QVERIFY(QTest::qWaitFor([&] { return lForm.LayoutStatus->isHidden(); }, WaitLimit));
    QCOMPARE(lWindow.LogMessages().last(), "Downloading updates... Aborted");
    for (const QString& lCall : lAgent->TakeNotedCalls())
      QVERIFY2(!lCall.endsWith(".RequestAbort"), qPrintable(lCall));
  }
};

QTEST_MAIN(TestFormMainState)
#include "test_form_main_state.moc"
