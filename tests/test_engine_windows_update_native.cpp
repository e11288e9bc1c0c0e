// The facade over the real machine's platform, with the agent's and the system's cores faked:
// the program's agent calls reach the agent through the COM layer's interfaces and come back
// as the facade's tests over the simulated agent expect them.

#include "core_agent_fakes.h"
#include "engine/agent_facade.h"
#include "fake_windows_system.h"
#include "fake_windows_tasks.h"
#include "platform/win32/windows_platform.h"

#include <QTest>
#include <QThread>

namespace {

// The facade on a platform over fakes of both cores, with its events noted.
class TNativeFacade {
public:
  TNativeFacade() {
    SetPlatform(std::make_unique<TWindowsPlatform>(std::make_unique<win32fake::TFakeSystem>(),
                                                   std::make_unique<win32fake::TFakeTasks>(),
                                                   Agent));
    QObject::connect(&*Facade, &TWindowsUpdate::SearchCompleted, [this](const auto&, int aCode) {
      Note(QStringLiteral("search completed %1").arg(aCode));
    });
    QObject::connect(&*Facade, &TWindowsUpdate::DownloadProgressChanged, [this](const auto& aJob) {
      Note(QStringLiteral("download progress %1").arg(aJob->GetProgress()->PercentComplete()));
    });
    QObject::connect(&*Facade, &TWindowsUpdate::DownloadCompleted, [this](const auto&, int aCode) {
      Note(QStringLiteral("download completed %1").arg(aCode));
    });
  }
  ~TNativeFacade() {
    Facade.reset();
    SetPlatform(nullptr);
  }

  void Note(const QString& aEvent) {
    Events << aEvent;
    OnUiThread = OnUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
  }
  bool WaitFor(const QString& aEvent) {
    return QTest::qWaitFor([&] { return Events.contains(aEvent); }, 10000);
  }

  std::shared_ptr<corefake::TAgent> Agent = std::make_shared<corefake::TAgent>();
  std::optional<TWindowsUpdate> Facade{std::in_place};
  QStringList Events;
  bool OnUiThread = true;
};

std::shared_ptr<corefake::TUpdateData> AddUpdate(corefake::TAgent& aAgent, const QString& aTitle) {
  auto lData = std::make_shared<corefake::TUpdateData>();
  lData->Title = aTitle.toStdWString();
  aAgent.Session->Updates.push_back(lData);
  return lData;
}

} // namespace

class TestEngineWindowsUpdateNative : public QObject {
  Q_OBJECT

private slots:
  void InitializesAndTellsTheAgentsState() {
    TNativeFacade lFacade;
    QCOMPARE(lFacade.Facade->InitializeAPI(QStringLiteral("Corvalle")), 0);
    QString lVersion;
    QCOMPARE(lFacade.Facade->GetVersionAPI(lVersion), 0);
    QCOMPARE(lVersion, QStringLiteral("8.0 (7.6.7600.320)"));
    QCOMPARE(TWindowsUpdate::GetVersionWUA(), 0x00070009u);
    QVERIFY(!lFacade.Facade->IsWindowsUpdateServiceEnabled());
    QCOMPARE(lFacade.Facade->EnableWindowsUpdateService(), 0);
    QVERIFY(lFacade.Facade->IsWindowsUpdateServiceEnabled());
    QVERIFY(!lFacade.Facade->IsMicrosoftUpdateEnabled());
    lFacade.Facade->SetMicrosoftUpdateEnabled(true);
    QVERIFY(lFacade.Facade->IsMicrosoftUpdateEnabled());
    QCOMPARE(lFacade.Facade->GetDefaultService()->SetupPrefix(), QStringLiteral("wu"));
    QVERIFY(!lFacade.Facade->IsRebootRequired());
    QCOMPARE(lFacade.Facade->Commit(), 0);
    QCOMPARE(lFacade.Agent->Session->LastInstaller->CommittedFlags, 0u);
  }

  // Without IUpdateInstaller4 the facade's commit fails as its query does.
  void AnOldAgentCantCommit() {
    TNativeFacade lFacade;
    lFacade.Agent->Session->CanCommit = false;
    QCOMPARE(lFacade.Facade->InitializeAPI(QStringLiteral("Corvalle")), 0);
    QCOMPARE(lFacade.Facade->Commit(), int(0x80004002));
  }

  void AgentWithoutItsClassesFailsToInitialize() {
    TNativeFacade lFacade;
    lFacade.Agent->Unregistered = true;
    QCOMPARE(lFacade.Facade->InitializeAPI(QStringLiteral("Corvalle")), int(0x80040154));
  }

  // The callbacks arrive on the agent's threads, even before Begin returns; the facade hands
  // each step to this thread.
  void SearchAndDownloadReportOnTheUiThread() {
    TNativeFacade lFacade;
    AddUpdate(*lFacade.Agent, QStringLiteral("Cumulative Update"));
    QCOMPARE(lFacade.Facade->InitializeAPI(QStringLiteral("Corvalle")), 0);
    QCOMPARE(lFacade.Facade->SearchUpdates(), 0);
    QVERIFY(lFacade.WaitFor(QStringLiteral("search completed 0")));
    const auto lFound = lFacade.Facade->GetSearchResult()->Updates();
    QCOMPARE(lFound->Count(), 1);

    auto lUpdates = lFacade.Facade->CreateUpdateCollection();
    lUpdates->Add(lFound->Item(0));
    QCOMPARE(lFacade.Facade->DownloadUpdates(lUpdates), 0);
    QVERIFY(lFacade.WaitFor(QStringLiteral("download completed 0")));
    QCOMPARE(lFacade.Events, QStringList({QStringLiteral("search completed 0"),
                                          QStringLiteral("download progress 100"),
                                          QStringLiteral("download completed 0")}));
    QVERIFY(lFacade.OnUiThread);
    QCOMPARE(lFacade.Facade->GetDownloadResult()->GetUpdateResult(0)->HResult(),
             HRESULT(0x80244019));
  }
};

QTEST_GUILESS_MAIN(TestEngineWindowsUpdateNative)
#include "test_engine_windows_update_native.moc"
