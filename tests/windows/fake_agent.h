#pragma once

// An update agent of the tests' own (Wine's agent is only stubs): a session whose searcher finds
// the agent's updates, and whose downloader and installer run their jobs on threads of their own,
// reporting progress for each update and completion through the callbacks, as the real agent
// does; an installation or a removal changes the updates, the history and the restart needed.
// What a test needs to differ (an old agent, a failing call, a driver) is set in TAgentState.
// The tests register its classes in their own process (TAgent); corvalle-test-agent.dll serves
// the same classes to other programs (test_agent/).

#include "fake_com.h"
#include "wua/com/com_agent.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace fake {

struct TUpdateData {
  std::wstring Title;
  std::vector<std::wstring> KBArticleIDs;
  std::vector<std::wstring> CveIDs;
  DATE LastDeploymentChangeTime = 0;
  std::uint64_t MaxDownloadSize = 0;
  // Changed by jobs on their threads.
  std::atomic<bool> IsInstalled = false;
  std::atomic<bool> IsHidden = false;
  // Its installation asks for a restart.
  bool RebootRequired = false;
  // The highest of IUpdate to IUpdate5 answered.
  int Level = 5;
  bool IsDriver = false;
  std::wstring DriverClass;
  // The update's result in a download or an installation.
  HRESULT JobHResult = S_OK;

  // The rest of what the program reads of an update.
  std::wstring Description = L"Fixes a security issue.";
  std::wstring ReleaseNotes = L"Notes";
  std::wstring SupportUrl = L"https://support.example.test/kb";
  std::vector<std::wstring> MoreInfoUrls = {L"https://example.test/more"};
  std::vector<std::wstring> SecurityBulletinIDs = {L"MS24-001"};
  std::wstring MsrcSeverity = L"Critical";
  int DeploymentAction = 1;
  std::wstring HandlerID = L"http://schemas.microsoft.com/msus/2002/12/UpdateHandlers/Cbs";
  std::uint64_t MinDownloadSize = 4096;
  std::vector<std::wstring> DownloadUrls = {L"http://download.example.test/a.cab"};
  std::vector<std::pair<std::wstring, std::wstring>> Categories = {
      {L"Security Updates", L"0fa1201d-4330-4fa8-8ae9-b877473b6441"}};
  std::wstring UpdateID = L"a3c1e6b4-0000-4000-8000-000000000001";
  LONG RevisionNumber = 201;
  bool IsMandatory = true;
  bool EulaAccepted = false;
  std::wstring EulaText = L"Licence";
  int Impact = 2;
  int RebootBehavior = 1;
  std::wstring UninstallationNotes = L"Can't be removed.";
  std::vector<std::shared_ptr<TUpdateData>> Bundled;
};

struct TServiceData {
  std::wstring Name;
  std::wstring ServiceID;
  std::wstring SetupPrefix;
  bool IsDefaultAUService = false;
  bool IsScanPackageService = false;
};

struct THistoryData {
  UpdateOperation Operation = uoInstallation;
  OperationResultCode ResultCode = orcSucceeded;
  HRESULT HResult = S_OK;
  DATE Date = 0;
  std::wstring UpdateID;
  LONG RevisionNumber = 0;
  std::wstring Title;
  std::wstring ClientApplicationID;
  // Name and id of each.
  std::vector<std::pair<std::wstring, std::wstring>> Categories;
};

// A history entry of an update, with the update's title, identity and categories.
THistoryData HistoryEntry(const TUpdateData& aUpdate, UpdateOperation aOperation,
                          OperationResultCode aResultCode, HRESULT aHResult, DATE aDate,
                          const std::wstring& aClientApplicationID);

enum class TOperation { Search, Download, Installation, Uninstallation };

struct TAgentState {
  std::vector<TServiceData> Services;
  // Newest first, as the agent gives it. Jobs add to it on their threads: read it with
  // HistoryNow() once they may run.
  std::vector<THistoryData> History;
  // Without IUpdateHistoryEntry2, as before Windows Vista.
  bool HasHistoryEntry2 = true;
  std::vector<std::shared_ptr<TUpdateData>> Updates;
  // The search's warnings.
  std::vector<std::pair<HRESULT, std::wstring>> Warnings;
  // A failed HRESULT makes its operation fail with it: a search as a whole, a download, an
  // installation or a removal for each of its updates.
  std::map<TOperation, HRESULT> Failures;
  bool HasInstaller4 = true;
  bool HasSession3 = true;
  bool ServiceEnabled = false;
  std::atomic<bool> RebootRequired = false;
  std::wstring ClientApplicationID;
  std::uint32_t CommittedFlags = 0;
  // What a job does after its first update's progress until the test lets it go on.
  std::atomic<bool> HoldJobs = false;
  // An agent whose CleanUp doesn't stop its callbacks, and the callbacks it has made.
  std::atomic<bool> CleanUpStopsNothing = false;
  std::atomic<int> CallbacksMade = 0;
  // Told of each change of the updates' flags, the history and the restart needed, which is what
  // outlives the agent's process when it keeps its state in a file; called with Mutex held.
  std::function<void(const TAgentState&)> Changed;
  // Guards the history and Changed.
  std::mutex Mutex;

  HRESULT FailureOf(TOperation aOperation) const;
  // Makes a change under Mutex and tells Changed of it.
  void Change(const std::function<void()>& aChange);
  std::vector<THistoryData> HistoryNow();
};

// The agent's creatable classes over one state: each class id with what makes its objects.
struct TClass {
  CLSID Id;
  std::function<IUnknown*()> Make;
};
std::vector<TClass> Classes(std::shared_ptr<TAgentState> aState);

// The fake agent for one test: COM on the test's thread and its classes registered in the
// test's process.
class TAgent {
public:
  TAgent();
  ~TAgent();
  std::shared_ptr<TAgentState> State() const { return FState; }
  // Lets held jobs go on.
  void Release();

private:
  std::shared_ptr<TAgentState> FState = std::make_shared<TAgentState>();
  wuacom::TComApartment FApartment{wuacom::TComApartment::amMultiThreaded};
  std::vector<std::unique_ptr<TRegistration>> FRegistrations;
};

} // namespace fake
