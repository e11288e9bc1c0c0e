// Start-up against machines that end it in each of its outcomes: the log to the letter, whether
// the agent is ready, and which commands the window offers.

#include "form_main_fixture.h"

#include "ui/controls/button_control.h"
#include "ui/controls/check_box_control.h"

#include <QComboBox>
#include <QJsonArray>
#include <QTest>

namespace {

// Every control whose enabled state start-up decides.
const QStringList Commands{"IconSearch",
                           "IconDownload",
                           "IconInstall",
                           "IconUninstall",
                           "IconShowHide",
                           "ComboBoxServices",
                           "CheckBoxMicrosoftUpdate",
                           "CheckBoxIncludeSuperseded",
                           "CheckBoxIncludeDrivers",
                           "CheckBoxOfflineMode",
                           "CheckBoxSelectAll",
                           "CheckBoxSelectedByWU"};

// What an idle window on an empty Windows Update list offers once the agent is ready.
const QStringList ReadyCommands{"IconSearch",
                                "ComboBoxServices",
                                "CheckBoxMicrosoftUpdate",
                                "CheckBoxIncludeSuperseded",
                                "CheckBoxIncludeDrivers",
                                "CheckBoxOfflineMode"};

// Rows that leave wuapiVersion at the default machine's value share this line; rows that set it,
// such as "7.5.7600.256", expect a version line with only its first two parts, "7.5".
const QString VersionLine = QStringLiteral("Windows Update Agent version: 10.0");
// Start-up writes this line only once it gets past the API version query, so rows that stop
// earlier (a failed session, a failed API version) expect it absent.
const QString ApiLine = QStringLiteral("Windows Update Agent API version: 8.0 (10.0.19041.3636)");

// Puts agent fields under the "agent" section of a machine change: Agent({{"serviceEnabled",
// false}}) gives {"agent": {"serviceEnabled": false}}.
QJsonObject Agent(const QJsonObject& aFields) {
  return {{"agent", aFields}};
}

// Walks Commands in its order, so the result compares as a list against ReadyCommands, which keeps
// that order. A control that isn't found turns the whole result into a single "missing <name>"
// entry, so the comparison fails and names it instead of dereferencing null.
QStringList EnabledCommands(TFormMain& aForm) {
  QStringList lEnabled;
  for (const QString& lName : Commands) {
    auto* lControl = aForm.findChild<QWidget*>(lName);
    if (!lControl)
      return {"missing " + lName};
    if (lControl->isEnabled())
      lEnabled << lName;
  }
  return lEnabled;
}

} // namespace

// Each case builds a fresh fixture and checks the state right after construction, so start-up has
// to have ended inside the fixture's constructor.
class TestFormMainStartup : public QObject {
  Q_OBJECT

private slots:
  // Every row that stops start-up expects no command enabled, IconSearch included, and Initialized
  // false.
  void Outcomes_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("initialized");
    QTest::addColumn<bool>("needUpdateWUA");
    QTest::addColumn<QStringList>("enabled");

