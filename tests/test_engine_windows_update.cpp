#include "engine/agent_facade.h"
#include "machine_fixture.h"
#include "update_numbers.h"

#include <QJsonArray>
#include <QTest>
#include <QThread>

namespace {

QStringList Titles(const std::shared_ptr<IUpdateCollection>& aUpdates) {
  QStringList lTitles;
  for (int i = 0; aUpdates && i < aUpdates->Count(); ++i)
    lTitles << aUpdates->Item(i)->Title();
  return lTitles;
}

// Records every event of the facade: its name, and whether it came on the test's own thread.
struct TEvents {
  QStringList Names;
  QList<int> Codes;
  bool AllOnUiThread = true;

  void Add(const QString& aName, int aCode = 0) {
    Names << aName;
    Codes << aCode;
    AllOnUiThread =
        AllOnUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
  }
};

// A facade over a machine made from tests/data/facade.json, with every signal recorded.
class TFacade {
public:
  explicit TFacade(const QJsonObject& aChanges = {})
      : FMachine(aChanges, QStringLiteral("facade.json")) {
    QObject::connect(&Facade, &TWindowsUpdate::SearchCompleted,
                     [this](const auto&, int aCode) { Events.Add("search completed", aCode); });
    QObject::connect(&Facade, &TWindowsUpdate::DownloadProgressChanged,
                     [this](const auto&) { Events.Add("download progress"); });
    QObject::connect(&Facade, &TWindowsUpdate::DownloadCompleted,
                     [this](const auto&, int aCode) { Events.Add("download completed", aCode); });
    QObject::connect(&Facade, &TWindowsUpdate::InstallationProgressChanged,
                     [this](const auto&, TInstallationOperation aOperation) {
                       Events.Add(aOperation == ioInstallation ? "install progress"
                                                               : "uninstall progress");
                     });
    QObject::connect(&Facade, &TWindowsUpdate::InstallationCompleted,
                     [this](const auto&, int aCode, TInstallationOperation aOperation) {
                       Events.Add(aOperation == ioInstallation ? "install completed"
                                                               : "uninstall completed",
                                  aCode);
                     });
  }

  sim::TMachine& Machine() { return FMachine.Machine(); }

  bool Search() {
    const int lBefore = Events.Names.count("search completed");
    if (Facade.SearchUpdates() != 0)
      return false;
    return QTest::qWaitFor([&] { return Events.Names.count("search completed") > lBefore; }, 10000);
  }

  bool WaitFor(const QString& aEvent) {
    return QTest::qWaitFor([&] { return Events.Names.contains(aEvent); }, 10000);
  }

  std::shared_ptr<IUpdateCollection> Collection(const QList<int>& aNumbers) {
    auto lCollection =
        QueryInterface<IUpdateCollection>(Platform().CreateObject(AgentClass::UpdateColl));
    for (const int lNumber : aNumbers)
      lCollection->Add(Facade.GetUpdate(UpdateId(lNumber)));
    return lCollection;
  }

  TEvents Events;

private:
  TMachineFixture FMachine;

public:
  // Made after the machine, and gone before it.
  TWindowsUpdate Facade;
};

} // namespace

class TestEngineWindowsUpdate : public QObject {
  Q_OBJECT

private slots:
  void NothingWorksBeforeInitialization() {
    TFacade lFacade;
    QString lVersion = "untouched";
    bool lEnabled = true;
    QCOMPARE(lFacade.Facade.GetVersionAPI(lVersion), 1);
    QCOMPARE(lVersion, "untouched");
    QCOMPARE(lFacade.Facade.GetWindowsUpdateServiceEnabled(lEnabled), 1);
    QCOMPARE(lFacade.Facade.SearchUpdates(), 1);
    QCOMPARE(lFacade.Facade.Abort(), 1);
    QCOMPARE(lFacade.Facade.Commit(), 0);
    QCOMPARE(lFacade.Facade.IsRebootRequired(), false);
    QCOMPARE(lFacade.Facade.GetHistoryCount(), 0);
    QVERIFY(!lFacade.Facade.GetServices());
    QVERIFY(!lFacade.Facade.GetUpdateCollection(uctWindowsUpdate));
  }

  void InitializesOnceAndTellsTheVersions() {
    TFacade lFacade;
    QCOMPARE(TWindowsUpdate::GetVersionWUA(), 0x000A0000u);
    QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
    // A second call creates nothing: the fault added now would make any creation fail.
    lFacade.Machine().SetFact("faults", QJsonArray{QJsonObject{{"call", "Microsoft.Update.Session"},
                                                               {"hresult", "0x80004005"}}});
    QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
    QString lVersion;
    QCOMPARE(lFacade.Facade.GetVersionAPI(lVersion), 0);
    QCOMPARE(lVersion, "8.0 (10.0.19041.3636)");
    QCOMPARE(lFacade.Facade.IsWindowsUpdateServiceEnabled(), true);
  }

