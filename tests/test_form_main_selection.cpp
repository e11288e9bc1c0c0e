// Hiding and unhiding updates, the two selection check boxes, the search settings and the two
// policy controls of the main window.

#include "form_main_window.h"

#include "policy/windows_update_policy.h"
#include "ui/controls/control.h"
#include "ui/lists/item_templates.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

namespace {

const QString WindowsUpdateServiceId = "9482f4b4-e343-43b6-b170-9a65bc822c77";
const QString MicrosoftUpdateServiceId = "7971f918-a847-4430-9279-4a52d1efe18d";

// The rows of a list as they read: headers by title in brackets, updates by their letter in
// tests/data/window.json. A ticked row is marked "x ", a row whose check box shows otherwise
// than its flag "! ".
QStringList Rows(TListBox* aListBox) {
  QStringList lRows;
  for (int i = 0; i < aListBox->Count(); ++i) {
    const TListBoxItem* lItem = aListBox->ItemByIndex(i);
    const bool lChecked = lItem->IsChecked();
    const QString lMark = lChecked != lItem->Data("checkbox.checked").toBool() ? "! "
                          : lChecked                                           ? "x "
                                                                               : "";
    const QString lName = lItem->StyleLookup() == item_update_group_style
                              ? "[" + lItem->Data("text_title.text").toString() + "]"
                              : QString(QChar('A' + lItem->TagString().left(8).toInt() - 1));
    lRows << lMark + lName;
  }
  return lRows;
}

// The counts on the Windows Update, Installed and Hidden buttons.
QStringList Counters(TFormMain& aForm) {
  return {Button(aForm, "ButtonWindowsUpdate")->TextCount(),
          Button(aForm, "ButtonInstalled")->TextCount(),
          Button(aForm, "ButtonHidden")->TextCount()};
}

// The updates of tests/data/window.json with update C mandatory: the agent refuses to hide it.
QJsonObject MandatoryUpdateC() {
  QJsonArray lUpdates = TMachineFixture::ReadData("window.json").value("updates").toArray();
  QJsonObject lUpdateC = lUpdates[2].toObject();
  lUpdateC.insert("isMandatory", true);
  lUpdates[2] = lUpdateC;
  return {{"updates", lUpdates}};
}

QJsonObject Service(const QString& aId, const QString& aName, bool aDefault) {
  return {{"id", aId}, {"name", aName}, {"isDefaultAUService", aDefault}};
}

// Windows Update, the default, with Microsoft Update registered too.
QJsonObject BothServices() {
  return {{"services", QJsonArray{Service(WindowsUpdateServiceId, "Windows Update", true),
                                  Service(MicrosoftUpdateServiceId, "Microsoft Update", false)}}};
}

QStringList Entries(const QComboBox* aComboBox) {
  QStringList lEntries;
  for (int i = 0; i < aComboBox->count(); ++i)
    lEntries << aComboBox->itemText(i);
  return lEntries;
}

const QString WindowsUpdatePolicyKey = "SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate";
const QString AutomaticUpdatesPolicyKey = WindowsUpdatePolicyKey + "\\AU";

// A registry key of the machine's profile holding these numbers.
QJsonArray PolicyKey(const QString& aPath, const QList<QPair<QString, int>>& aNumbers) {
  QJsonArray lValues;
  for (const auto& [lName, lNumber] : aNumbers)
    lValues.append(QJsonObject{{"name", lName}, {"type", "REG_DWORD"}, {"data", lNumber}});
  return {QJsonObject{{"key", aPath}, {"values", lValues}}};
}

// The machine's Windows Update policy key, opened for reading; none when it is missing.
std::unique_ptr<TRegistryKey> OpenWindowsUpdatePolicy() {
  std::unique_ptr<TRegistryKey> lKey;
  Platform().LocalMachine().OpenKey(WindowsUpdatePolicyKey, raRead, lKey);
  return lKey;
}

} // namespace

class TestFormMainSelection : public QObject {
  Q_OBJECT

private slots:
  // ---- Hide and unhide --------------------------------------------------------------------------

