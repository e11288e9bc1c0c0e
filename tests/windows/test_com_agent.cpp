// The agent over COM, against the tests' fake agent registered over the real class ids.

#include "check.h"
#include "fake_agent.h"

#include <condition_variable>

using namespace wuacore;
using namespace std::chrono_literals;

namespace {

constexpr THResult WU_E_INVALID_OPERATION = THResult(0x80240016);
constexpr THResult WU_E_PT_HTTP_STATUS_NOT_FOUND = THResult(0x80244019);

std::shared_ptr<fake::TUpdateData> AddUpdate(fake::TAgent& aAgent, const std::wstring& aTitle) {
  auto lData = std::make_shared<fake::TUpdateData>();
  lData->Title = aTitle;
  aAgent.State()->Updates.push_back(lData);
  return lData;
}

// Waits for callbacks that arrive on other threads, and tells which thread they came on.
class TCalls {
public:
  void Note(const std::string& aWhat) {
    std::lock_guard lLock(FMutex);
    FCalls.push_back(aWhat);
    FThreads.push_back(GetCurrentThreadId());
    FChanged.notify_all();
  }
  // Waits until a call ends with aLast; fails after a while.
  std::vector<std::string> WaitFor(const std::string& aLast) {
    std::unique_lock lLock(FMutex);
    const bool lArrived = FChanged.wait_for(
        lLock, 10s, [&] { return std::find(FCalls.begin(), FCalls.end(), aLast) != FCalls.end(); });
    CHECK(lArrived);
    return FCalls;
  }
  bool AllOffThread(DWORD aThread) {
    std::lock_guard lLock(FMutex);
    return std::find(FThreads.begin(), FThreads.end(), aThread) == FThreads.end();
  }

private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<std::string> FCalls;
  std::vector<DWORD> FThreads;
};

std::shared_ptr<TUpdateCollection> Collect(TAgent& aAgent, const TSearchResult& aFound) {
  auto lCollection = aAgent.CreateUpdateCollection();
  for (int lIndex = 0; lIndex < aFound.Updates->Count(); ++lIndex)
    lCollection->Add(aFound.Updates->Item(lIndex));
  return lCollection;
}

} // namespace

TEST_CASE(CreatesTheAgentsClasses) {
  fake::TAgent lFake;
  lFake.State()->RebootRequired = true;
  wuacom::TComAgent lAgent;

  auto lSession = lAgent.CreateSession();
  lSession->SetClientApplicationID(L"Corvalle");
  CHECK_EQ(lSession->ClientApplicationID(), std::wstring(L"Corvalle"));
  CHECK_EQ(lFake.State()->ClientApplicationID, std::wstring(L"Corvalle"));

  auto lAutomaticUpdates = lAgent.CreateAutomaticUpdates();
  CHECK(!lAutomaticUpdates->ServiceEnabled());
  lAutomaticUpdates->EnableService();
  CHECK(lAutomaticUpdates->ServiceEnabled());

  CHECK(lAgent.CreateSystemInformation()->RebootRequired());

  auto lInfo = lAgent.CreateAgentInfo();
  CHECK(lInfo->GetInfo(L"ApiMajorVersion") == TAgentInfoValue(std::int32_t(8)));
  CHECK(lInfo->GetInfo(L"ProductVersionString") == TAgentInfoValue(std::wstring(L"7.6.7600.320")));
  CHECK_THROWS(lInfo->GetInfo(L"Nothing"), EComError, CHECK_EQ(lCaught.Code(), E_INVALIDARG));

  CHECK_EQ(lAgent.CreateUpdateCollection()->Count(), 0);
}

TEST_CASE(CollectionsChangeAsTheProgramChangesThem) {
  fake::TAgent lFake;
  AddUpdate(lFake, L"First");
  AddUpdate(lFake, L"Second");
  wuacom::TComAgent lAgent;
  const TSearchResult lFound = lAgent.CreateSession()->CreateUpdateSearcher()->Search(L"");
  CHECK_EQ(lFound.ResultCode, 2);
  auto lCollection = Collect(lAgent, lFound);
  CHECK_EQ(lCollection->Count(), 2);
  lCollection->RemoveAt(0);
  CHECK_EQ(lCollection->Item(0)->Title(), std::wstring(L"Second"));
  lCollection->Clear();
  CHECK_EQ(lCollection->Count(), 0);
  // A search's own collection is read-only, as the agent's is.
  CHECK_THROWS(lFound.Updates->Add(lFound.Updates->Item(0)), EComError,
               CHECK_EQ(lCaught.Code(), THResult(0x80240037)));
}

