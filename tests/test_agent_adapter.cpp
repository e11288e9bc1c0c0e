// The program's agent interfaces over the Windows backend's standard-C++ core, against fakes of
// that core: values, errors, the optional interfaces and the jobs' callbacks as the program
// expects them from the agent.

#include "core_agent_fakes.h"
#include "wua/com/agent_adapter.h"

#include <QTest>
#include <QThread>

namespace {

template <class TInterface>
std::shared_ptr<TInterface> Create(corefake::TAgent& aAgent, const QString& aClass) {
  return QueryInterface<TInterface>(CreateAgentObject(aAgent, aClass));
}

std::shared_ptr<corefake::TUpdateData> AddUpdate(corefake::TAgent& aAgent, const QString& aTitle) {
  auto lData = std::make_shared<corefake::TUpdateData>();
  lData->Title = aTitle.toStdWString();
  aAgent.Session->Updates.push_back(lData);
  return lData;
}

template <class TCall> HRESULT CodeOf(TCall aCall) {
  try {
    aCall();
  } catch (const EOleSysError& lError) {
    return lError.ErrorCode();
  }
  return 0;
}

// Notes what the program's callbacks get: the job's state, and whether they ran on this thread.
struct TCallbacks : IDownloadProgressChangedCallback,
                    IDownloadCompletedCallback,
                    ISearchCompletedCallback {
  QStringList Calls;
  bool OnTestThread = false;

  void Note(const QString& aWhat, const std::shared_ptr<ISearchJob>& aJob) {
    Calls << aWhat + QLatin1Char(' ') + aJob->AsyncState().toString();
    OnTestThread =
        OnTestThread || QThread::currentThread() == QCoreApplication::instance()->thread();
  }
  HRESULT Invoke(const std::shared_ptr<IDownloadJob>& aJob,
                 const std::shared_ptr<IDownloadProgressChangedCallbackArgs>& aArgs) override {
    Note(QStringLiteral("progress %1").arg(aArgs->Progress()->PercentComplete()), aJob);
    return 0;
  }
  HRESULT Invoke(const std::shared_ptr<IDownloadJob>& aJob,
                 const std::shared_ptr<IDownloadCompletedCallbackArgs>&) override {
    Note(QStringLiteral("completed"), aJob);
    return 0;
  }
  HRESULT Invoke(const std::shared_ptr<ISearchJob>& aJob,
                 const std::shared_ptr<ISearchCompletedCallbackArgs>&) override {
    Note(QStringLiteral("searched"), aJob);
    return 0;
  }
};

} // namespace

class TestAgentAdapter : public QObject {
  Q_OBJECT

private slots:
  void CreatesTheAgentsClassesByName() {
    corefake::TAgent lAgent;
    QVERIFY(Create<IUpdateSession3>(lAgent, AgentClass::UpdateSession));
    QCOMPARE(Create<IUpdateCollection>(lAgent, AgentClass::UpdateColl)->Count(), 0);
    auto lInfo = Create<IWindowsUpdateAgentInfo>(lAgent, AgentClass::AgentInfo);
    QCOMPARE(lInfo->GetInfo(QStringLiteral("ApiMajorVersion")), QVariant(8));
    QCOMPARE(lInfo->GetInfo(QStringLiteral("ProductVersionString")),
             QVariant(QStringLiteral("7.6.7600.320")));
    QVERIFY(!Create<ISystemInformation>(lAgent, AgentClass::SystemInfo)->RebootRequired());
    // The core's failure, and a class nobody knows, come as COM tells them.
    lAgent.Unregistered = true;
    QCOMPARE(CodeOf([&] { CreateAgentObject(lAgent, AgentClass::SystemInfo); }),
             HRESULT(0x80040154));
    QCOMPARE(CodeOf([&] { CreateAgentObject(lAgent, QStringLiteral("Microsoft.Update.None")); }),
             HRESULT(0x80040154));
  }

  void UpdatesGiveTheProgramsValues() {
    corefake::TAgent lAgent;
    auto lData = AddUpdate(lAgent, QStringLiteral("Update f\u00fcr Windows"));
    lData->KBArticleIDs = {L"5034441"};
    lData->LastDeploymentChangeTime =
        wuacore::TTime(std::chrono::sys_days(std::chrono::year(2024) / 1 / 15)) +
        std::chrono::hours(12);
    lData->MaxDownloadSize = 6'000'000'000ull;
    auto lSearcher =
        Create<IUpdateSession3>(lAgent, AgentClass::UpdateSession)->CreateUpdateSearcher();
    TCallbacks lCallbacks;
    auto lJob = lSearcher->BeginSearch(QStringLiteral("IsInstalled=0"), &lCallbacks, QVariant(7));
    const auto lResult = lSearcher->EndSearch(lJob);

    QCOMPARE(lResult->ResultCode(), orcSucceededWithErrors);
    QCOMPARE(lResult->Warnings()->Item(0)->HResult(), HRESULT(0x8024402C));
    auto lUpdate = lResult->Updates()->Item(0);
    QCOMPARE(lUpdate->Title(), QStringLiteral("Update f\u00fcr Windows"));
    QCOMPARE(lUpdate->KBArticleIDs()->Item(0), QStringLiteral("5034441"));
    QCOMPARE(CodeOf([&] { lUpdate->KBArticleIDs()->Item(1); }), HRESULT(0x80240007));
    QCOMPARE(lUpdate->LastDeploymentChangeTime(),
             QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC));
    QCOMPARE(lUpdate->MaxDownloadSize().Lo64, 6'000'000'000ull);
    QCOMPARE(lUpdate->MaxDownloadSize().Hi32, 0u);
    lUpdate->SetIsHidden(true);
    QVERIFY(lData->IsHidden);

    auto lHistory = lSearcher->QueryHistory(0, lSearcher->GetTotalHistoryCount());
    QCOMPARE(lHistory->Item(0)->Operation(), uoUninstallation);
    QCOMPARE(lHistory->Item(0)->Categories()->Item(0)->Name(), QStringLiteral("Security Updates"));
  }

