// Pictures of the main window for a person to look at, against the demo machine:
// build/screenshots/main-idle.png (after start-up), main-busy.png (an operation running),
// main-history.png (the history view), search-done.png (the lists after a search),
// offline-catalogue.png (the offline catalogue offered for download), disabled.png (the busy
// window with its disabled commands), download-running.png (two updates downloading through the
// agent), install-progress.png and install-done.png (three updates installed: mid-job, and the
// log once the job ended), self-update.png (the agent's installer downloading), uninstall.png (two
// updates removed by wusa.exe), main-ru.png (the window of a Russian user after a search),
// empty-filter.png (a filter that matches no row), focus-icon.png, focus-row.png and
// focus-setting.png (the keyboard's focus mark on the search icon, on an update's row and on a
// setting's check box), reboot-panel.png (the
// reboot prompt over the veiled window), update-info.png and update-info-end.png (the details of a
// driver update with a long description and several download addresses, top and end),
// info-long.png (a 200-character support address and a description with markup characters, shown
// as they are), reboot-ru.png (the reboot prompt of a Russian user), donate.png (the donation
// panel), and rules-panel.png and rules-panel-ru.png (the rules panel with three rules and a
// refused one, in English and Russian).

#include "catalogue_server.h"
#include "form_main_window.h"
#include "user_input.h"

#include "rules/rule_book.h"
#include "sim/simulated_programs.h"
#include "ui/controls/button_control.h"
#include "ui/controls/check_box_control.h"
#include "ui/controls/float_animation.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/link_text.h"
#include "ui/controls/progress_bar_control.h"
#include "ui/lists/item_parts.h"
#include "ui/lists/item_templates.h"
#include "ui/panels/frame_panel_rules.h"
#include "ui/panels/frame_side_panel.h"

#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

const QString DemoProfile = QStringLiteral(CORVALLE_SOURCE_DIR "/resources/machines/demo.json");
// The demo machine at a pace for tests.
const QJsonObject Quick{{"timing", QJsonObject{{"timeScale", 0.01}}}};

QString ScreenshotPath(const QString& aFileName) {
  const QString lFolder =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
  QDir().mkpath(lFolder);
  return QDir(lFolder).absoluteFilePath(aFileName);
}

// Lets layouts and animations settle, and saves the window's picture.
void Save(TFormMain& aForm, const QString& aFileName) {
  QTest::qWait(400);
  const QString lPath = ScreenshotPath(aFileName);
  QVERIFY2(aForm.grab().save(lPath), qPrintable(lPath));
}

// Waits until a side panel has slid in.
bool PanelShown(TFormMain& aForm) {
  return QTest::qWaitFor([&aForm] {
    const auto lPanels = aForm.LayoutForm->findChildren<TFrameSidePanel*>();
    return !lPanels.isEmpty() && lPanels.last()->IsShowed();
  });
}

// Searches, then opens the details of the one update the search lists, as a user does.
void ShowDetailsOfTheOnlyUpdate(TFormMain& aForm) {
  UserClick(aForm.IconSearch);
  QTRY_VERIFY_WITH_TIMEOUT(aForm.LayoutStatus->isHidden(), 10000);
  QCOMPARE(aForm.ListBoxWindowsUpdate->Count(), 2);
  UserClick(aForm.ListBoxWindowsUpdate->ItemWidget(aForm.ListBoxWindowsUpdate->ItemByIndex(1))
                ->findChild<QWidget*>("icon_information"));
  QVERIFY(PanelShown(aForm));
}