TEST_CASE(SynchronousSearchReadsEveryKindOfValue) {
  fake::TAgent lFake;
  auto lData = AddUpdate(lFake, L"2024-01 Cumulative Update \u2013 x64");
  lData->KBArticleIDs = {L"5034441", L"5034439"};
  lData->LastDeploymentChangeTime = 45306.5; // 15 January 2024, 12:00
  lData->MaxDownloadSize = 6'000'000'000ull; // more than 32 bits
  lData->IsInstalled = true;
  wuacom::TComAgent lAgent;

  const TSearchResult lFound =
      lAgent.CreateSession()->CreateUpdateSearcher()->Search(L"IsInstalled=0");
  CHECK_EQ(lFound.Updates->Count(), 1);
  CHECK(lFound.Warnings.empty());
  auto lUpdate = lFound.Updates->Item(0);
  CHECK_EQ(lUpdate->Title(), lData->Title);
  CHECK(lUpdate->KBArticleIDs() == lData->KBArticleIDs);
  CHECK(lUpdate->LastDeploymentChangeTime() ==
        TTime(std::chrono::sys_days(std::chrono::year(2024) / 1 / 15)) + 12h);
  CHECK_EQ(lUpdate->MaxDownloadSize(), 6'000'000'000ull);
  CHECK(lUpdate->IsInstalled());
  CHECK(!lUpdate->IsHidden());
  lUpdate->SetIsHidden(true);
  CHECK(lData->IsHidden && lUpdate->IsHidden());
  CHECK_THROWS(lFound.Updates->Item(1), EComError, CHECK_EQ(lCaught.Code(), THResult(0x80240007)));
}

TEST_CASE(AsynchronousSearchCompletesOnTheAgentsThread) {
  fake::TAgent lFake;
  AddUpdate(lFake, L"Update");
  wuacom::TComAgent lAgent;
  auto lSearcher = lAgent.CreateSession()->CreateUpdateSearcher();
  lSearcher->SetServerSelection(3);
  lSearcher->SetServiceID(L"7971f918-a847-4430-9279-4a52d1efe18d");
  lSearcher->SetIncludePotentiallySupersededUpdates(true);
  CHECK_EQ(lSearcher->ServerSelection(), 3);
  CHECK_EQ(lSearcher->ServiceID(), std::wstring(L"7971f918-a847-4430-9279-4a52d1efe18d"));
  CHECK(lSearcher->IncludePotentiallySupersededUpdates());

  TCalls lCalls;
  auto lJob = lSearcher->BeginSearch(L"IsInstalled=0", [&] { lCalls.Note("completed"); });
  lCalls.WaitFor("completed");
  CHECK(lCalls.AllOffThread(GetCurrentThreadId()));
  CHECK(lJob->IsCompleted());
  lJob->RequestAbort(); // too late to change anything, as with the agent
  CHECK_EQ(lSearcher->EndSearch(lJob).Updates->Count(), 1);
  CHECK_THROWS(lSearcher->EndSearch(lJob), EComError,
               CHECK_EQ(lCaught.Code(), WU_E_INVALID_OPERATION));
  lJob->CleanUp();
}

TEST_CASE(DownloadAndInstallationReportEachUpdate) {
  fake::TAgent lFake;
  AddUpdate(lFake, L"First");
  auto lSecond = AddUpdate(lFake, L"Second");
  lSecond->RebootRequired = true;
  lSecond->JobHResult = WU_E_PT_HTTP_STATUS_NOT_FOUND;
  wuacom::TComAgent lAgent;
  auto lSession = lAgent.CreateSession();
  auto lUpdates = Collect(lAgent, lSession->CreateUpdateSearcher()->Search(L""));

  auto lDownloader = lSession->CreateUpdateDownloader();
  lDownloader->SetUpdates(lUpdates);
  TCalls lDownloadCalls;
  std::vector<TDownloadProgress> lReports;
  auto lDownload = lDownloader->BeginDownload(
      [&](const TDownloadProgress& aProgress) {
        lReports.push_back(aProgress);
        lDownloadCalls.Note("progress");
      },
      [&] { lDownloadCalls.Note("completed"); });
  CHECK(lDownloadCalls.WaitFor("completed") ==
        std::vector<std::string>({"progress", "progress", "completed"}));
  CHECK(lDownloadCalls.AllOffThread(GetCurrentThreadId()));
  CHECK_EQ(lReports[1].CurrentUpdateIndex, 1);
  CHECK_EQ(lReports[1].PercentComplete, 100);
  CHECK_EQ(lReports[1].TotalBytesToDownload, 2ull << 33);
  CHECK_EQ(lReports[1].CurrentUpdateDownloadPhase, 3);
  CHECK_EQ(lReports[1].UpdateResults.size(), size_t(2));
  CHECK_EQ(lDownload->Updates()->Count(), 2);
  CHECK_EQ(lDownload->GetProgress().CurrentUpdateIndex, 1);
  const TJobResult lDownloaded = lDownloader->EndDownload(lDownload);
  CHECK_EQ(lDownloaded.UpdateResults[1].HResult, WU_E_PT_HTTP_STATUS_NOT_FOUND);
  CHECK_EQ(lDownloaded.UpdateResults[0].ResultCode, 2);
  lDownload->CleanUp();

  auto lInstaller = lSession->CreateUpdateInstaller();
  CHECK(!lInstaller->RebootRequiredBeforeInstallation());
  lInstaller->SetUpdates(lUpdates);
  TCalls lInstallCalls;
  auto lInstallation = lInstaller->BeginInstall(
      [&](const TInstallationProgress& aProgress) {
        lInstallCalls.Note("progress " + std::to_string(aProgress.CurrentUpdateIndex));
      },
      [&] { lInstallCalls.Note("completed"); });
  CHECK(lInstallCalls.WaitFor("completed") ==
        std::vector<std::string>({"progress 0", "progress 1", "completed"}));
  CHECK(lInstallation->IsCompleted());
  CHECK_EQ(lInstallation->Updates()->Count(), 2);
  CHECK_EQ(lInstallation->GetProgress().PercentComplete, 100);
  const TJobResult lInstalled = lInstaller->EndInstall(lInstallation);
  CHECK(lInstalled.RebootRequired);
  CHECK_EQ(lInstalled.UpdateResults[1].ResultCode, 4);
  CHECK(lInstalled.UpdateResults[1].RebootRequired);
  lInstallation->CleanUp();
}

TEST_CASE(AnAbortedJobEndsAborted) {
  fake::TAgent lFake;
  AddUpdate(lFake, L"First");
  AddUpdate(lFake, L"Second");
  lFake.State()->HoldJobs = true;
  wuacom::TComAgent lAgent;
  auto lSession = lAgent.CreateSession();
  auto lInstaller = lSession->CreateUpdateInstaller();
  lInstaller->SetUpdates(Collect(lAgent, lSession->CreateUpdateSearcher()->Search(L"")));

  TCalls lCalls;
  auto lJob =
      lInstaller->BeginUninstall([&](const TInstallationProgress&) { lCalls.Note("progress"); },
                                 [&] { lCalls.Note("completed"); });
  lCalls.WaitFor("progress");
  CHECK(!lJob->IsCompleted());
  lJob->RequestAbort();
  lCalls.WaitFor("completed");
  const TJobResult lResult = lInstaller->EndUninstall(lJob);
  CHECK_EQ(lResult.ResultCode, 5);
  CHECK_EQ(lResult.UpdateResults[1].ResultCode, 5);
  lJob->CleanUp();
}

// Whatever the agent does after CleanUp, none of the job's handlers runs again.
TEST_CASE(NoHandlerRunsAfterCleanUp) {
  fake::TAgent lFake;
  AddUpdate(lFake, L"First");
  AddUpdate(lFake, L"Second");
  lFake.State()->HoldJobs = true;
  lFake.State()->CleanUpStopsNothing = true;
  wuacom::TComAgent lAgent;
  auto lSession = lAgent.CreateSession();
  auto lDownloader = lSession->CreateUpdateDownloader();
  lDownloader->SetUpdates(Collect(lAgent, lSession->CreateUpdateSearcher()->Search(L"")));

  TCalls lCalls;
  auto lJob = lDownloader->BeginDownload([&](const TDownloadProgress&) { lCalls.Note("progress"); },
                                         [&] { lCalls.Note("completed"); });
  lCalls.WaitFor("progress");
  lJob->CleanUp();
  lFake.Release();
  // The agent goes on with the second update's progress and the completion.
  for (int lWait = 0; lWait < 10000 && lFake.State()->CallbacksMade < 3; ++lWait)
    Sleep(1);
  CHECK_EQ(lFake.State()->CallbacksMade.load(), 3);
  CHECK(lCalls.WaitFor("progress") == std::vector<std::string>({"progress"}));
}

TEST_CASE(AFailedCallThrowsItsHResult) {
  fake::TAgent lFake;
  // WU_E_PT_WINHTTP_NAME_NOT_RESOLVED
  lFake.State()->Failures[fake::TOperation::Search] = HRESULT(0x8024402C);
  wuacom::TComAgent lAgent;
  auto lSearcher = lAgent.CreateSession()->CreateUpdateSearcher();
  CHECK_THROWS(lSearcher->Search(L""), EComError, CHECK_EQ(lCaught.Code(), THResult(0x8024402C)));
  CHECK_THROWS(lSearcher->BeginSearch(L"", [] {}), EComError,
               CHECK_EQ(lCaught.Code(), THResult(0x8024402C)));
  CHECK_THROWS(lAgent.CreateSession()->CreateUpdateDownloader()->BeginDownload(
                   [](const TDownloadProgress&) {}, [] {}),
               EComError, CHECK_EQ(lCaught.Code(), THResult(0x80240024)));
}

TEST_CASE(OptionalInterfacesAreAskedForOnce) {
  fake::TAgent lFake;
  auto lOld = AddUpdate(lFake, L"Old");
  lOld->Level = 1;
  auto lDriver = AddUpdate(lFake, L"Driver");
  lDriver->IsDriver = true;
  lDriver->DriverClass = L"Display";
  lDriver->CveIDs = {L"CVE-2024-0001"};
  wuacom::TComAgent lAgent;
  auto lSession = lAgent.CreateSession();
  auto lFound = lSession->CreateUpdateSearcher()->Search(L"");

  // An old agent's update answers the first interface only.
  auto lOldUpdate = lFound.Updates->Item(0);
  CHECK_EQ(lOldUpdate->Title(), std::wstring(L"Old"));
  CHECK(!lOldUpdate->IsDriver());
  CHECK_THROWS(lOldUpdate->CveIDs(), EComError, CHECK_EQ(lCaught.Code(), ComNoInterface));
  CHECK_THROWS(lOldUpdate->Driver(), EComError, CHECK_EQ(lCaught.Code(), ComNoInterface));

  auto lDriverUpdate = lFound.Updates->Item(1);
  CHECK(lDriverUpdate->IsDriver());
  CHECK_EQ(lDriverUpdate->Driver().DriverClass, std::wstring(L"Display"));
  CHECK(lDriverUpdate->CveIDs() == lDriver->CveIDs);

  auto lInstaller = lSession->CreateUpdateInstaller();
  CHECK(lInstaller->CanCommit());
  lInstaller->Commit(1);
  CHECK_EQ(lFake.State()->CommittedFlags, 1u);

  lFake.State()->HasInstaller4 = false;
  auto lOldInstaller = lSession->CreateUpdateInstaller();
  CHECK(!lOldInstaller->CanCommit());
  CHECK_THROWS(lOldInstaller->Commit(1), EComError, CHECK_EQ(lCaught.Code(), ComNoInterface));

  lFake.State()->HasSession3 = false;
  CHECK_THROWS(lAgent.CreateSession(), EComError, CHECK_EQ(lCaught.Code(), ComNoInterface));
}

TEST_CASE(ServicesAreListedAddedAndRemoved) {
  fake::TAgent lFake;
  lFake.State()->Services = {
      {L"Windows Update", L"9482f4b4-e343-43b6-b170-9a65bc822c77", L"wu", true, false}};
  wuacom::TComAgent lAgent;
  auto lManager = lAgent.CreateSession()->CreateUpdateServiceManager();

  const std::wstring lMicrosoftUpdate = L"7971f918-a847-4430-9279-4a52d1efe18d";
  CHECK_EQ(lManager->AddService2(lMicrosoftUpdate, 7, L""), lMicrosoftUpdate);
  const TService lScan =
      lManager->AddScanPackageService(L"Offline", L"C:\\offline\\wsusscn2.cab", 0);
  CHECK(lScan.IsScanPackageService);
  CHECK_EQ(lScan.Name, std::wstring(L"Offline"));

  const std::vector<TService> lServices = lManager->Services();
  CHECK_EQ(lServices.size(), size_t(3));
  CHECK_EQ(lServices[0].SetupPrefix, std::wstring(L"wu"));
  CHECK(lServices[0].IsDefaultAUService);
  CHECK_EQ(lServices[1].ServiceID, lMicrosoftUpdate);
  CHECK(lServices[1].IsDefaultAUService);
  lManager->RemoveService(lMicrosoftUpdate);
  CHECK_EQ(lManager->Services().size(), size_t(2));
  CHECK_THROWS(lManager->RemoveService(lMicrosoftUpdate), EComError,
               CHECK_EQ(lCaught.Code(), THResult(0x80248014)));
}

TEST_CASE(HistoryEntriesAreReadWhole) {
  fake::TAgent lFake;
  fake::THistoryData lEntry;
  lEntry.Operation = uoUninstallation;
  lEntry.ResultCode = orcFailed;
  lEntry.HResult = HRESULT(0x80242006);
  lEntry.Date = 45306.25;
  lEntry.UpdateID = L"00000000-0000-0000-0000-000000000000";
  lEntry.Title = L"Removal";
  lEntry.ClientApplicationID = L"Corvalle";
  lEntry.Categories = {{L"Security Updates", L"0fa1201d-4330-4fa8-8ae9-b877473b6441"}};
  lFake.State()->History = {lEntry, lEntry};
  wuacom::TComAgent lAgent;
  auto lSession = lAgent.CreateSession();
  auto lSearcher = lSession->CreateUpdateSearcher();

  CHECK_EQ(lSearcher->GetTotalHistoryCount(), 2);
  const std::vector<THistoryEntry> lEntries = lSearcher->QueryHistory(1, 5);
  CHECK_EQ(lEntries.size(), size_t(1));
  CHECK_EQ(lEntries[0].Operation, 2);
  CHECK_EQ(lEntries[0].ResultCode, 4);
  CHECK_EQ(lEntries[0].HResult, THResult(0x80242006));
  CHECK(lEntries[0].Date == TTime(std::chrono::sys_days(std::chrono::year(2024) / 1 / 15)) + 6h);
  CHECK_EQ(lEntries[0].UpdateIdentity.UpdateID, lEntry.UpdateID);
  CHECK_EQ(lEntries[0].ClientApplicationID, std::wstring(L"Corvalle"));
  CHECK_EQ(lEntries[0].Categories.size(), size_t(1));
  CHECK_EQ(lEntries[0].Categories[0].Name, std::wstring(L"Security Updates"));
  CHECK_THROWS(lSearcher->QueryHistory(2, 1), EComError,
               CHECK_EQ(lCaught.Code(), THResult(0x80240007)));
  CHECK_EQ(lSession->QueryHistory(L"UpdateID = '" + lEntry.UpdateID + L"'", 0, 10).size(),
           size_t(2));

  // An agent without IUpdateHistoryEntry2 keeps no categories with its history.
  lFake.State()->HasHistoryEntry2 = false;
  CHECK(lSearcher->QueryHistory(0, 1)[0].Categories.empty());
}

// Every member the program reads of an update, a driver and a search's warnings.
TEST_CASE(EveryMemberOfAnUpdateIsRead) {
  fake::TAgent lFake;
  auto lData = AddUpdate(lFake, L"Driver");
  lData->IsDriver = true;
  lData->DriverClass = L"Display";
  lData->Bundled = {std::make_shared<fake::TUpdateData>()};
  lData->Bundled[0]->Title = L"Bundled";
  lFake.State()->Warnings = {{HRESULT(0x8024402C), L"Not resolved"}};
  wuacom::TComAgent lAgent;
  const TSearchResult lFound = lAgent.CreateSession()->CreateUpdateSearcher()->Search(L"");
  CHECK_EQ(lFound.Warnings.size(), size_t(1));
  CHECK_EQ(lFound.Warnings[0].HResult, THResult(0x8024402C));
  CHECK_EQ(lFound.Warnings[0].Message, std::wstring(L"Not resolved"));

  auto lUpdate = lFound.Updates->Item(0);
  CHECK_EQ(lUpdate->Description(), lData->Description);
  CHECK_EQ(lUpdate->ReleaseNotes(), lData->ReleaseNotes);
  CHECK_EQ(lUpdate->SupportUrl(), lData->SupportUrl);
  CHECK(lUpdate->MoreInfoUrls() == lData->MoreInfoUrls);
  CHECK(lUpdate->SecurityBulletinIDs() == lData->SecurityBulletinIDs);
  CHECK_EQ(lUpdate->MsrcSeverity(), lData->MsrcSeverity);
  CHECK_EQ(lUpdate->Type(), 2);
  CHECK_EQ(lUpdate->DeploymentAction(), 1);
  CHECK_EQ(lUpdate->HandlerID(), lData->HandlerID);
  CHECK_EQ(lUpdate->MinDownloadSize(), lData->MinDownloadSize);
  CHECK(lUpdate->DownloadUrls() == lData->DownloadUrls);
  CHECK_EQ(lUpdate->BundledUpdates()->Item(0)->Title(), std::wstring(L"Bundled"));
  const std::vector<TCategory> lCategories = lUpdate->Categories();
  CHECK_EQ(lCategories.size(), size_t(1));
  CHECK_EQ(lCategories[0].CategoryID, lData->Categories[0].second);
  CHECK_EQ(lCategories[0].Type, std::wstring(L"UpdateClassification"));
  CHECK_EQ(lUpdate->Identity().UpdateID, lData->UpdateID);
  CHECK_EQ(lUpdate->Identity().RevisionNumber, 201);
  CHECK(!lUpdate->IsBeta() && lUpdate->IsDownloaded() && lUpdate->IsMandatory());
  CHECK(!lUpdate->IsUninstallable() && !lUpdate->IsPresent() && !lUpdate->CanRequireSource());
  CHECK(!lUpdate->BrowseOnly() && lUpdate->AutoSelectOnWebSites() && !lUpdate->PerUser());
  CHECK_EQ(lUpdate->EulaText(), lData->EulaText);
  CHECK(!lUpdate->EulaAccepted());
  lUpdate->AcceptEula();
  CHECK(lUpdate->EulaAccepted());
  const TBehavior lInstallation = lUpdate->InstallationBehavior();
  CHECK_EQ(lInstallation.Impact, 2);
  CHECK_EQ(lInstallation.RebootBehavior, 1);
  CHECK(lInstallation.RequiresNetworkConnectivity && !lInstallation.CanRequestUserInput);
  CHECK_EQ(lUpdate->UninstallationBehavior().RebootBehavior, 2);
  CHECK_EQ(lUpdate->UninstallationNotes(), lData->UninstallationNotes);

  const TDriverFields lDriver = lUpdate->Driver();
  CHECK_EQ(lDriver.DriverHardwareID, std::wstring(L"PCI\\VEN_10DE"));
  CHECK(lDriver.DriverVerDate == TTime(std::chrono::sys_days(std::chrono::year(2024) / 1 / 15)));
  const std::vector<TDriverFields> lEntries = lUpdate->DriverEntries();
  CHECK_EQ(lEntries.size(), size_t(1));
  CHECK_EQ(lEntries[0].DriverClass, std::wstring(L"Display"));
  CHECK_EQ(lEntries[0].DriverManufacturer, std::wstring(L"NVIDIA"));
  CHECK_EQ(lEntries[0].DeviceProblemNumber, 28);
}