  // A row moves to the top of its category in the other list; the last row of a category takes
  // its header along, and a category new to a list gets its header at the end. Each update has
  // its line in the log. The agent keeps the flags: a new search finds the updates where they
  // were left.
  void HideAndUnhideMoveRowsBetweenLists() {
    TWindow lWindow;
    QVERIFY(lWindow.Search());
    TFormMain& lForm = lWindow.Form();
    const auto lHideIn = [&](const QString& aButton, const QList<int>& aUpdates) {
      UserClick(Button(lForm, aButton));
      lWindow.Tick(aUpdates);
      UserClick(lForm.IconShowHide);
    };
    QCOMPARE(Rows(lForm.ListBoxWindowsUpdate),
             QStringList({"[Security Updates]", "B", "A", "[Updates]", "D", "C"}));

    lHideIn("ButtonWindowsUpdate", {2});
    QCOMPARE(Rows(lForm.ListBoxWindowsUpdate),
             QStringList({"[Security Updates]", "A", "[Updates]", "D", "C"}));
    QCOMPARE(Rows(lForm.ListBoxHidden), QStringList({"[Updates]", "F", "[Security Updates]", "B"}));
    QCOMPARE(Counters(lForm), QStringList({"3", "1", "2"}));

    int lBefore = lWindow.LogMessages().size();
    lHideIn("ButtonWindowsUpdate", {1});
    QCOMPARE(lWindow.LogMessages().mid(lBefore),
             QStringList{"Hiding \"Security Update A (KB5000001)\"... Succeeded"});
    QCOMPARE(Rows(lForm.ListBoxWindowsUpdate), QStringList({"[Updates]", "D", "C"}));
    QCOMPARE(Rows(lForm.ListBoxHidden),
             QStringList({"[Updates]", "F", "[Security Updates]", "A", "B"}));
    QCOMPARE(Counters(lForm), QStringList({"2", "1", "3"}));
    QVERIFY(!lForm.IconShowHide->isEnabled());

    lBefore = lWindow.LogMessages().size();
    lHideIn("ButtonHidden", {1});
    QCOMPARE(lWindow.LogMessages().mid(lBefore),
             QStringList{"Unhiding \"Security Update A (KB5000001)\"... Succeeded"});
    QCOMPARE(Rows(lForm.ListBoxWindowsUpdate),
             QStringList({"[Updates]", "D", "C", "[Security Updates]", "A"}));
    QCOMPARE(Rows(lForm.ListBoxHidden), QStringList({"[Updates]", "F", "[Security Updates]", "B"}));
    QCOMPARE(Counters(lForm), QStringList({"3", "1", "2"}));

    QVERIFY(lWindow.Search());
    QCOMPARE(Rows(lForm.ListBoxWindowsUpdate),
             QStringList({"[Security Updates]", "A", "[Updates]", "D", "C"}));
    QCOMPARE(Rows(lForm.ListBoxHidden), QStringList({"[Security Updates]", "B", "[Updates]", "F"}));
  }

  // An update that was installed and then hidden goes back where a search puts it: to the
  // Installed list, not to the updates to install.
  void UnhiddenInstalledUpdateGoesToInstalled() {
    TWindow lWindow(WithUpdates({{6, QJsonObject{{"installed", true}, {"downloaded", true}}}}));
    QVERIFY(lWindow.Search());
    TFormMain& lForm = lWindow.Form();
    QCOMPARE(Counters(lForm), QStringList({"4", "1", "1"}));
    UserClick(Button(lForm, "ButtonHidden"));
    lWindow.Tick({6});
    UserClick(lForm.IconShowHide);
    QCOMPARE(Rows(lForm.ListBoxInstalled),
             QStringList({"[Security Updates]", "E", "[Updates]", "F"}));
    QCOMPARE(Rows(lForm.ListBoxWindowsUpdate),
             QStringList({"[Security Updates]", "B", "A", "[Updates]", "D", "C"}));
    QCOMPARE(lForm.ListBoxHidden->Count(), 0);
    QCOMPARE(Counters(lForm), QStringList({"4", "2", "0"}));

    QVERIFY(lWindow.Search());
    QCOMPARE(Rows(lForm.ListBoxInstalled),
             QStringList({"[Security Updates]", "E", "[Updates]", "F"}));
  }