// A driver update that shows every kind of row: long wrapped texts, the driver block and a list
// of download addresses.
QJsonObject DetailedDriverUpdate() {
  const QString lDescription = QStringLiteral(
      "This update installs the latest graphics driver for the display adapter. It improves "
      "stability when the machine resumes from sleep, fixes flickering on external monitors "
      "connected through a docking station, and adds support for the newest display standards. "
      "Install it when the adapter is listed below; Windows keeps the previous driver so that it "
      "can be rolled back from Device Manager.");
  QJsonArray lUrls;
  for (const char* lFile : {"display-driver-x64.cab", "display-driver-x64-express.psf",
                            "display-control-panel.cab", "display-driver-catalog.cat"})
    lUrls.append(QStringLiteral("http://download.windowsupdate.com/d/msdownload/update/driver/"
                                "drvs/2026/11/") +
                 QLatin1String(lFile));
  return {{"id", "0000d001-0000-4000-8000-000000000000"},
          {"title", "Contoso Ltd. - Display - 31.0.101.5186"},
          {"description", lDescription},
          {"type", "driver"},
          {"supportUrl", "https://support.example.com/drivers"},
          {"lastDeploymentChangeTime", "2026-11-18T00:00:00Z"},
          {"maxDownloadSize", 412316860},
          {"categories", QJsonArray{QJsonObject{{"id", "ebfc1fc5-71a4-4f7b-9aca-3b9a503104a0"},
                                                {"name", "Drivers"}}}},
          {"driverEntries", QJsonArray{QJsonObject{{"driverClass", "Display"},
                                                   {"hardwareId", "PCI\\VEN_8086&DEV_9A49"},
                                                   {"manufacturer", "Contoso Ltd."},
                                                   {"model", "Contoso Iris Xe Graphics"},
                                                   {"provider", "Contoso Ltd."},
                                                   {"verDate", "2026-10-30T00:00:00Z"}}}},
          {"downloadContents", lUrls}};
}

// Scrolls the list down, as the scroll bar does, until the row is in view.
QWidget* ScrollToRow(TListBox* aList, const TListBoxItem* aRow) {
  QScrollBar* lBar = aList->verticalScrollBar();
  lBar->setValue(0);
  while (!aList->ItemWidget(aRow) && lBar->value() < lBar->maximum())
    lBar->setValue(lBar->value() + lBar->pageStep() / 2);
  return aList->ItemWidget(aRow);
}

// The demo machine's updates an installation is shown with: the removal tool is downloaded
// already, the security update is not, and the 2024-01 update fails to install.
const QStringList InstalledInPictures{"0db19af5-9182-4aff-9281-d82349385577",
                                      "32db0114-f4ab-48f4-8916-0354f92f4c22",
                                      "e6479086-a64d-4fa7-abbc-5848f45b7618"};

} // namespace

class TestFormMainScreenshots : public QObject {
  Q_OBJECT

private slots:
  void Idle() {
    TFormMainFixture lFixture({}, DemoProfile);
    QVERIFY(lFixture.Form().Engine().Initialized());
    Save(lFixture.Form(), "main-idle.png");
  }

  void Busy() {
    TFormMainFixture lFixture({{"timing", QJsonObject{{"searchSeconds", 600}}}}, DemoProfile);
    TFormMain& lForm = lFixture.Form();
    UserClick(lForm.IconSearch);
    // The busy block caught on its way across the bar.
    auto* lBar = lForm.findChild<TProgressBar_*>("ProgressBarStatus");
    lBar->findChild<TFloatAnimation*>("FloatAnimationBusy")->pause();
    lBar->findChild<TFloatAnimation*>("FloatAnimationBusy")->setCurrentTime(560);
    Save(lForm, "main-busy.png");
  }

  void History() {
    TFormMainFixture lFixture({}, DemoProfile);
    TFormMain& lForm = lFixture.Form();
    UserClick(lForm.findChild<TButton_*>("ButtonHistory"));
    QVERIFY(lForm.ListBoxHistory->Count() > 0);
    Save(lForm, "main-history.png");
  }

  void SearchDone() {
    TFormMainFixture lFixture(Quick, DemoProfile);
    TFormMain& lForm = lFixture.Form();
    UserClick(lForm.IconSearch);
    QTRY_VERIFY_WITH_TIMEOUT(lForm.LayoutStatus->isHidden(), 10000);
    QVERIFY(lForm.ListBoxWindowsUpdate->Count() > 0);
    Save(lForm, "search-done.png");
  }