  void MissingAgentLibraryHasNoVersion() {
    TFacade lFacade({{"agent", QJsonObject{{"wuapiVersion", QJsonValue::Null}}}});
    QCOMPARE(TWindowsUpdate::GetVersionWUA(), 0xFFFFFFFFu);
  }

  void FailuresGiveTheirHResult() {
    {
      TFacade lFacade(TMachineFixture::Fault("Microsoft.Update.AutoUpdate", "0x80070005"));
      QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), int(0x80070005));
      QString lVersion;
      QCOMPARE(lFacade.Facade.GetVersionAPI(lVersion), 1);
    }
    {
      TFacade lFacade(TMachineFixture::Fault("IWindowsUpdateAgentInfo.GetInfo", "0x8024402C"));
      QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
      QString lVersion = "old";
      QCOMPARE(lFacade.Facade.GetVersionAPI(lVersion), int(0x8024402C));
      QCOMPARE(lVersion, QString());
    }
  }

  void ServiceCanBeEnabledOrNot() {
    for (const bool lCanBeEnabled : {true, false}) {
      TFacade lFacade({{"agent", QJsonObject{{"serviceEnabled", false},
                                             {"serviceCanBeEnabled", lCanBeEnabled}}}});
      QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
      QCOMPARE(lFacade.Facade.IsWindowsUpdateServiceEnabled(), false);
      QCOMPARE(lFacade.Facade.EnableWindowsUpdateService(), lCanBeEnabled ? 0 : int(0x80070422));
      QCOMPARE(lFacade.Facade.IsWindowsUpdateServiceEnabled(), lCanBeEnabled);
    }
  }

  void CommitOnlyOnWindows10() {
    const QJsonObject lFault = TMachineFixture::Fault("IUpdateInstaller.Commit", "0x80240016");
    {
      TFacade lFacade(TMachineFixture::Merge(
          lFault, {{"os", QJsonObject{{"major", 6}, {"minor", 3}, {"build", 9600}}}}));
      QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
      QCOMPARE(lFacade.Facade.Commit(), 0);
    }
    TFacade lFacade(lFault);
    QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
    QCOMPARE(lFacade.Facade.Commit(), int(0x80240016));
  }

  void MicrosoftUpdateRegistration() {
    TFacade lFacade;
    QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
    lFacade.Facade.SetMicrosoftUpdateEnabled(false); // not registered: nothing happens
    QCOMPARE(lFacade.Facade.IsMicrosoftUpdateEnabled(), false);
    lFacade.Facade.SetMicrosoftUpdateEnabled(true);
    QCOMPARE(lFacade.Facade.IsMicrosoftUpdateEnabled(), true);
    QCOMPARE(lFacade.Facade.GetDefaultService()->ServiceID(),
             TWindowsUpdate::MicrosoftUpdateServiceID);
    lFacade.Facade.SetMicrosoftUpdateEnabled(false);
    QCOMPARE(lFacade.Facade.IsMicrosoftUpdateEnabled(), false);
    QVERIFY(!lFacade.Facade.FindService("9482F4B4-E343-43B6-B170-9A65BC822C77")); // exact text only
  }

  void RebootRequiredFromEitherSource_data() {
    QTest::addColumn<QJsonObject>("agent");
    QTest::addColumn<bool>("required");
    QTest::newRow("none") << QJsonObject() << false;
    QTest::newRow("system information only") << QJsonObject{{"rebootRequired", true}} << true;
    QTest::newRow("installer only")
        << QJsonObject{{"rebootRequiredBeforeInstallation", true}} << true;
  }

  void RebootRequiredFromEitherSource() {
    QFETCH(QJsonObject, agent);
    QFETCH(bool, required);
    TFacade lFacade({{"agent", agent}});
    QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
    QCOMPARE(lFacade.Facade.IsRebootRequired(), required);
  }

  // The service and server chosen show in what the search finds.
  void SearchChoosesServiceAndServer_data() {
    QTest::addColumn<QJsonArray>("services");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("found");
    const QJsonObject lWu{{"id", "9482f4b4-e343-43b6-b170-9a65bc822c77"},
                          {"name", "Windows Update"},
                          {"setupPrefix", "wu"},
                          {"isDefaultAUService", true}};
    const QJsonObject lManaged{
        {"id", "3da21691-e39d-4da6-8a4b-b43877bcb1b7"}, {"name", "WSUS"}, {"setupPrefix", "ss"}};
    const QJsonObject lStore{
        {"id", "117cab2d-82b1-4b5a-a08c-4d62dbee7782"}, {"name", "Store"}, {"setupPrefix", "ws"}};
    const QStringList lWuUpdates{"Available update", "Second available update"};
    QTest::newRow("default service") << QJsonArray{lWu, lManaged, lStore} << "" << lWuUpdates;
    QTest::newRow("unknown selection falls back to the default")
        << QJsonArray{lWu, lStore} << "nope" << lWuUpdates;
    QTest::newRow("managed server") << QJsonArray{lWu, lManaged} << lManaged.value("id").toString()
                                    << QStringList{"Managed server update"};
    QTest::newRow("other service")
        << QJsonArray{lWu, lStore} << lStore.value("id").toString() << QStringList{"Store update"};
    QTest::newRow("no service at all") << QJsonArray() << "" << lWuUpdates;
  }

  void SearchChoosesServiceAndServer() {
    QFETCH(QJsonArray, services);
    QFETCH(QString, selected);
    QFETCH(QStringList, found);
    TFacade lFacade({{"services", services}});
    QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
    lFacade.Facade.SelectedServiceID = selected;
    QVERIFY(lFacade.Search());
    QCOMPARE(lFacade.Events.Codes.last(), 0);
    QCOMPARE(Titles(lFacade.Facade.GetUpdateCollection(uctWindowsUpdate)), found);
  }

  void SearchSplitsTheResult() {
    TFacade lFacade;
    QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
    QVERIFY(!lFacade.Facade.GetSearchResult());
    QVERIFY(lFacade.Search());
    QCOMPARE(Titles(lFacade.Facade.GetUpdateCollection(uctWindowsUpdate)),
             QStringList({"Available update", "Second available update"}));
    QCOMPARE(Titles(lFacade.Facade.GetUpdateCollection(uctInstalled)),
             QStringList({"Installed update"}));
    QCOMPARE(Titles(lFacade.Facade.GetUpdateCollection(uctHidden)),
             QStringList({"Installed and hidden update", "Hidden update"}));
    QVERIFY(lFacade.Facade.GetUpdate(UpdateId(1)));
    QVERIFY(!lFacade.Facade.GetUpdate("no such update"));
    QVERIFY(lFacade.Events.AllOnUiThread);
  }

  void GetUpdateComparesTheIdExactly() {
    TFacade lFacade({{"updates", QJsonArray{QJsonObject{
                                     {"id", "abcdef00-0000-4000-8000-000000000000"},
                                     {"title", "Lower-case id"},
                                     {"lastDeploymentChangeTime", "2026-11-11T18:00:00Z"}}}}});
    QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
    QVERIFY(lFacade.Search());
    QVERIFY(lFacade.Facade.GetUpdate("abcdef00-0000-4000-8000-000000000000"));
    QVERIFY(!lFacade.Facade.GetUpdate("ABCDEF00-0000-4000-8000-000000000000"));
  }

  void OfflineSearchNeedsTheCatalogue() {
    TFacade lFacade;
    QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
    lFacade.Facade.IsOffline = true;
    lFacade.Facade.OfflineCataloguePath = lFacade.Machine().Folder() + "/missing/wsusscn2.cab";
    QCOMPARE(lFacade.Facade.SearchUpdates(), int(0x80070002));
    QTest::qWait(50);
    QVERIFY(lFacade.Events.Names.isEmpty());
  }

  void HistoryIsCachedUntilItGrows() {
    TFacade lFacade;
    QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
    const auto lFirst = lFacade.Facade.GetHistory();
    QCOMPARE(lFirst->Count(), 3);
    QCOMPARE(lFirst->Item(0)->Title(), "Failed update"); // newest first
    QCOMPARE(lFacade.Facade.GetHistory(), lFirst);
    QCOMPARE(lFacade.Facade.GetHistoryCount(), 2); // the entry without an update id doesn't count

    QVERIFY(lFacade.Search());
    QCOMPARE(lFacade.Facade.DownloadUpdates(lFacade.Collection({1})), 0);
    QVERIFY(lFacade.WaitFor("download completed"));
    QCOMPARE(lFacade.Facade.InstallationUpdates(lFacade.Collection({1}), ioInstallation), 0);
    QVERIFY(lFacade.WaitFor("install completed"));
    const auto lSecond = lFacade.Facade.GetHistory();
    QVERIFY(lSecond != lFirst);
    QCOMPARE(lSecond->Count(), 4);
    QCOMPARE(lSecond->Item(0)->ClientApplicationID(), "Corvalle");
    QCOMPARE(lFacade.Facade.GetHistoryCount(), 3);
  }

  void JobEventsArriveOnTheUiThreadInOrder() {
    TFacade lFacade;
    QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
    QVERIFY(lFacade.Search());
    lFacade.Events = TEvents();
    QCOMPARE(lFacade.Facade.DownloadUpdates(lFacade.Collection({1, 7})), 0);
    QVERIFY(lFacade.WaitFor("download completed"));
    QCOMPARE(lFacade.Events.Names.last(), "download completed");
    QVERIFY(lFacade.Events.Names.count("download progress") >= 4);
    QVERIFY(lFacade.Events.AllOnUiThread);
    const auto lResult = lFacade.Facade.GetDownloadResult();
    QCOMPARE(lResult->ResultCode(), orcSucceeded);
    QVERIFY(lFacade.Facade.GetUpdate(UpdateId(7))->IsDownloaded());

    QCOMPARE(lFacade.Facade.InstallationUpdates(lFacade.Collection({7}), ioInstallation), 0);
    QVERIFY(lFacade.WaitFor("install completed"));
    QCOMPARE(lFacade.Facade.GetInstallationResult()->RebootRequired(), true);
    QCOMPARE(lFacade.Facade.IsRebootRequired(), true);
    QVERIFY(lFacade.Events.AllOnUiThread);
  }

  // The agent gets success from a callback even when the job fails to give its state, and the
  // step goes on.
  void CallbacksGoOnWhenTheJobsStateFails() {
    TFacade lFacade(TMachineFixture::Fault("ISearchJob.AsyncState", "0x8024ABCD"));
    QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
    QVERIFY(lFacade.Search());
    QCOMPARE(lFacade.Events.Codes.last(), 0);
    QVERIFY(lFacade.Facade.GetSearchResult());
  }

  void UninstallationEventsCarryTheOperation() {
    TFacade lFacade;
    QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
    QVERIFY(lFacade.Search());
    QCOMPARE(lFacade.Facade.UninstallationUpdates(lFacade.Collection({2})), 0);
    QVERIFY(lFacade.WaitFor("uninstall completed"));
    QVERIFY(lFacade.Events.Names.contains("uninstall progress"));
    QVERIFY(!lFacade.Events.Names.contains("install completed"));
    QCOMPARE(lFacade.Events.Codes.last(), 0);
    QCOMPARE(lFacade.Facade.GetInstallationResult()->ResultCode(), orcSucceeded);
    QCOMPARE(lFacade.Facade.GetUpdate(UpdateId(2))->IsInstalled(), false);
  }

  void AbortEndsTheRunningJob() {
    // Slow enough that the first update is still downloading when the abort comes.
    TFacade lFacade(
        {{"timing", QJsonObject{{"timeScale", 0.05}, {"downloadBytesPerSecond", 1048576}}}});
    QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
    QCOMPARE(lFacade.Facade.Abort(), 0); // no job: nothing to ask
    QVERIFY(lFacade.Search());
    QCOMPARE(lFacade.Facade.DownloadUpdates(lFacade.Collection({1, 7})), 0);
    QVERIFY(lFacade.WaitFor("download progress"));
    QCOMPARE(lFacade.Facade.Abort(), 0);
    QVERIFY(lFacade.WaitFor("download completed"));
    const auto lResult = lFacade.Facade.GetDownloadResult();
    QCOMPARE(lResult->ResultCode(), orcAborted);
    QCOMPARE(lResult->GetUpdateResult(0)->ResultCode(), orcAborted);
    QCOMPARE(lResult->GetUpdateResult(1)->ResultCode(), orcNotStarted);
  }

  void FailingBeginKeepsThePreviousJob() {
    TFacade lFacade;
    QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
    QVERIFY(lFacade.Search());
    QCOMPARE(lFacade.Facade.DownloadUpdates(lFacade.Collection({1})), 0);
    QVERIFY(lFacade.WaitFor("download completed"));
    const auto lPrevious = lFacade.Facade.GetDownloadResult();
    lFacade.Events = TEvents();
    // An empty collection is refused by the agent when the job starts.
    QCOMPARE(lFacade.Facade.DownloadUpdates(lFacade.Collection({})), int(0x80240024));
    QTest::qWait(50);
    QVERIFY(lFacade.Events.Names.isEmpty());
    QCOMPARE(lFacade.Facade.GetDownloadResult(), lPrevious);
  }

  void StartingADownloadLeavesTheInstallationAlone() {
    TFacade lFacade;
    QCOMPARE(lFacade.Facade.InitializeAPI("Corvalle"), 0);
    QVERIFY(lFacade.Search());
    QCOMPARE(lFacade.Facade.UninstallationUpdates(lFacade.Collection({2})), 0);
    QVERIFY(lFacade.WaitFor("uninstall completed"));
    const auto lInstallation = lFacade.Facade.GetInstallationResult();
    QCOMPARE(lFacade.Facade.DownloadUpdates(lFacade.Collection({1})), 0);
    QVERIFY(lFacade.WaitFor("download completed"));
    QCOMPARE(lFacade.Facade.GetInstallationResult(), lInstallation);
  }
};

QTEST_MAIN(TestEngineWindowsUpdate)
#include "test_engine_windows_update.moc"