  // Only the ticked update rows the filter shows move; headers and hidden rows stay.
  void HideLeavesRowsTheFilterHides() {
    TWindow lWindow;
    QVERIFY(lWindow.Search());
    TFormMain& lForm = lWindow.Form();
    lWindow.Tick({1, 3});
    UserType(lForm.EditFilter, "Update C");
    UserClick(lForm.IconShowHide);
    lForm.EditFilter->clear();
    QCOMPARE(Rows(lForm.ListBoxWindowsUpdate),
             QStringList({"[Security Updates]", "B", "x A", "[Updates]", "D"}));
    QCOMPARE(Rows(lForm.ListBoxHidden), QStringList({"[Updates]", "C", "F"}));
  }

  // The agent refuses to store the flag (a fault, a program without administrative rights, a
  // mandatory update): the update's row stays where it was, ticked, its line names it and the
  // refusal, and the other ticked rows move all the same.
  void RefusedHideKeepsTheRow_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QStringList>("windowsUpdate");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("counters");
    QTest::addColumn<QStringList>("logged");
    QTest::newRow("every update refused")
        << TMachineFixture::Fault("IUpdate.put_IsHidden", "0x80240001")
        << QStringList{"[Security Updates]", "B", "x A", "x [Updates]", "x D", "x C"}
        << QStringList{"[Updates]", "F"} << QStringList{"4", "1", "1"}
        << QStringList{"Hiding \"Update C (KB5000003)\"... Failed with error code: 0x80240001",
                       "Hiding \"Update D (KB5000004)\"... Failed with error code: 0x80240001",
                       "Hiding \"Security Update A (KB5000001)\"... Failed with error code: "
                       "0x80240001"};
    QTest::newRow("no administrative rights")
        << QJsonObject{{"os", QJsonObject{{"elevated", false}}}}
        << QStringList{"[Security Updates]", "B", "x A", "x [Updates]", "x D", "x C"}
        << QStringList{"[Updates]", "F"} << QStringList{"4", "1", "1"}
        << QStringList{"Hiding \"Update C (KB5000003)\"... Failed with error code: 0x80070005",
                       "Hiding \"Update D (KB5000004)\"... Failed with error code: 0x80070005",
                       "Hiding \"Security Update A (KB5000001)\"... Failed with error code: "
                       "0x80070005"};
    QTest::newRow("a mandatory update refused")
        << MandatoryUpdateC() << QStringList{"[Security Updates]", "B", "x [Updates]", "x C"}
        << QStringList{"[Updates]", "D", "F", "[Security Updates]", "A"}
        << QStringList{"2", "1", "3"}
        << QStringList{"Hiding \"Update C (KB5000003)\"... Failed with error code: 0x80240036",
                       "Hiding \"Update D (KB5000004)\"... Succeeded",
                       "Hiding \"Security Update A (KB5000001)\"... Succeeded"};
  }

  void RefusedHideKeepsTheRow() {
    QFETCH(QJsonObject, changes);
    QFETCH(QStringList, windowsUpdate);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, counters);
    QFETCH(QStringList, logged);
    TWindow lWindow(changes);
    if (changes.contains("os"))
      lWindow.DeclineElevation();
    QVERIFY(lWindow.Search());
    TFormMain& lForm = lWindow.Form();
    lWindow.Tick({1, 3, 4});
    const int lBefore = lWindow.LogMessages().size();
    UserClick(lForm.IconShowHide);
    QCOMPARE(Rows(lForm.ListBoxWindowsUpdate), windowsUpdate);
    QCOMPARE(Rows(lForm.ListBoxHidden), hidden);
    QCOMPARE(Counters(lForm), counters);
    QCOMPARE(lWindow.LogMessages().mid(lBefore), logged);
  }

  // ---- The selection check boxes ------------------------------------------------------------

  // Rows the filter hides keep their state, so once the filter is cleared not all are ticked.
  void SelectAllTicksTheRowsTheFilterShows() {
    TWindow lWindow;
    QVERIFY(lWindow.Search());
    TFormMain& lForm = lWindow.Form();
    lForm.CheckBoxSelectedByWU->SetChecked(true);
    UserType(lForm.EditFilter, "Update C");
    UserClick(lForm.CheckBoxSelectAll);
    QVERIFY(lForm.CheckBoxSelectAll->Checked());
    QVERIFY(!lForm.CheckBoxSelectedByWU->Checked());
    QVERIFY(lForm.IconDownload->isEnabled());
    lForm.EditFilter->clear();
    QVERIFY(!lForm.CheckBoxSelectAll->Checked());
    QCOMPARE(Rows(lForm.ListBoxWindowsUpdate),
             QStringList({"[Security Updates]", "B", "A", "[Updates]", "D", "x C"}));

    UserClick(lForm.CheckBoxSelectAll);
    QCOMPARE(Rows(lForm.ListBoxWindowsUpdate),
             QStringList({"x [Security Updates]", "x B", "x A", "x [Updates]", "x D", "x C"}));
    UserClick(lForm.CheckBoxSelectAll);
    QVERIFY(!lForm.CheckBoxSelectAll->Checked());
    QCOMPARE(Rows(lForm.ListBoxWindowsUpdate),
             QStringList({"[Security Updates]", "B", "A", "[Updates]", "D", "C"}));
    QVERIFY(!lForm.IconDownload->isEnabled());
  }

  // Windows Update's choice reaches the rows the filter hides too, unticks the others, and each
  // header follows its members.
  void SelectedByWindowsUpdateTicksItsChoice() {
    TWindow lWindow;
    QVERIFY(lWindow.Search());
    TFormMain& lForm = lWindow.Form();
    lWindow.Tick({2});
    UserType(lForm.EditFilter, "Update C");
    UserClick(lForm.CheckBoxSelectAll);
    UserClick(lForm.CheckBoxSelectedByWU);
    QVERIFY(lForm.CheckBoxSelectedByWU->Checked());
    QVERIFY(!lForm.CheckBoxSelectAll->Checked());
    QCOMPARE(Rows(lForm.ListBoxWindowsUpdate),
             QStringList({"[Security Updates]", "B", "x A", "x [Updates]", "x D", "x C"}));
    lForm.EditFilter->clear();
    QVERIFY(lForm.CheckBoxSelectedByWU->Checked());
    QVERIFY(lForm.IconDownload->isEnabled());

    UserClick(lForm.CheckBoxSelectedByWU);
    QVERIFY(!lForm.CheckBoxSelectedByWU->Checked());
    QCOMPARE(Rows(lForm.ListBoxWindowsUpdate),
             QStringList({"[Security Updates]", "B", "A", "[Updates]", "D", "C"}));
    QVERIFY(!lForm.IconDownload->isEnabled());
  }

  void SelectionCheckBoxesLeaveTheHistoryAlone_data() {
    QTest::addColumn<QString>("checkBox");
    QTest::newRow("Select all") << "CheckBoxSelectAll";
    QTest::newRow("Selected by Windows Update") << "CheckBoxSelectedByWU";
  }

  void SelectionCheckBoxesLeaveTheHistoryAlone() {
    QFETCH(QString, checkBox);
    TWindow lWindow;
    QVERIFY(lWindow.Search());
    TFormMain& lForm = lWindow.Form();
    lWindow.Tick({1});
    UserClick(Button(lForm, "ButtonHistory"));
    UserClick(CheckBox(lForm, checkBox));
    QVERIFY(!CheckBox(lForm, checkBox)->Checked());
    for (int i = 0; i < lForm.ListBoxHistory->Count(); ++i)
      QVERIFY(!lForm.ListBoxHistory->ItemByIndex(i)->IsChecked());
    QCOMPARE(Rows(lForm.ListBoxWindowsUpdate),
             QStringList({"[Security Updates]", "B", "x A", "[Updates]", "D", "C"}));
  }

  // ---- Search settings ------------------------------------------------------------------------

  // The box and the services show what the agent has after the click, and the box selects the
  // default service for automatic updates. The log tells the change, and whether the agent took
  // it.
  void MicrosoftUpdateShowsTheAgentsServices_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QStringList>("services");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("logged");
    QTest::newRow("registered") << QJsonObject() << true
                                << QStringList{"Windows Update", "Microsoft Update"}
                                << MicrosoftUpdateServiceId
                                << QStringList{"Turning on \"Microsoft Update\"... Succeeded"};
    QTest::newRow("removed") << BothServices() << false << QStringList{"Windows Update"}
                             << WindowsUpdateServiceId
                             << QStringList{"Turning off \"Microsoft Update\"... Succeeded"};
    QTest::newRow("registration refused")
        << TMachineFixture::Fault("IUpdateServiceManager.AddService2", "0x80240001") << false
        << QStringList{"Windows Update"} << WindowsUpdateServiceId
        << QStringList{"Turning on \"Microsoft Update\"... Failed with error code: 0x80240001"};
    QTest::newRow("services unreadable")
        << TMachineFixture::Fault("IUpdateServiceManager.Services", "0x80240001") << false
        << QStringList() << QString()
        << QStringList{"Turning on \"Microsoft Update\"... Failed",
                       "Failed with error code: 0x80240001"};
  }

  void MicrosoftUpdateShowsTheAgentsServices() {
    QFETCH(QJsonObject, changes);
    QFETCH(bool, checked);
    QFETCH(QStringList, services);
    QFETCH(QString, selected);
    QFETCH(QStringList, logged);
    TWindow lWindow(changes);
    TFormMain& lForm = lWindow.Form();
    const int lBefore = lWindow.LogMessages().size();
    UserClick(lForm.CheckBoxMicrosoftUpdate);
    QCOMPARE(lForm.CheckBoxMicrosoftUpdate->Checked(), checked);
    QCOMPARE(Entries(lForm.ComboBoxServices), services);
    QCOMPARE(lForm.Engine().Agent().SelectedServiceID, selected);
    QCOMPARE(lWindow.LogMessages().mid(lBefore), logged);
  }

  void ServicesBoxChoosesTheSearchService() {
    TWindow lWindow(BothServices());
    TFormMain& lForm = lWindow.Form();
    QCOMPARE(lForm.Engine().Agent().SelectedServiceID, WindowsUpdateServiceId);
    UserChoose(lForm.ComboBoxServices, 1);
    QCOMPARE(lForm.Engine().Agent().SelectedServiceID, MicrosoftUpdateServiceId);
    // Emptied as the box is filled anew: the choice stays.
    lForm.ComboBoxServices->setCurrentIndex(-1);
    QCOMPARE(lForm.Engine().Agent().SelectedServiceID, MicrosoftUpdateServiceId);
  }

  void CheckBoxesSetTheFacadesSearchFlags_data() {
    QTest::addColumn<QString>("checkBox");
    QTest::addColumn<bool>("servicesWhileTicked");
    QTest::newRow("include superseded") << "CheckBoxIncludeSuperseded" << true;
    QTest::newRow("offline mode") << "CheckBoxOfflineMode" << false;
  }

  void CheckBoxesSetTheFacadesSearchFlags() {
    QFETCH(QString, checkBox);
    QFETCH(bool, servicesWhileTicked);
    TWindow lWindow;
    TFormMain& lForm = lWindow.Form();
    const TWindowsUpdate& lAgent = lForm.Engine().Agent();
    const bool& lFlag =
        checkBox == "CheckBoxOfflineMode" ? lAgent.IsOffline : lAgent.IncludeSuperseded;
    TCheckBox_* lCheckBox = CheckBox(lForm, checkBox);
    for (const bool lTicked : {true, false}) {
      UserClick(lCheckBox);
      QCOMPARE(lCheckBox->Checked(), lTicked);
      QCOMPARE(lFlag, lTicked);
      QCOMPARE(lForm.ComboBoxServices->isEnabled(), lTicked ? servicesWhileTicked : true);
    }
  }

  // ---- Policy controls ------------------------------------------------------------------------

  // Start-up shows the registry's entry and writes nothing. "Other" goes back to the registry's
  // entry; any other entry is written, with a line that tells the change.
  void AutomaticUpdatesBoxWritesThePolicy_data() {
    QTest::addColumn<QJsonArray>("registry");
    QTest::addColumn<int>("atStart");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("logged");
    QTest::newRow("other, policy disabled")
        << PolicyKey(AutomaticUpdatesPolicyKey, {{"NoAutoUpdate", 1}}) << 1 << 4 << 1
        << QStringList();
    QTest::newRow("other, not configured") << QJsonArray() << 0 << 4 << 0 << QStringList();
    QTest::newRow("download only")
        << PolicyKey(AutomaticUpdatesPolicyKey, {{"NoAutoUpdate", 0}, {"AUOptions", 4}}) << 4 << 3
        << 3
        << QStringList{
               "Changing \"Automatic updates\" from \"Other\" to \"Download only\"... Succeeded"};
    QTest::newRow("not configured")
        << PolicyKey(AutomaticUpdatesPolicyKey, {{"NoAutoUpdate", 0}, {"AUOptions", 2}}) << 2 << 0
        << 0
        << QStringList{"Changing \"Automatic updates\" from \"Notification mode\" to \"Not "
                       "configured\"... Succeeded"};
  }

  void AutomaticUpdatesBoxWritesThePolicy() {
    QFETCH(QJsonArray, registry);
    QFETCH(int, atStart);
    QFETCH(int, chosen);
    QFETCH(int, shown);
    QFETCH(QStringList, logged);
    TWindow lWindow({{"registry", registry}});
    QComboBox* lBox = lWindow.Form().ComboBoxWindowsUpdateGPO;
    QCOMPARE(lBox->currentIndex(), atStart);
    QCOMPARE(TWindowsUpdateGPO::GetAutomaticUpdates(), atStart);
    const int lBefore = lWindow.LogMessages().size();
    UserChoose(lBox, chosen);
    QCOMPARE(lBox->currentIndex(), shown);
    QCOMPARE(TWindowsUpdateGPO::GetAutomaticUpdates(), shown);
    QCOMPARE(lWindow.LogMessages().mid(lBefore), logged);
  }

  // Without administrative rights the registry refuses both policies: their lines say so.
  void RefusedPolicyWritesAreLoggedAsFailed() {
    TWindow lWindow({{"os", QJsonObject{{"elevated", false}}}});
    lWindow.DeclineElevation();
    TFormMain& lForm = lWindow.Form();
    const int lBefore = lWindow.LogMessages().size();
    UserClick(lForm.CheckBoxIncludeDrivers);
    UserChoose(lForm.ComboBoxWindowsUpdateGPO, 1);
    QCOMPARE(lWindow.LogMessages().mid(lBefore),
             QStringList({"Turning off \"Include drivers\"... Failed",
                          "Changing \"Automatic updates\" from \"Not configured\" to "
                          "\"Disabled\"... Failed"}));
    QVERIFY(!OpenWindowsUpdatePolicy());
    // The box shows what the registry kept, not the refused choice.
    QCOMPARE(lForm.ComboBoxWindowsUpdateGPO->currentIndex(), 0);
  }

  // Unticked, drivers are excluded by the policy value; ticked again, the value and the key it
  // made are gone.
  void IncludeDriversWritesTheExclusion() {
    TWindow lWindow;
    TCheckBox_* lCheckBox = lWindow.Form().CheckBoxIncludeDrivers;
    QVERIFY(lCheckBox->Checked());
    const int lBefore = lWindow.LogMessages().size();
    UserClick(lCheckBox);
    QVERIFY(!lCheckBox->Checked());
    {
      const std::unique_ptr<TRegistryKey> lKey = OpenWindowsUpdatePolicy();
      QVERIFY(lKey);
      TRegistryValue lValue;
      QCOMPARE(lKey->QueryValue("ExcludeWUDriversInQualityUpdate", lValue), 0u);
      QCOMPARE(lValue.AsDword(), 1u);
    }
    UserClick(lCheckBox);
    QVERIFY(lCheckBox->Checked());
    QVERIFY(!OpenWindowsUpdatePolicy());
    QCOMPARE(lWindow.LogMessages().mid(lBefore),
             QStringList({"Turning off \"Include drivers\"... Succeeded",
                          "Turning on \"Include drivers\"... Succeeded"}));
  }
};

QTEST_MAIN(TestFormMainSelection)
#include "test_form_main_selection.moc"