  void OfflineCatalogue() {
    TFormMainFixture lFixture(Quick, DemoProfile);
    TFormMain& lForm = lFixture.Form();
    const TCatalogueServer lServer(lFixture);
    UserClick(lForm.CheckBoxOfflineMode);
    UserClick(lForm.IconSearch);
    QTRY_VERIFY_WITH_TIMEOUT(lForm.LayoutStatus->isHidden(), 10000);
    QCOMPARE(lForm.ListBoxWindowsUpdate->Count(), 2);
    Save(lForm, "offline-catalogue.png");
  }

  void DownloadRunning() {
    TFormMainFixture lFixture({}, DemoProfile);
    TFormMain& lForm = lFixture.Form();
    UserClick(lForm.IconSearch);
    QTRY_VERIFY_WITH_TIMEOUT(lForm.LayoutStatus->isHidden(), 10000);
    TListBox* lList = lForm.ListBoxWindowsUpdate;
    QList<TListBoxItem*> lRows;
    for (int i = 0; i < lList->Count() && lRows.size() < 2; ++i) {
      if (lList->ItemByIndex(i)->StyleLookup() == item_update_style)
        lRows << lList->ItemByIndex(i);
    }
    for (TListBoxItem* lRow : lRows)
      UserTick(lList, lRow);
    UserClick(lForm.IconDownload);
    QTRY_VERIFY_WITH_TIMEOUT(lRows[0]->Data(ItemPart::StatusText).toString().contains('%'), 10000);
    Save(lForm, "download-running.png");
    QVERIFY(!lForm.IconSearch->isEnabled());
    Save(lForm, "disabled.png");
    UserClick(lForm.IconCancel);
    QTRY_VERIFY_WITH_TIMEOUT(lForm.LayoutStatus->isHidden(), 10000);
  }

  void Russian() {
    TFormMainFixture lFixture(Quick, DemoProfile, {"corvalle"}, {},
                              QLocale(QLocale::Russian, QLocale::Russia));
    TFormMain& lForm = lFixture.Form();
    UserClick(lForm.IconSearch);
    QTRY_VERIFY_WITH_TIMEOUT(lForm.LayoutStatus->isHidden(), 10000);
    QVERIFY(lForm.ListBoxWindowsUpdate->Count() > 0);
    Save(lForm, "main-ru.png");
  }

  void EmptyFilter() {
    TFormMainFixture lFixture(Quick, DemoProfile);
    TFormMain& lForm = lFixture.Form();
    UserClick(lForm.IconSearch);
    QTRY_VERIFY_WITH_TIMEOUT(lForm.LayoutStatus->isHidden(), 10000);
    UserType(lForm.EditFilter, "KB0000000");
    QVERIFY(!lForm.ListBoxWindowsUpdate->EmptyTextShown().isEmpty());
    Save(lForm, "empty-filter.png");
  }