  void CoreFailuresBecomeTheProgramsError() {
    corefake::TAgent lAgent;
    AddUpdate(lAgent, QStringLiteral("Update"))->TitleFails = 0x8024402C;
    auto lSession = Create<IUpdateSession3>(lAgent, AgentClass::UpdateSession);
    TCallbacks lCallbacks;
    auto lSearcher = lSession->CreateUpdateSearcher();
    auto lFound = lSearcher->EndSearch(lSearcher->BeginSearch({}, &lCallbacks, {}));
    QCOMPARE(CodeOf([&] { lFound->Updates()->Item(0)->Title(); }), HRESULT(0x8024402C));
    lAgent.Session->NoServiceManager = true;
    QCOMPARE(CodeOf([&] { lSession->CreateUpdateServiceManager(); }), HRESULT(0x80004002));
    auto lInstaller = lSession->CreateUpdateInstaller();
    // A missing callback is refused before the agent starts anything.
    QCOMPARE(CodeOf([&] { lInstaller->BeginInstall(nullptr, nullptr, {}); }), HRESULT(0x80004003));
  }

  // As the agent does: a driver answers the driver interface, an installer from Windows 10 on
  // IUpdateInstaller4, and nothing else does.
  void OptionalInterfacesDecideTheObject() {
    corefake::TAgent lAgent;
    AddUpdate(lAgent, QStringLiteral("Software"));
    auto lDriver = AddUpdate(lAgent, QStringLiteral("Driver"));
    lDriver->IsDriver = true;
    lDriver->DriverClass = L"Display";
    auto lSession = Create<IUpdateSession3>(lAgent, AgentClass::UpdateSession);
    auto lSearcher = lSession->CreateUpdateSearcher();
    TCallbacks lCallbacks;
    auto lUpdates = lSearcher->EndSearch(lSearcher->BeginSearch({}, &lCallbacks, {}))->Updates();

    QVERIFY(!QueryInterface<IWindowsDriverUpdate5>(lUpdates->Item(0)));
    auto lDriverUpdate = QueryInterface<IWindowsDriverUpdate5>(lUpdates->Item(1));
    QVERIFY(lDriverUpdate);
    QCOMPARE(lDriverUpdate->DriverClass(), QStringLiteral("Display"));
    QCOMPARE(lDriverUpdate->Title(), QStringLiteral("Driver"));

    auto lInstaller4 = QueryInterface<IUpdateInstaller4>(lSession->CreateUpdateInstaller());
    QVERIFY(lInstaller4);
    lInstaller4->Commit(1);
    QCOMPARE(lAgent.Session->LastInstaller->CommittedFlags, 1u);
    lAgent.Session->CanCommit = false;
    QVERIFY(!QueryInterface<IUpdateInstaller4>(lSession->CreateUpdateInstaller()));
  }

  // The agent may call back before Begin has returned the job; the callbacks still get the job
  // with the program's state, on the agent's thread.
  void JobsCallBackWithTheirStateBeforeBeginReturns() {
    corefake::TAgent lAgent;
    AddUpdate(lAgent, QStringLiteral("Update"));
    auto lSession = Create<IUpdateSession3>(lAgent, AgentClass::UpdateSession);
    auto lSearcher = lSession->CreateUpdateSearcher();
    TCallbacks lCallbacks;
    auto lFound = lSearcher->EndSearch(lSearcher->BeginSearch({}, &lCallbacks, QVariant(1)));
    auto lUpdates = Create<IUpdateCollection>(lAgent, AgentClass::UpdateColl);
    lUpdates->Add(lFound->Updates()->Item(0));
    QCOMPARE(CodeOf([&] { lUpdates->Add(nullptr); }), HRESULT(0x80004003));

    auto lDownloader = lSession->CreateUpdateDownloader();
    lDownloader->SetUpdates(lUpdates);
    QCOMPARE(lDownloader->Updates()->Count(), 1);
    auto lJob = lDownloader->BeginDownload(&lCallbacks, &lCallbacks, QVariant(2));
    QCOMPARE(lCallbacks.Calls,
             QStringList({QStringLiteral("searched 1"), QStringLiteral("progress 100 2"),
                          QStringLiteral("completed 2")}));
    QVERIFY(!lCallbacks.OnTestThread);
    QCOMPARE(lJob->GetProgress()->CurrentUpdateBytesDownloaded().Lo64, 6'000'000'000ull);
    QCOMPARE(lJob->GetProgress()->CurrentUpdateDownloadPhase(), dphVerifying);
    auto lResult = lDownloader->EndDownload(lJob);
    QCOMPARE(lResult->HResult(), HRESULT(0x80240022));
    QCOMPARE(lResult->GetUpdateResult(0)->HResult(), HRESULT(0x80244019));
    QCOMPARE(CodeOf([&] { lResult->GetUpdateResult(1); }), HRESULT(0x80240007));
  }
};

QTEST_GUILESS_MAIN(TestAgentAdapter)
#include "test_agent_adapter.moc"