    // The bitness check comes before any agent line, so the log holds this single line.
    QTest::newRow("32-bit program on a 64-bit machine")
        << QJsonObject{{"os", QJsonObject{{"processBits", 32}}}}
        << QStringList{"This application is for the x86 platform. Run the x64 version"} << false
        << false << QStringList();
    // With a null wuapiVersion, start-up stops at its first line, before any version line.
    QTest::newRow("wuapi.dll missing")
        << Agent({{"wuapiVersion", QJsonValue::Null}}) << QStringList{"File not found: wuapi.dll"}
        << false << false << QStringList();
    // The only row where NeedsAgentUpdate is true: version 7.5 is below the 7.6 the log asks for,
    // so start-up stops uninitialized after two lines.
    QTest::newRow("agent 7.5") << Agent({{"wuapiVersion", "7.5.7600.256"}})
                               << QStringList{"Windows Update Agent version: 7.5",
                                              "Windows Update Agent needs to be updated to "
                                              "version: 7.6"}
                               << false << true << QStringList();
    // 7.6 already passes, reaching the API line and a ready window.
    QTest::newRow("agent 7.6") << Agent({{"wuapiVersion", "7.6.7600.320"}})
                               << QStringList{"Windows Update Agent version: 7.6", ApiLine} << true
                               << false << ReadyCommands;
    // Creating the session fails after the version line, so ApiLine never appears.
    QTest::newRow("session fails")
        << TMachineFixture::Fault("Microsoft.Update.Session", "0x80040154")
        << QStringList{VersionLine, "Initialization Windows Update Agent API... Failed with error "
                                    "code: 0x80040154"}
        << false << false << QStringList();
    QTest::newRow("API version fails")
        << TMachineFixture::Fault("IWindowsUpdateAgentInfo.GetInfo", "0x80004005")
        << QStringList{VersionLine,
                       "Windows Update Agent API version: Failed with error code: 0x80004005"}
        << false << false << QStringList();
    // Failing to read the service state stops start-up even though both version lines were
    // written.
    QTest::newRow("service state unreadable")
        << TMachineFixture::Fault("IAutomaticUpdates.ServiceEnabled", "0x80070005")
        << QStringList{VersionLine, ApiLine,
                       "Checking Windows Update service... Failed with error code: 0x80070005"}
        << false << false << QStringList();
    // With serviceEnabled false the program enables the service, and success lets start-up reach a
    // ready window; DisabledServiceIsEnabledOnTheMachine checks the machine's side of this.
    QTest::newRow("service disabled, enabled by the program")
        << Agent({{"serviceEnabled", false}})
        << QStringList{VersionLine, ApiLine,
                       "Windows Update service is disabled. Starting Windows Update service... "
                       "Succeeded"}
        << true << false << ReadyCommands;
    // The same attempt failing stops start-up; here the logged error code comes from the machine's
    // data, not from a Fault in the changes.
    QTest::newRow("service that can't be enabled")
        << Agent({{"serviceEnabled", false}, {"serviceCanBeEnabled", false}})
        << QStringList{VersionLine, ApiLine,
                       "Windows Update service is disabled. Starting Windows Update service... "
                       "Failed with error code: 0x80070422"}
        << false << false << QStringList();
    // An empty change set gives the default machine, whose log is only the two version lines.
    QTest::newRow("normal") << QJsonObject() << QStringList{VersionLine, ApiLine} << true << false
                            << ReadyCommands;
    // A pending restart is only logged; it neither stops start-up nor disables commands.
    QTest::newRow("restart pending")
        << Agent({{"rebootRequired", true}})
        << QStringList{VersionLine, ApiLine, "Requires a system reboot to complete"} << true
        << false << ReadyCommands;
    // The agent's failures where the facade passes them on are logged, and start-up goes on.
    QTest::newRow("restart state unreadable")
        << TMachineFixture::Fault("ISystemInformation.RebootRequired", "0x8007000E")
        << QStringList{VersionLine, ApiLine, "Failed with error code: 0x8007000E"} << true << false
        << ReadyCommands;
    // Like the row above, this fault leaves Initialized true and the commands ready, and the log
    // shows only the bare failure line without naming an action.
    QTest::newRow("services unreadable")
        << TMachineFixture::Fault("IUpdateServiceManager.Services", "0x80070005")
        << QStringList{VersionLine, ApiLine, "Failed with error code: 0x80070005"} << true << false
        << ReadyCommands;
    QTest::newRow("agent can't make collections")
        << TMachineFixture::Fault("Microsoft.Update.UpdateColl", "0x80040154")
        << QStringList{VersionLine, ApiLine, "Failed with error code: 0x80040154"} << true << false
        << ReadyCommands;
  }

  // Each QFETCH name must match a column name of Outcomes_data exactly.
  void Outcomes() {
    QFETCH(QJsonObject, changes);
    QFETCH(QStringList, log);
    QFETCH(bool, initialized);
    QFETCH(bool, needUpdateWUA);
    QFETCH(QStringList, enabled);

    TFormMainFixture lFixture(changes);
    QCOMPARE(lFixture.LogMessages(), log);
    QCOMPARE(lFixture.Form().Engine().Initialized(), initialized);
    QCOMPARE(lFixture.Form().Engine().NeedsAgentUpdate(), needUpdateWUA);
    QCOMPARE(EnabledCommands(lFixture.Form()), enabled);
    // The status layout is hidden once start-up ends, whatever the outcome.
    QVERIFY(lFixture.Form().findChild<QWidget*>("LayoutStatus")->isHidden());
  }

  // The disabled service is enabled on the machine itself, not only in the log.
  void DisabledServiceIsEnabledOnTheMachine() {
    // Reads the machine's stored fact, so a log line saying "Succeeded" without a change on the
    // machine would not pass.
    TFormMainFixture lFixture(Agent({{"serviceEnabled", false}}));
    QVERIFY(lFixture.Machine().Machine().Fact("agent").toObject().value("serviceEnabled").toBool());
  }

  // A service enabled from the start writes no service line at all.
  void EnabledServiceWritesNoLine() {
    TFormMainFixture lFixture;
    for (const QString& lMessage : lFixture.LogMessages())
      QVERIFY2(!lMessage.contains("service"), qPrintable(lMessage));
  }

  // The default flag on the second service, not its place in the list, decides the entry shown,
  // and the Microsoft Update check box comes up ticked with that service in the list.
  void ServicesAndMicrosoftUpdateAreShown() {
    const QJsonArray lServices{
        QJsonObject{{"id", "9482f4b4-e343-43b6-b170-9a65bc822c77"}, {"name", "Windows Update"}},
        QJsonObject{{"id", "7971f918-a847-4430-9279-4a52d1efe18d"},
                    {"name", "Microsoft Update"},
                    {"isDefaultAUService", true}}};
    TFormMainFixture lFixture({{"services", lServices}});
    auto* lServicesBox = lFixture.Form().findChild<QComboBox*>("ComboBoxServices");
    QCOMPARE(lServicesBox->count(), 2);
    QCOMPARE(lServicesBox->currentText(), "Microsoft Update");
    QVERIFY(lFixture.Form().findChild<TCheckBox_*>("CheckBoxMicrosoftUpdate")->Checked());
  }

  void HistoryButtonCountsTheMachinesHistory() {
    TFormMainFixture lFixture;
    // small.json holds one entry of an update and one without (the zero id), which isn't counted.
    QCOMPARE(lFixture.Form().findChild<TButton_*>("ButtonHistory")->TextCount(), "1");
  }

  // A datastore that fails under the agent is the agent's failure like any other: logged, and the
  // window stays.
  void DamagedDatastoreIsLogged() {
    // No changes, the small.json data, the program-path argument list and a damaged services
    // table: reading services fails, yet start-up still ends initialized, with an empty services
    // box.
    TFormMainFixture lFixture({}, QStringLiteral("small.json"), {QStringLiteral("corvalle")},
                              TMachineFixture::DamageTable("services"));
    QCOMPARE(lFixture.LogMessages(),
             (QStringList{VersionLine, ApiLine, "Failed with error code: 0x80248FFF"}));
    QVERIFY(lFixture.Form().Engine().Initialized());
    QCOMPARE(lFixture.Form().findChild<QComboBox*>("ComboBoxServices")->count(), 0);
  }

  // When start-up stops at the session, the history count stays "0", where a normal start on the
  // same data shows "1".
  void StoppedStartUpKeepsTheHistoryCountAtZero() {
    TFormMainFixture lFixture(TMachineFixture::Fault("Microsoft.Update.Session", "0x80040154"));
    QCOMPARE(lFixture.Form().findChild<TButton_*>("ButtonHistory")->TextCount(), "0");
  }
};

// QTEST_MAIN supplies main(), which runs each private slot in declaration order, a data-driven
// slot once for each row of its _data function.
QTEST_MAIN(TestFormMainStartup)
#include "test_form_main_startup.moc"