  void FocusMark() {
    TFormMainFixture lFixture(Quick, DemoProfile);
    TFormMain& lForm = lFixture.Form();
    lForm.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&lForm));
    UserClick(lForm.IconSearch);
    QTRY_VERIFY_WITH_TIMEOUT(lForm.LayoutStatus->isHidden(), 10000);
    UserTabTo(lForm.IconSearch);
    Save(lForm, "focus-icon.png");
    UserTabTo(lForm.ListBoxWindowsUpdate);
    UserPress(&lForm, Qt::Key_Down);
    UserPress(&lForm, Qt::Key_Down);
    Save(lForm, "focus-row.png");
    UserTabTo(lForm.CheckBoxIncludeDrivers);
    Save(lForm, "focus-setting.png");
  }

  void Installation() {
    TFormMainFixture lFixture({{"timing", QJsonObject{{"searchSeconds", 0.5},
                                                      {"downloadBytesPerSecond", 209715200},
                                                      {"installSecondsPerUpdate", 3}}}},
                              DemoProfile);
    TFormMain& lForm = lFixture.Form();
    // Wide enough for the failed update's whole log line.
    lForm.resize(1560, lForm.height());
    UserClick(lForm.IconSearch);
    QTRY_VERIFY_WITH_TIMEOUT(lForm.LayoutStatus->isHidden(), 10000);
    TListBox* lList = lForm.ListBoxWindowsUpdate;
    for (const QString& lId : InstalledInPictures) {
      TListBoxItem* lRow = FindItem(lList, lId);
      QVERIFY(lRow && ScrollToRow(lList, lRow));
      UserTick(lList, lRow);
    }
    lList->verticalScrollBar()->setValue(0);
    UserClick(lForm.IconInstall);
    // The second update halfway through its installation.
    QTRY_VERIFY_WITH_TIMEOUT(lFixture.LogMessages().filter("Installing \"").size() == 2 &&
                                 lForm.ProgressBarStatus->Value() >= 45,
                             20000);
    Save(lForm, "install-progress.png");
    QTRY_VERIFY_WITH_TIMEOUT(lFixture.LogMessages().last().startsWith("Searching for updates... "),
                             30000);
    // The log scrolled back to the installation's lines, as the user would.
    lForm.MemoLog->verticalScrollBar()->setValue(
        int(lFixture.LogMessages().lastIndexOf("Installing updates...")));
    Save(lForm, "install-done.png");
  }

  void SelfUpdate() {
    TCatalogueServer lServer(40);
    lServer.ServeInstaller("windowsupdateagent-7.6-x64.exe",
                           sim::TSimulatedPrograms::AgentInstaller(3010));
    TFormMainFixture lFixture({{"agent", QJsonObject{{"wuapiVersion", "7.5.7600.256"}}}},
                              DemoProfile);
    TFormMain& lForm = lFixture.Form();
    TListBox* lList = lForm.ListBoxWindowsUpdate;
    QTRY_VERIFY_WITH_TIMEOUT(
        lList->Count() == 2 &&
            lList->ItemByIndex(1)->Data(ItemPart::StatusText).toString().startsWith("Pending"),
        10000);
    UserTick(lList, lList->ItemByIndex(1));
    UserClick(lForm.IconInstall);
    QTRY_VERIFY_WITH_TIMEOUT(lList->ItemByIndex(1)->Data(ItemPart::ProgressValue).toInt() >= 30,
                             20000);
    Save(lForm, "self-update.png");
    UserClick(lForm.IconCancel);
    QTRY_VERIFY_WITH_TIMEOUT(lForm.LayoutStatus->isHidden(), 10000);
  }

  void Uninstall() {
    TFormMainFixture lFixture(
        {{"timing", QJsonObject{{"searchSeconds", 0.5}, {"uninstallSecondsPerUpdate", 3}}}},
        DemoProfile);
    TFormMain& lForm = lFixture.Form();
    UserClick(lForm.IconSearch);
    QTRY_VERIFY_WITH_TIMEOUT(lForm.LayoutStatus->isHidden(), 10000);
    UserClick(lForm.findChild<TButton_*>("ButtonInstalled"));
    TListBox* lList = lForm.ListBoxInstalled;
    int lTicked = 0;
    for (int i = 0; i < lList->Count() && lTicked < 2; ++i) {
      // Two the demo's wusa.exe removes, one of them asking for a restart.
      if (lList->ItemByIndex(i)->Data(ItemPart::TitleText).toString().contains("Cumulative")) {
        UserTick(lList, lList->ItemByIndex(i));
        ++lTicked;
      }
    }
    UserClick(lForm.IconUninstall);
    QTRY_VERIFY_WITH_TIMEOUT(lForm.TextStatus->text() == "50% (2 / 2)", 20000);
    QTest::qWait(1000);
    Save(lForm, "uninstall.png");
    QTRY_VERIFY_WITH_TIMEOUT(
        lForm.LayoutStatus->isHidden() || !lForm.findChildren<TFrameSidePanel*>().isEmpty(), 20000);
  }

  void RebootPanel() {
    TFormMainFixture lFixture({{"agent", QJsonObject{{"rebootRequired", true}}}}, DemoProfile);
    QVERIFY(PanelShown(lFixture.Form()));
    Save(lFixture.Form(), "reboot-panel.png");
  }

  void UpdateInformation() {
    TFormMainFixture lFixture(
        {{"updates", QJsonArray{DetailedDriverUpdate()}}, {"timing", Quick["timing"]}},
        DemoProfile);
    TFormMain& lForm = lFixture.Form();
    ShowDetailsOfTheOnlyUpdate(lForm);
    Save(lForm, "update-info.png");
    // The rest of the rows: the driver block and the download addresses.
    QScrollBar* lScroll = lForm.findChild<QScrollArea*>("VertScrollBox")->verticalScrollBar();
    lScroll->setValue(lScroll->maximum());
    Save(lForm, "update-info-end.png");
  }

  void LongInformation() {
    QJsonObject lUpdate = DetailedDriverUpdate();
    lUpdate["type"] = "software";
    lUpdate.remove("driverEntries");
    lUpdate.remove("downloadContents");
    lUpdate["title"] = "Contoso <Display> Tools & Settings";
    lUpdate["description"] =
        "<b>Important:</b> read this first.\nThe tools keep the display's settings; <i>nothing</i> "
        "else changes.";
    lUpdate["supportUrl"] = "https://support.contoso.example.com/" + QString(164, QLatin1Char('a'));
    TFormMainFixture lFixture({{"updates", QJsonArray{lUpdate}}, {"timing", Quick["timing"]}},
                              DemoProfile);
    TFormMain& lForm = lFixture.Form();
    lForm.resize(1200, 860);
    ShowDetailsOfTheOnlyUpdate(lForm);
    Save(lForm, "info-long.png");
  }

  void RebootRussian() {
    TFormMainFixture lFixture({{"agent", QJsonObject{{"rebootRequired", true}}}}, DemoProfile,
                              {"corvalle"}, {}, QLocale(QLocale::Russian, QLocale::Russia));
    QVERIFY(PanelShown(lFixture.Form()));
    Save(lFixture.Form(), "reboot-ru.png");
  }

  void Donate() {
    TFormMainFixture lFixture({}, DemoProfile);
    UserClick(lFixture.Form().TextDonate);
    QVERIFY(PanelShown(lFixture.Form()));
    Save(lFixture.Form(), "donate.png");
  }

  // Three rules (one turned off, one that only keeps updates out of "Select all") and the form
  // showing why it refused a rule whose title pattern is not a regular expression.
  void RulesPanel_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                             << "rules-panel.png";
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia) << "rules-panel-ru.png";
  }

  void RulesPanel() {
    QFETCH(QLocale, locale);
    QFETCH(QString, fileName);
    TFormMainFixture lFixture({}, DemoProfile, {"corvalle"}, {}, locale);
    TFormMain& lForm = lFixture.Form();
    TUpdateRule lNoDrivers;
    lNoDrivers.Name = "No drivers";
    lNoDrivers.Drivers = true;
    TUpdateRule lNoPreviews;
    lNoPreviews.Name = "No previews";
    lNoPreviews.Enabled = false;
    lNoPreviews.TitlePattern = "Preview";
    lNoPreviews.Categories = QStringList{"Updates", "Critical Updates"};
    TUpdateRule lWaitAWeek;
    lWaitAWeek.Name = "Wait a week";
    lWaitAWeek.Action = TRuleAction::KeepOutOfSelection;
    lWaitAWeek.ReleasedWithinDays = 7;
    for (const TUpdateRule& lRule : {lNoDrivers, lNoPreviews, lWaitAWeek})
      QCOMPARE(lForm.Engine().Rules().Add(lRule), QString());
    UserClick(lForm.IconRules);
    QVERIFY(PanelShown(lForm));
    auto* lPanel = lForm.findChild<TFramePanelRules*>();
    UserType(lPanel->EditRuleName, "Previews");
    UserType(lPanel->EditRuleTitle, "Preview (");
    UserClick(lPanel->ButtonAddRule);
    Save(lForm, fileName);
  }
};

QTEST_MAIN(TestFormMainScreenshots)
#include "test_form_main_screenshots.moc"
