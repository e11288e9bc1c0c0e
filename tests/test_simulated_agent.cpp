/*
 * Runs Qt test cases against a simulated update agent. Each test builds a machine from the
 * agent.json profile, with some changes, through TMachineFixture. It then drives sessions,
 * searchers, downloaders and installers through their interfaces and checks results, stored state
 * and history. Jobs are asynchronous, so the helpers start one, wait for its completion callback
 * on the job's own thread, and only then call the matching End method; on timeout they clean the
 * job up and return an empty pointer. TSearchDone and TJobRecorder store what callbacks see under
 * a mutex for the test thread to read, while TJobHold blocks a job inside its first progress
 * report so a test can act while the job is known to be running. ErrorOf turns an EOleSysError
 * into its HRESULT, so failures compare as plain values.
 */
#include "machine_fixture.h"
#include "sim/agent.h"
#include "sim/agent_store.h"
#include "sim/caller_logon.h"
#include "sim/machine.h"
#include "sim/offline_catalogue.h"

#include <QDir>
#include <QJsonArray>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Service and update ids that the tests pick updates by and compare results against; Find compares
// them as exact strings, so they must match the ids in the profile's catalogue.
const QString WindowsUpdate = "9482f4b4-e343-43b6-b170-9a65bc822c77";
const QString MicrosoftUpdate = "7971f918-a847-4430-9279-4a52d1efe18d";
const QString WindowsStore = "117cab2d-82b1-4b5a-a08c-4d62dbee7782";
const QString SecurityA = "a1000000-0000-0000-0000-000000000001";
const QString SecurityB = "b2000000-0000-0000-0000-000000000002";
const QString InstalledH = "08000000-0000-0000-0000-000000000008";
// Download sizes of Security A and Security B. SizeA is ten times SizeB; the download test expects
// each update's bytes to end at its own size and the job total to be their sum.
const quint64 SizeA = 104857600;
const quint64 SizeB = 10485760;

// Set on every session by NewSession; history entries written by jobs are expected to carry it.
const QString ClientId = "Corvalle tests";
// Criteria that match updates whether installed or not, for searches that must see the whole
// catalogue.
const QString Everything = "IsInstalled=0 or IsInstalled=1";
// Name of the base profile that every fixture is built from and that WithUpdates reads its update
// list from.
const char* const Profile = "agent.json";

// HRESULTs the agent's calls are expected to fail with; tests compare them with the value ErrorOf
// returns.
const HRESULT WU_E_UNKNOWN_SERVICE = HRESULT(0x80240042);
const HRESULT WU_E_INVALID_CRITERIA = HRESULT(0x80240032);
const HRESULT WU_E_INVALID_OPERATION = HRESULT(0x80240036);
const HRESULT WU_E_INSTALL_NOT_ALLOWED = HRESULT(0x80240016);
const HRESULT WU_E_ALL_UPDATES_FAILED = HRESULT(0x80240022);
const HRESULT WU_E_UH_NEEDANOTHERDOWNLOAD = HRESULT(0x8024200D);
const HRESULT WU_E_UH_DOESNOTSUPPORTACTION = HRESULT(0x80242004);
const HRESULT HRESULT_FILE_NOT_FOUND = HRESULT(0x80070002);
const HRESULT HRESULT_SERVICE_DISABLED = HRESULT(0x80070422);
const HRESULT E_INVALIDARG = HRESULT(0x80070057);
const HRESULT E_ACCESSDENIED = HRESULT(0x80070005);
const HRESULT WU_E_INVALIDINDEX = HRESULT(0x80240007);
const HRESULT WU_E_NOT_SUPPORTED = HRESULT(0x80240037);
const HRESULT WU_E_DS_UNKNOWNSERVICE = HRESULT(0x80248014);
const HRESULT WU_E_DS_UNEXPECTED = HRESULT(0x80248FFF);

// Creates an agent object by class through the platform and asks it for TInterface, for objects
// the tests need only through one interface.
template <class TInterface> std::shared_ptr<TInterface> Create(const QString& aClass) {
  return QueryInterface<TInterface>(Platform().CreateObject(aClass));
}

// Every session gets the same client application id, so history entries can be checked against
// ClientId.
std::shared_ptr<IUpdateSession3> NewSession() {
  std::shared_ptr<IUpdateSession3> lSession = Create<IUpdateSession3>(AgentClass::UpdateSession);
  lSession->SetClientApplicationID(ClientId);
  return lSession;
}

// The HRESULT aCall fails with; 0 when it works.
HRESULT ErrorOf(const std::function<void()>& aCall) {
  // Only EOleSysError is caught; any other exception still leaves the call and reaches the test as
  // an unexpected failure, not as a code.
  try {
    aCall();
  } catch (const EOleSysError& lError) {
    return lError.ErrorCode();
  }
  // Reached only when aCall returned normally, so 0 means success; tests write it as HRESULT(0).
  return 0;
}

// agent.json's catalogue with some fields of some updates (by id) changed. The fixture replaces
// arrays whole, so the whole list goes into the changes.
QJsonObject WithUpdates(const QHash<QString, QJsonObject>& aChanges) {
  QJsonArray lUpdates;
  // Starts from the unmodified profile file each time, so the result always holds the profile's
  // full update list.
  for (const QJsonValue& lValue : TMachineFixture::ReadData(Profile).value("updates").toArray()) {
    const QJsonObject lUpdate = lValue.toObject();
    // An id absent from aChanges gets an empty QJsonObject from value(), so that update is merged
    // with nothing.
    lUpdates << TMachineFixture::Merge(lUpdate, aChanges.value(lUpdate.value("id").toString()));
  }
  // Only the updates key is returned; callers insert other top-level keys into the result
  // themselves, as the hiding test does with os.
  return {{"updates", lUpdates}};
}

// A registry change with one REG_DWORD policy value set to aValue. The search test expects 1 to
// drop Driver D from default results and 0 to leave them as they are without the policy.
QJsonObject DriverPolicy(int aValue) {
  const QJsonObject lValue{
      {"name", "ExcludeWUDriversInQualityUpdate"}, {"type", "REG_DWORD"}, {"data", aValue}};
  return {{"registry",
           QJsonArray{QJsonObject{{"key", "SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate"},
                                  {"values", QJsonArray{lValue}}}}}};
}

// ---- Search -------------------------------------------------------------------------------------

class TSearchDone : public ISearchCompletedCallback {
public:
  // Completion callback of a search. It runs on the job's thread, so the job, the thread and the
  // count are stored under FMutex and read back through the accessors from the test thread; it
  // returns 0 to the agent.
  HRESULT Invoke(const std::shared_ptr<ISearchJob>& aJob,
                 const std::shared_ptr<ISearchCompletedCallbackArgs>&) override {
    std::lock_guard lLock(FMutex);
    FJob = aJob.get();
    FThread = std::this_thread::get_id();
    ++FCalls;
    return 0;
  }
  // Number of completions seen; tests expect exactly one per search and check again after a short
  // wait to catch a late second call.
  int Calls() {
    std::lock_guard lLock(FMutex);
    return FCalls;
  }
  // Stays default-constructed until the callback has run; tests compare it with the test thread's
  // id to show that completion is not delivered on the caller's thread.
  std::thread::id Thread() {
    std::lock_guard lLock(FMutex);
    return FThread;
  }
  // Kept only as a raw pointer to compare with the job that BeginSearch returned; nothing is
  // called through it.
  ISearchJob* Job() {
    std::lock_guard lLock(FMutex);
    return FJob;
  }

private:
  // Guards the three fields below, which the job's thread writes and the test thread reads.
  std::mutex FMutex;
  int FCalls = 0;
  std::thread::id FThread;
  ISearchJob* FJob = nullptr;
};

// One search from beginning to end, as the program runs it; empty when it never completes.
std::shared_ptr<ISearchResult> Search(IUpdateSearcher3& aSearcher,
                                      const QString& aCriteria = "IsInstalled=0") {
  // The job is given a pointer to this stack object, so both ways out of the function either wait
  // for the callback or clean the job up first.
  TSearchDone lDone;
  const std::shared_ptr<ISearchJob> lJob = aSearcher.BeginSearch(aCriteria, &lDone, QVariant());
  // Five seconds at most; qWaitFor processes events while it waits.
  if (!QTest::qWaitFor([&] { return lDone.Calls() > 0; }, 5000)) {
    // A search that never completes is cleaned up and returned as an empty pointer, which callers
    // check with QVERIFY.
    lJob->CleanUp();
    return nullptr;
  }
  // EndSearch is called only after the completion callback, because ending a running job fails
  // with WU_E_INVALID_OPERATION.
  return aSearcher.EndSearch(lJob);
}

// Titles of all found updates, sorted so that comparisons don't depend on the order in which the
// agent returns them.
QStringList Titles(ISearchResult& aResult) {
  QStringList lTitles;
  for (int i = 0; i < aResult.Updates()->Count(); ++i)
    lTitles << aResult.Updates()->Item(i)->Title();
  lTitles.sort();
  return lTitles;
}

// Linear search by update id; nullptr when no update has that id. Pick skips such ids, while other
// callers expect the update to be there.
std::shared_ptr<IUpdate> Find(ISearchResult& aResult, const QString& aId) {
  for (int i = 0; i < aResult.Updates()->Count(); ++i)
    if (aResult.Updates()->Item(i)->Identity()->UpdateID() == aId)
      return aResult.Updates()->Item(i);
  return nullptr;
}

// A new collection of the found updates aIds, in that order.
std::shared_ptr<IUpdateCollection> Pick(ISearchResult& aResult, const QStringList& aIds) {
  // The caller's own collection, separate from the search result's, so a job gets exactly these
  // updates in this order. An id that is not found is left out silently: Pick(result, {SecurityA,
  // an unknown id}) has Count() 1.
  std::shared_ptr<IUpdateCollection> lUpdates = Create<IUpdateCollection>(AgentClass::UpdateColl);
  for (const QString& lId : aIds)
    if (std::shared_ptr<IUpdate> lUpdate = Find(aResult, lId))
      lUpdates->Add(lUpdate);
  return lUpdates;
}

// Id of the service flagged as the automatic-update default, or an empty QString when no service
// has the flag.
QString DefaultService(IUpdateServiceManager2& aManager) {
  const std::shared_ptr<IUpdateServiceCollection> lServices = aManager.Services();
  for (int i = 0; i < lServices->Count(); ++i)
    if (lServices->Item(i)->IsDefaultAUService())
      return lServices->Item(i)->ServiceID();
  return {};
}

// ---- Jobs ---------------------------------------------------------------------------------------

// One progress report as a job's callback saw it.
struct TReport {
  // Thread the report arrived on; CheckReports requires it to differ from the test thread.
  std::thread::id FThread;
  // Index, among the job's updates, of the update being worked on; CheckReports relates every
  // other update's code to it.
  int FIndex = 0;
  // Download phase; stays 0 in installation reports, which have no phase.
  int FPhase = 0;
  // Percent of the current update alone; the abort test uses it to choose a moment within the
  // first update.
  int FCurrentPercent = 0;
  // Percent of the whole job; it must never decrease from one report to the next.
  int FPercent = 0;
  // Bytes of the current update so far, taken from the low 64 bits of the agent's byte count;
  // filled for downloads only.
  quint64 FCurrentBytes = 0;
  // Bytes downloaded over all updates so far, and the job's total to download below; both stay 0
  // in installation reports.
  quint64 FTotalDone = 0;
  quint64 FTotal = 0;
  QList<int> FCodes; // every update's result code at that moment
};

// Records what a download or installation job reports, on whatever thread it arrives. FOnReport
// runs on the job's thread after each report is recorded, to act at a chosen moment of the job.
class TJobRecorder : public IDownloadProgressChangedCallback,
                     public IDownloadCompletedCallback,
                     public IInstallationProgressChangedCallback,
                     public IInstallationCompletedCallback {
public:
  // Record reads this from the job's thread without a lock, so it is set before the job begins. A
  // hook that blocks holds the job with it, which TJobHold relies on.
  std::function<void(ISearchJob&, const TReport&)> FOnReport;

  // Download progress: Basic fills the fields shared with installation, then the phase and byte
  // counts that only download progress has are added.
  HRESULT Invoke(const std::shared_ptr<IDownloadJob>& aJob,
                 const std::shared_ptr<IDownloadProgressChangedCallbackArgs>& aArgs) override {
    const std::shared_ptr<IDownloadProgress> lProgress = aArgs->Progress();
    TReport lReport = Basic(aJob->Updates()->Count(), *lProgress);
    lReport.FPhase = lProgress->CurrentUpdateDownloadPhase();
    lReport.FCurrentBytes = lProgress->CurrentUpdateBytesDownloaded().Lo64;
    lReport.FTotalDone = lProgress->TotalBytesDownloaded().Lo64;
    lReport.FTotal = lProgress->TotalBytesToDownload().Lo64;
    return Record(*aJob, lReport);
  }
  // Installation progress carries only the shared fields, so phase and byte counts stay 0.
  HRESULT Invoke(const std::shared_ptr<IInstallationJob>& aJob,
                 const std::shared_ptr<IInstallationProgressChangedCallbackArgs>& aArgs) override {
    return Record(*aJob, Basic(aJob->Updates()->Count(), *aArgs->Progress()));
  }
  // Both completion callbacks go through Complete, so one recorder serves download and
  // installation jobs alike.
  HRESULT Invoke(const std::shared_ptr<IDownloadJob>& aJob,
                 const std::shared_ptr<IDownloadCompletedCallbackArgs>&) override {
    return Complete(aJob.get());
  }
  HRESULT Invoke(const std::shared_ptr<IInstallationJob>& aJob,
                 const std::shared_ptr<IInstallationCompletedCallbackArgs>&) override {
    return Complete(aJob.get());
  }

  // A copy taken under the lock, so the test thread can iterate it while the job keeps appending.
  QList<TReport> Reports() {
    std::lock_guard lLock(FMutex);
    return FReports;
  }
  // Read without the lock because FCompletions is atomic; WaitForCompletion polls it.
  int Completions() const { return FCompletions; }
  std::thread::id CompletionThread() {
    std::lock_guard lLock(FMutex);
    return FCompletionThread;
  }
  ISearchJob* CompletedJob() {
    std::lock_guard lLock(FMutex);
    return FCompletedJob;
  }
  // True only while one of this recorder's callbacks is running; CleanUpEndsTheCallbacks expects
  // it to be false once CleanUp returns.
  bool Inside() const { return FInside; }

private:
  // Fills what download and installation progress share. Every update's result code is read at
  // this moment, so FCodes has one entry per update of the job, in job order.
  template <class TProgress> static TReport Basic(int aCount, TProgress& aProgress) {
    TReport lReport;
    lReport.FThread = std::this_thread::get_id();
    lReport.FIndex = aProgress.CurrentUpdateIndex();
    lReport.FCurrentPercent = aProgress.CurrentUpdatePercentComplete();
    lReport.FPercent = aProgress.PercentComplete();
    for (int i = 0; i < aCount; ++i)
      lReport.FCodes << aProgress.GetUpdateResult(i)->ResultCode();
    return lReport;
  }

  // Stores the report before running the hook, so a hook that blocks or aborts the job still
  // leaves the report visible to the test. The lock is released before the hook, so the test
  // thread can read Reports while the hook waits.
  HRESULT Record(ISearchJob& aJob, const TReport& aReport) {
    FInside = true;
    {
      std::lock_guard lLock(FMutex);
      FReports << aReport;
    }
    if (FOnReport)
      FOnReport(aJob, aReport);
    FInside = false;
    return 0;
  }

  // Stores the job and thread before incrementing FCompletions, so a waiter that sees a count
  // above 0 also finds both set.
  HRESULT Complete(ISearchJob* aJob) {
    FInside = true;
    {
      std::lock_guard lLock(FMutex);
      FCompletedJob = aJob;
      FCompletionThread = std::this_thread::get_id();
    }
    ++FCompletions;
    FInside = false;
    return 0;
  }

  std::mutex FMutex;
  QList<TReport> FReports;
  // Atomic, so polling from the test thread needs no lock.
  std::atomic<int> FCompletions{0};
  std::atomic<bool> FInside{false};
  std::thread::id FCompletionThread;
  ISearchJob* FCompletedJob = nullptr;
};

// Polls for up to ten seconds, processing events meanwhile; false means the job never reported
// completion.
bool WaitForCompletion(TJobRecorder& aRecorder) {
  return QTest::qWaitFor([&] { return aRecorder.Completions() > 0; }, 10000);
}

// Holds the recorder's job at its first progress report until released; it is released at the
// latest when the hold goes, so that no job stays held past a test.
class TJobHold {
public:
  // Replaces any hook the recorder had, so the hold must be built before the job begins for the
  // job's first report to find it.
  explicit TJobHold(TJobRecorder& aRecorder) : FRecorder(aRecorder) {
    aRecorder.FOnReport = [this](ISearchJob&, const TReport&) {
      // exchange lets only the first report wait; later reports, including those after release,
      // pass straight through.
      if (FHeld.exchange(true))
        return;
      // Busy-waits on the job's thread in 1 ms steps until Release; the test thread stays free
      // meanwhile.
      while (!FReleased)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
  }
  // Releases first, so a test that returns early at a failing QVERIFY doesn't leave the job
  // blocked, then waits up to ten seconds for completion. Tests declare the hold after its
  // recorder, so the hold is destroyed first and this wait happens while the recorder still
  // exists.
  ~TJobHold() {
    Release();
    WaitForCompletion(FRecorder);
  }
  bool Held() const { return FHeld; }
  void Release() { FReleased = true; }

private:
  TJobRecorder& FRecorder;
  std::atomic<bool> FHeld{false};
  std::atomic<bool> FReleased{false};
};

// Same pattern as Search, for downloads: the recorder serves as both progress and completion
// callback, and on timeout the job is cleaned up and an empty pointer returned.
std::shared_ptr<IDownloadResult> Download(IUpdateSession3& aSession,
                                          const std::shared_ptr<IUpdateCollection>& aUpdates,
                                          TJobRecorder& aRecorder) {
  const std::shared_ptr<IUpdateDownloader> lDownloader = aSession.CreateUpdateDownloader();
  lDownloader->SetUpdates(aUpdates);
  const std::shared_ptr<IDownloadJob> lJob = lDownloader->BeginDownload(&aRecorder, &aRecorder, {});
  if (!WaitForCompletion(aRecorder)) {
    lJob->CleanUp();
    return nullptr;
  }
  return lDownloader->EndDownload(lJob);
}

// Chooses between BeginInstall/EndInstall and BeginUninstall/EndUninstall in Install; test data
// store it as an int.
enum TInstallKind { ikInstall, ikUninstall };

std::shared_ptr<IInstallationResult> Install(IUpdateSession3& aSession,
                                             const std::shared_ptr<IUpdateCollection>& aUpdates,
                                             TJobRecorder& aRecorder,
                                             TInstallKind aKind = ikInstall) {
  const std::shared_ptr<IUpdateInstaller2> lInstaller = aSession.CreateUpdateInstaller();
  lInstaller->SetUpdates(aUpdates);
  // Both kinds run on the same IUpdateInstaller2 with the same recorder; only the Begin and End
  // pair differs.
  const std::shared_ptr<IInstallationJob> lJob =
      aKind == ikInstall ? lInstaller->BeginInstall(&aRecorder, &aRecorder, {})
                         : lInstaller->BeginUninstall(&aRecorder, &aRecorder, {});
  if (!WaitForCompletion(aRecorder)) {
    lJob->CleanUp();
    return nullptr;
  }
  return aKind == ikInstall ? lInstaller->EndInstall(lJob) : lInstaller->EndUninstall(lJob);
}

// What every job's reports must show: they arrive on the job's thread, the overall percentage
// never goes back, and each update's result is there as soon as that update is done: those
// before the current one are final, those after it not started.
void CheckReports(const QList<TReport>& aReports, const QList<int>& aFinalCodes) {
  // An empty report list fails at once, since every later check needs at least one report. A
  // failing check here returns only from CheckReports, not from the calling test.
  QVERIFY(!aReports.isEmpty());
  // The overall percent starts at 0, and each report must equal or exceed the one before it.
  int lPercent = 0;
  for (const TReport& lReport : aReports) {
    // Reports must come from the job's thread, not from this one, which runs the test.
    QVERIFY(lReport.FThread != std::this_thread::get_id());
    QVERIFY2(lReport.FPercent >= lPercent,
             qPrintable(QString("%1% after %2%").arg(lReport.FPercent).arg(lPercent)));
    lPercent = lReport.FPercent;
    // Every report carries one code per update of the job.
    QCOMPARE(lReport.FCodes.size(), aFinalCodes.size());
    // With two updates and FIndex 1, code 0 must already be final and code 1 may be in progress or
    // final. With FIndex 0, code 1 must still be orcNotStarted.
    for (int i = 0; i < aFinalCodes.size(); ++i) {
      const int lCode = lReport.FCodes.at(i);
      if (i < lReport.FIndex)
        QCOMPARE(lCode, aFinalCodes.at(i));
      else if (i > lReport.FIndex)
        QCOMPARE(lCode, int(orcNotStarted));
      else
        QVERIFY(lCode == orcInProgress || lCode == aFinalCodes.at(i));
    }
  }
  // The job must end with a report at 100 percent.
  QCOMPARE(aReports.last().FPercent, 100);
  // Each update must have been reported at least once while current with its final code already
  // set, so a result shows as soon as that update is done rather than only at the end of the job.
  for (int i = 0; i < aFinalCodes.size(); ++i) {
    const auto lFinalAtOwnIndex = [&](const TReport& aReport) {
      return aReport.FIndex == i && aReport.FCodes.at(i) == aFinalCodes.at(i);
    };
    QVERIFY2(std::any_of(aReports.begin(), aReports.end(), lFinalAtOwnIndex),
             qPrintable(QString("update %1's result never showed while it was current").arg(i)));
  }
}

} // namespace

// Each private slot is a Qt test case, and each slot ending in _data supplies the rows of the slot
// of the same name; every test builds its own fixture from Profile.
class TestSimulatedAgent : public QObject {
  Q_OBJECT

private slots:
  // ---- Search ---------------------------------------------------------------------------------

  void SearchFindsTheUpdatesOfTheChosenService_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<int>("microsoftUpdateFlags"); // 0: Microsoft Update is not registered
    QTest::addColumn<bool>("removeMicrosoftUpdate");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("serviceId");
    QTest::addColumn<bool>("superseded");
    QTest::addColumn<QString>("defaultService");
    QTest::addColumn<QStringList>("titles");

    // Expected titles for the Windows Update and Microsoft Update catalogues; Microsoft Update's
    // adds Office E.
    const QStringList lWindowsUpdate{"Driver D", "Security A", "Security B"};
    const QStringList lMicrosoftUpdate{"Driver D", "Office E", "Security A", "Security B"};
    // lWithAu adds asfRegisterServiceWithAU to lWithoutAu; the rows expect only that flag to make
    // Microsoft Update the default service.
    const int lWithAu =
        asfAllowPendingRegistration | asfAllowOnlineRegistration | asfRegisterServiceWithAU;
    const int lWithoutAu = asfAllowPendingRegistration | asfAllowOnlineRegistration;
    QTest::newRow("default: the AU service") << QJsonObject() << 0 << false << int(ssDefault) << ""
                                             << false << WindowsUpdate << lWindowsUpdate;
    QTest::newRow("Windows Update") << QJsonObject() << 0 << false << int(ssWindowsUpdate) << ""
                                    << false << WindowsUpdate << lWindowsUpdate;
    QTest::newRow("managed server") << QJsonObject() << 0 << false << int(ssManagedServer) << ""
                                    << false << WindowsUpdate << QStringList{"Managed F"};
    // ssOthers with an explicit service id; the next row expects an upper-case id to find the same
    // service.
    QTest::newRow("others: registered service")
        << QJsonObject() << 0 << false << int(ssOthers) << WindowsStore << false << WindowsUpdate
        << QStringList{"Store G"};
    QTest::newRow("others: id in upper case")
        << QJsonObject() << 0 << false << int(ssOthers) << WindowsStore.toUpper() << false
        << WindowsUpdate << QStringList{"Store G"};
    QTest::newRow("superseded included")
        << QJsonObject() << 0 << false << int(ssDefault) << "" << true << WindowsUpdate
        << QStringList{"Driver D", "Security A", "Security B", "Superseded C"};
    // With DriverPolicy(1) Driver D drops out of default results; with DriverPolicy(0) they are
    // the same as with no policy.
    QTest::newRow("drivers excluded by policy")
        << DriverPolicy(1) << 0 << false << int(ssDefault) << "" << false << WindowsUpdate
        << QStringList{"Security A", "Security B"};
    QTest::newRow("driver policy 0") << DriverPolicy(0) << 0 << false << int(ssDefault) << ""
                                     << false << WindowsUpdate << lWindowsUpdate;
    // With Microsoft Update as the default, ssDefault gets its catalogue, while ssWindowsUpdate
    // still gets only Windows Update's.
    QTest::newRow("MU registered with AU") << QJsonObject() << lWithAu << false << int(ssDefault)
                                           << "" << false << MicrosoftUpdate << lMicrosoftUpdate;
    QTest::newRow("MU registered, Windows Update chosen")
        << QJsonObject() << lWithAu << false << int(ssWindowsUpdate) << "" << false
        << MicrosoftUpdate << lWindowsUpdate;
    // Registered without AU, Microsoft Update is not the default but can still be searched by its
    // id with ssOthers.
    QTest::newRow("MU registered without AU")
        << QJsonObject() << lWithoutAu << false << int(ssDefault) << "" << false << WindowsUpdate
        << lWindowsUpdate;
    QTest::newRow("MU registered without AU, chosen by id")
        << QJsonObject() << lWithoutAu << false << int(ssOthers) << MicrosoftUpdate << false
        << WindowsUpdate << lMicrosoftUpdate;
    // Added with AU and removed again, so the default goes back to Windows Update.
    QTest::newRow("MU removed again") << QJsonObject() << lWithAu << true << int(ssDefault) << ""
                                      << false << WindowsUpdate << lWindowsUpdate;
  }

  void SearchFindsTheUpdatesOfTheChosenService() {
    QFETCH(QJsonObject, changes);
    QFETCH(int, microsoftUpdateFlags);
    QFETCH(bool, removeMicrosoftUpdate);
    QFETCH(int, selection);
    QFETCH(QString, serviceId);
    QFETCH(bool, superseded);
    QFETCH(QString, defaultService);
    QFETCH(QStringList, titles);
    TMachineFixture lFixture(changes, Profile);
    const std::shared_ptr<IUpdateSession3> lSession = NewSession();
    const std::shared_ptr<IUpdateServiceManager2> lManager = lSession->CreateUpdateServiceManager();
    // AddService2 must return the service it registered, with the id passed in.
    if (microsoftUpdateFlags != 0)
      QCOMPARE(lManager->AddService2(MicrosoftUpdate, microsoftUpdateFlags, "")->ServiceID(),
               MicrosoftUpdate);
    if (removeMicrosoftUpdate) {
      // The first removal succeeds; a second finds nothing and fails with WU_E_DS_UNKNOWNSERVICE.
      lManager->RemoveService(MicrosoftUpdate);
      QCOMPARE(ErrorOf([&] { lManager->RemoveService(MicrosoftUpdate); }), WU_E_DS_UNKNOWNSERVICE);
    }
    // The default service is checked after registration and removal and before any search.
    QCOMPARE(DefaultService(*lManager), defaultService);

    const std::shared_ptr<IUpdateSearcher3> lSearcher = lSession->CreateUpdateSearcher();
    lSearcher->SetServerSelection(ServerSelection(selection));
    // The service id is set only in rows that give one; otherwise the searcher keeps its own.
    if (!serviceId.isEmpty())
      lSearcher->SetServiceID(serviceId);
    lSearcher->SetIncludePotentiallySupersededUpdates(superseded);
    const std::shared_ptr<ISearchResult> lResult = Search(*lSearcher);
    QVERIFY(lResult);
    // Every row expects plain orcSucceeded.
    QCOMPARE(lResult->ResultCode(), orcSucceeded);
    QCOMPARE(Titles(*lResult), titles);
  }

  // Rows whose failure must come from BeginSearch itself: an unknown service id, ssOthers without
  // any id, and criteria rejected before a job starts.
  void SearchFailsAtBeginSearch_data() {
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("serviceId");
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<HRESULT>("error");
    QTest::newRow("unknown service") << int(ssOthers) << "12345678-1234-1234-1234-123456789abc"
                                     << "IsInstalled=0" << WU_E_UNKNOWN_SERVICE;
    QTest::newRow("others without a service id") << int(ssOthers) << ""
                                                 << "IsInstalled=0" << WU_E_UNKNOWN_SERVICE;
    QTest::newRow("criteria: missing value") << int(ssDefault) << ""
                                             << "IsInstalled=" << WU_E_INVALID_CRITERIA;
    QTest::newRow("criteria: unknown property") << int(ssDefault) << ""
                                                << "Colour=1" << WU_E_INVALID_CRITERIA;
    QTest::newRow("criteria: open parenthesis") << int(ssDefault) << ""
                                                << "(IsInstalled=0" << WU_E_INVALID_CRITERIA;
  }

  void SearchFailsAtBeginSearch() {
    QFETCH(int, selection);
    QFETCH(QString, serviceId);
    QFETCH(QString, criteria);
    QFETCH(HRESULT, error);
    TMachineFixture lFixture({}, Profile);
    const std::shared_ptr<IUpdateSearcher3> lSearcher = NewSession()->CreateUpdateSearcher();
    lSearcher->SetServerSelection(ServerSelection(selection));
    if (!serviceId.isEmpty())
      lSearcher->SetServiceID(serviceId);
    TSearchDone lDone;
    // The error is thrown by BeginSearch on the calling thread, so no job object is returned.
    QCOMPARE(ErrorOf([&] { lSearcher->BeginSearch(criteria, &lDone, {}); }), error);
    // A short wait gives any wrongly started job time to call back; the count must stay 0.
    QTest::qWait(20);
    QCOMPARE(lDone.Calls(), 0);
  }

  void SearchCompletesOnItsOwnThreadWithTheProfilesWarnings() {
    // Warnings are profile entries holding an hresult and an optional message.
    const QJsonArray lWarnings{QJsonObject{{"hresult", "0x8024402F"}, {"message", "slow"}},
                               QJsonObject{{"hresult", "0x80244022"}}};
    TMachineFixture lFixture({{"searchWarnings", lWarnings}}, Profile);
    const std::shared_ptr<IUpdateSearcher3> lSearcher = NewSession()->CreateUpdateSearcher();
    TSearchDone lDone;
    // 42 is the async state, which the job must hand back unchanged from AsyncState.
    const std::shared_ptr<ISearchJob> lJob = lSearcher->BeginSearch("IsInstalled=0", &lDone, 42);
    QTRY_VERIFY_WITH_TIMEOUT(lDone.Calls() > 0, 5000);
    QVERIFY(lJob->IsCompleted());
    // The callback receives the very job that BeginSearch returned.
    QCOMPARE(lDone.Job(), lJob.get());
    QVERIFY(lDone.Thread() != std::this_thread::get_id());
    QCOMPARE(lJob->AsyncState(), QVariant(42));
    const std::shared_ptr<ISearchResult> lResult = lSearcher->EndSearch(lJob);
    // Warnings make the result orcSucceededWithErrors while the updates are still returned: three,
    // the same as the default search of this profile finds.
    QCOMPARE(lResult->ResultCode(), orcSucceededWithErrors);
    QCOMPARE(lResult->Updates()->Count(), 3);
    const std::shared_ptr<IUpdateExceptionCollection> lFound = lResult->Warnings();
    QCOMPARE(lFound->Count(), 2);
    // Warnings keep profile order; the one without a message gives an empty string.
    QCOMPARE(lFound->Item(0)->HResult(), HRESULT(0x8024402F));
    QCOMPARE(lFound->Item(0)->Message(), "slow");
    QCOMPARE(lFound->Item(1)->HResult(), HRESULT(0x80244022));
    QCOMPARE(lFound->Item(1)->Message(), "");
    // Waits again to show that the callback came only once.
    QTest::qWait(20);
    QCOMPARE(lDone.Calls(), 1);
  }

  void ScanPackageServiceFindsExactlyTheCatalogue() {
    TMachineFixture lFixture({}, Profile);
    QTemporaryDir lFolder;
    const QString lPath = lFolder.filePath("wsusscn2.cab");
    // Writes a scan package from the fixture machine's catalogue into a temporary folder, which
    // QTemporaryDir removes when lFolder goes.
    sim::TOfflineCatalogue::Write(lFixture.Machine(), lPath);
    const std::shared_ptr<IUpdateSession3> lSession = NewSession();
    const std::shared_ptr<IUpdateServiceManager2> lManager = lSession->CreateUpdateServiceManager();
    // A path with no file behind it must fail with HRESULT_FILE_NOT_FOUND.
    QCOMPARE(ErrorOf([&] {
               lManager->AddScanPackageService("Offline Sync Service", lFolder.filePath("none.cab"),
                                               0);
             }),
             HRESULT_FILE_NOT_FOUND);

    const std::shared_ptr<IUpdateService> lService =
        lManager->AddScanPackageService("Offline Sync Service", lPath, 0);
    QCOMPARE(lService->Name(), "Offline Sync Service");
    QVERIFY(lService->IsScanPackageService());
    QVERIFY(!lService->IsDefaultAUService());
    // The agent gives the service an id that parses as a non-null UUID.
    QVERIFY(!QUuid::fromString(lService->ServiceID()).isNull());
    // Adding a scan package service leaves Windows Update the default.
    QCOMPARE(DefaultService(*lManager), WindowsUpdate);
    const std::shared_ptr<IUpdateServiceCollection> lServices = lManager->Services();
    // The new service comes last in the service list.
    QCOMPARE(lServices->Item(lServices->Count() - 1)->ServiceID(), lService->ServiceID());

    const std::shared_ptr<IUpdateSearcher3> lSearcher = lSession->CreateUpdateSearcher();
    lSearcher->SetServerSelection(ssOthers);
    lSearcher->SetServiceID(lService->ServiceID());
    // Everything is used so that installed updates in the package are found too; the result is
    // expected to hold just Installed H and Security B.
    const std::shared_ptr<ISearchResult> lResult = Search(*lSearcher, Everything);
    QVERIFY(lResult);
    QCOMPARE(Titles(*lResult), QStringList({"Installed H", "Security B"}));
  }

  // ---- Jobs -----------------------------------------------------------------------------------

  void DownloadReportsProgressAndResults_data() {
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<int>("code");
    QTest::addColumn<HRESULT>("error");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QList<int>>("errors");
    // A profile outcome that makes an update's download fail with this HRESULT.
    const QJsonObject lFails{{"outcome", QJsonObject{{"downloadHResult", "0x80244022"}}}};
    QTest::newRow("both succeed") << QJsonObject() << int(orcSucceeded) << HRESULT(0)
                                  << QList<int>{orcSucceeded, orcSucceeded} << QList<int>{0, 0};
    // One failure out of two gives orcSucceededWithErrors with a job HResult of 0; two failures
    // give orcFailed and WU_E_ALL_UPDATES_FAILED.
    QTest::newRow("second fails") << WithUpdates({{SecurityB, lFails}})
                                  << int(orcSucceededWithErrors) << HRESULT(0)
                                  << QList<int>{orcSucceeded, orcFailed}
                                  << QList<int>{0, int(0x80244022)};
    QTest::newRow("both fail") << WithUpdates({{SecurityA, lFails}, {SecurityB, lFails}})
                               << int(orcFailed) << WU_E_ALL_UPDATES_FAILED
                               << QList<int>{orcFailed, orcFailed}
                               << QList<int>{int(0x80244022), int(0x80244022)};
  }

  // The big update first: a percentage counted by updates rather than bytes would fall back.
  void DownloadReportsProgressAndResults() {
    QFETCH(QJsonObject, changes);
    QFETCH(int, code);
    QFETCH(HRESULT, error);
    QFETCH(QList<int>, codes);
    QFETCH(QList<int>, errors);
    TMachineFixture lFixture(changes, Profile);
    const std::shared_ptr<IUpdateSession3> lSession = NewSession();
    const std::shared_ptr<ISearchResult> lFound = Search(*lSession->CreateUpdateSearcher());
    QVERIFY(lFound);
    // Security A, of SizeA, goes first and Security B, ten times smaller, second.
    const std::shared_ptr<IUpdateCollection> lUpdates = Pick(*lFound, {SecurityA, SecurityB});
    TJobRecorder lRecorder;
    const std::shared_ptr<IDownloadResult> lResult = Download(*lSession, lUpdates, lRecorder);
    QVERIFY(lResult);
    QCOMPARE(int(lResult->ResultCode()), code);
    QCOMPARE(lResult->HResult(), error);
    // Each update's IsDownloaded follows its own result, and it is checked on the caller's
    // collection.
    for (int i = 0; i < codes.size(); ++i) {
      QCOMPARE(int(lResult->GetUpdateResult(i)->ResultCode()), codes.at(i));
      QCOMPARE(int(lResult->GetUpdateResult(i)->HResult()), errors.at(i));
      QCOMPARE(lUpdates->Item(i)->IsDownloaded(), codes.at(i) == orcSucceeded);
    }
    // The job has two updates, so index 2 is past the end.
    QCOMPARE(ErrorOf([&] { lResult->GetUpdateResult(2); }), WU_E_INVALIDINDEX);

    const QList<TReport> lReports = lRecorder.Reports();
    CheckReports(lReports, codes);
    // Checks in CheckReports return only from that helper, so the test looks for a failure itself
    // and stops before the byte checks, which assume sound reports.
    if (QTest::currentTestFailed())
      return;
    // The loop rescans every report for each update index, so the running total is reset to 0
    // after each pass.
    quint64 lTotalDone = 0;
    for (int lIndex = 0; lIndex < codes.size(); ++lIndex) {
      QList<int> lPhases;
      quint64 lBytes = 0;
      for (const TReport& lReport : lReports) {
        // Every report carries the job total, SizeA + SizeB, from the first report on.
        QCOMPARE(lReport.FTotal, SizeA + SizeB);
        QVERIFY(lReport.FTotalDone >= lTotalDone);
        lTotalDone = lReport.FTotalDone;
        if (lReport.FIndex != lIndex)
          continue;
        // Within one update, neither the phase nor the byte count goes back.
        QVERIFY(lPhases.isEmpty() || lReport.FPhase >= lPhases.last());
        QVERIFY(lReport.FCurrentBytes >= lBytes);
        lBytes = lReport.FCurrentBytes;
        // Repeated phases are collapsed, so for each update the list must read Initializing,
        // Downloading, Verifying, each exactly once.
        if (lPhases.isEmpty() || lPhases.last() != lReport.FPhase)
          lPhases << lReport.FPhase;
      }
      QCOMPARE(lPhases, QList<int>({dphInitializing, dphDownloading, dphVerifying}));
      // Each update's last byte count is its own size: SizeA for index 0 and SizeB for index 1.
      QCOMPARE(lBytes, lIndex == 0 ? SizeA : SizeB);
      lTotalDone = 0;
    }
    // The final report shows all SizeA + SizeB bytes downloaded.
    QCOMPARE(lReports.last().FTotalDone, SizeA + SizeB);

    // Exactly one completion, and not on the test thread.
    QCOMPARE(lRecorder.Completions(), 1);
    QVERIFY(lRecorder.CompletionThread() != std::this_thread::get_id());
  }

  void InstallMarksInstalledAndWritesHistory_data() {
    QTest::addColumn<QJsonObject>("outcome"); // of Security A; Security B always succeeds
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("codeA");
    QTest::addColumn<HRESULT>("errorA");
    QTest::addColumn<bool>("rebootRequired");
    QTest::newRow("succeeds") << QJsonObject() << int(orcSucceeded) << int(orcSucceeded)
                              << HRESULT(0) << false;
    // installRebootRequired marks both the update's result and the whole installation as needing a
    // restart.
    QTest::newRow("needs a restart")
        << QJsonObject{{"installRebootRequired", true}} << int(orcSucceeded) << int(orcSucceeded)
        << HRESULT(0) << true;
    // A failing Security A still leaves Security B installed, so the job is
    // orcSucceededWithErrors.
    QTest::newRow("fails") << QJsonObject{{"installHResult", "0x80070643"}}
                           << int(orcSucceededWithErrors) << int(orcFailed) << HRESULT(0x80070643)
                           << false;
  }

  void InstallMarksInstalledAndWritesHistory() {
    QFETCH(QJsonObject, outcome);
    QFETCH(int, code);
    QFETCH(int, codeA);
    QFETCH(HRESULT, errorA);
    QFETCH(bool, rebootRequired);
    const QJsonObject lDownloaded{{"downloaded", true}};
    // Both updates start as downloaded, so the installation needs no download first.
    TMachineFixture lFixture(
        WithUpdates({{SecurityA, QJsonObject{{"downloaded", true}, {"outcome", outcome}}},
                     {SecurityB, lDownloaded}}),
        Profile);
    const std::shared_ptr<IUpdateSession3> lSession = NewSession();
    const std::shared_ptr<IUpdateSearcher3> lSearcher = lSession->CreateUpdateSearcher();
    const std::shared_ptr<ISearchResult> lFound = Search(*lSearcher);
    QVERIFY(lFound);
    // Counted before the job, so exactly two new entries, one per update, can be checked whatever
    // history the profile already has.
    const int lHistoryBefore = lSearcher->GetTotalHistoryCount();
    const std::shared_ptr<IUpdateCollection> lUpdates = Pick(*lFound, {SecurityA, SecurityB});
    TJobRecorder lRecorder;
    const std::shared_ptr<IInstallationResult> lResult = Install(*lSession, lUpdates, lRecorder);
    QVERIFY(lResult);
    CheckReports(lRecorder.Reports(), {codeA, orcSucceeded});
    QCOMPARE(int(lResult->ResultCode()), code);
    QCOMPARE(lResult->RebootRequired(), rebootRequired);
    QCOMPARE(int(lResult->GetUpdateResult(0)->ResultCode()), codeA);
    QCOMPARE(lResult->GetUpdateResult(0)->HResult(), errorA);
    QCOMPARE(lResult->GetUpdateResult(0)->RebootRequired(), rebootRequired);
    QCOMPARE(lUpdates->Item(0)->IsInstalled(), codeA == orcSucceeded);
    QCOMPARE(lUpdates->Item(0)->RebootRequired(), rebootRequired);
    QVERIFY(lUpdates->Item(1)->IsInstalled());
    // A new system information object reports the pending restart, so the flag reaches the machine
    // and not only the result.
    QCOMPARE(Create<ISystemInformation>(AgentClass::SystemInfo)->RebootRequired(), rebootRequired);

    QCOMPARE(lSearcher->GetTotalHistoryCount(), lHistoryBefore + 2);
    const std::shared_ptr<IUpdateHistoryEntryCollection> lHistory = lSearcher->QueryHistory(0, 2);
    QCOMPARE(lHistory->Item(0)->UpdateIdentity()->UpdateID(), SecurityB); // newest first
    // Entry 1 is Security A, installed before Security B.
    const std::shared_ptr<IUpdateHistoryEntry> lEntry = lHistory->Item(1);
    QCOMPARE(lEntry->UpdateIdentity()->UpdateID(), SecurityA);
    QCOMPARE(lEntry->Title(), "Security A");
    QCOMPARE(lEntry->Operation(), uoInstallation);
    QCOMPARE(int(lEntry->ResultCode()), codeA);
    QCOMPARE(lEntry->HResult(), errorA);
    QCOMPARE(lEntry->ClientApplicationID(), ClientId);
    QCOMPARE(lEntry->ServiceID(), WindowsUpdate);
    // The date must lie within a minute of now, in UTC.
    QVERIFY(qAbs(lEntry->Date().secsTo(QDateTime::currentDateTimeUtc())) < 60);
  }

  // Once, the second installation after a new download succeeds; always, it asks again.
  void NeedsAnotherDownload_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("secondSucceeds");
    // The flag names are outcome keys set on Security A.
    QTest::newRow("once") << "needsAnotherDownloadOnce" << true;
    QTest::newRow("always") << "needsAnotherDownloadAlways" << false;
  }

  void NeedsAnotherDownload() {
    QFETCH(QString, flag);
    QFETCH(bool, secondSucceeds);
    TMachineFixture lFixture(
        WithUpdates({{SecurityA,
                      QJsonObject{{"downloaded", true}, {"outcome", QJsonObject{{flag, true}}}}}}),
        Profile);
    const std::shared_ptr<IUpdateSession3> lSession = NewSession();
    const std::shared_ptr<ISearchResult> lFound = Search(*lSession->CreateUpdateSearcher());
    QVERIFY(lFound);
    const std::shared_ptr<IUpdateCollection> lUpdates = Pick(*lFound, {SecurityA});
    const std::shared_ptr<IUpdate> lUpdate = lUpdates->Item(0);

    TJobRecorder lFirst;
    // The first installation must fail with WU_E_UH_NEEDANOTHERDOWNLOAD and clear the downloaded
    // flag on the update object.
    const std::shared_ptr<IInstallationResult> lFailed = Install(*lSession, lUpdates, lFirst);
    QVERIFY(lFailed);
    QCOMPARE(lFailed->ResultCode(), orcFailed);
    QCOMPARE(lFailed->GetUpdateResult(0)->HResult(), WU_E_UH_NEEDANOTHERDOWNLOAD);
    QVERIFY(!lUpdate->IsDownloaded());
    QVERIFY(!lUpdate->IsInstalled());
    const std::shared_ptr<ISearchResult> lAgain = Search(*NewSession()->CreateUpdateSearcher());
    QVERIFY(lAgain);
    QVERIFY(!Find(*lAgain, SecurityA)->IsDownloaded()); // stored, not only on the object

    TJobRecorder lDownload;
    // Downloading again sets the flag back on the same update object.
    const std::shared_ptr<IDownloadResult> lDownloaded = Download(*lSession, lUpdates, lDownload);
    QVERIFY(lDownloaded);
    QCOMPARE(lDownloaded->ResultCode(), orcSucceeded);
    QVERIFY(lUpdate->IsDownloaded());

    TJobRecorder lSecond;
    const std::shared_ptr<IInstallationResult> lInstalled = Install(*lSession, lUpdates, lSecond);
    QVERIFY(lInstalled);
    QCOMPARE(lInstalled->ResultCode(), secondSucceeds ? orcSucceeded : orcFailed);
    QCOMPARE(lUpdate->IsInstalled(), secondSucceeds);
    // With the always flag the second installation fails the same way and clears the downloaded
    // flag again.
    QCOMPARE(lUpdate->IsDownloaded(), secondSucceeds);

    // The download in between adds no entry, so the two newest entries are the second and the
    // first installation.
    const std::shared_ptr<IUpdateHistoryEntryCollection> lHistory =
        lSession->CreateUpdateSearcher()->QueryHistory(0, 2);
    QCOMPARE(lHistory->Item(0)->ResultCode(), secondSucceeds ? orcSucceeded : orcFailed);
    QCOMPARE(lHistory->Item(1)->ResultCode(), orcFailed);
    QCOMPARE(lHistory->Item(1)->HResult(), WU_E_UH_NEEDANOTHERDOWNLOAD);
  }

  void UninstallThroughTheAgent_data() {
    QTest::addColumn<QJsonObject>("changes"); // of Installed H
    QTest::addColumn<int>("code");
    QTest::addColumn<HRESULT>("error");
    QTest::addColumn<bool>("rebootRequired");
    QTest::newRow("removed") << QJsonObject() << int(orcSucceeded) << HRESULT(0) << false;
    QTest::newRow("removed, restart pending")
        << QJsonObject{{"outcome", QJsonObject{{"uninstallRebootRequired", true}}}}
        << int(orcSucceeded) << HRESULT(0) << true;
    // isUninstallable false must make the removal fail with WU_E_UH_DOESNOTSUPPORTACTION and leave
    // the update installed.
    QTest::newRow("not removable") << QJsonObject{{"isUninstallable", false}} << int(orcFailed)
                                   << WU_E_UH_DOESNOTSUPPORTACTION << false;
  }

  void UninstallThroughTheAgent() {
    QFETCH(QJsonObject, changes);
    QFETCH(int, code);
    QFETCH(HRESULT, error);
    QFETCH(bool, rebootRequired);
    TMachineFixture lFixture(WithUpdates({{InstalledH, changes}}), Profile);
    const std::shared_ptr<IUpdateSession3> lSession = NewSession();
    const std::shared_ptr<IUpdateSearcher3> lSearcher = lSession->CreateUpdateSearcher();
    // Installed H is searched for among installed updates.
    const std::shared_ptr<ISearchResult> lFound = Search(*lSearcher, "IsInstalled=1");
    QVERIFY(lFound);
    const std::shared_ptr<IUpdateCollection> lUpdates = Pick(*lFound, {InstalledH});
    TJobRecorder lRecorder;
    const std::shared_ptr<IInstallationResult> lResult =
        Install(*lSession, lUpdates, lRecorder, ikUninstall);
    QVERIFY(lResult);
    QCOMPARE(int(lResult->ResultCode()), code);
    QCOMPARE(lResult->GetUpdateResult(0)->HResult(), error);
    QCOMPARE(lResult->RebootRequired(), rebootRequired);
    // The update stays installed exactly when the removal failed.
    QCOMPARE(lUpdates->Item(0)->IsInstalled(), code != orcSucceeded);
    QCOMPARE(Create<ISystemInformation>(AgentClass::SystemInfo)->RebootRequired(), rebootRequired);
    // The removal's entry is the newest, recorded as uoUninstallation with the job's result,
    // failures included.
    const std::shared_ptr<IUpdateHistoryEntry> lEntry = lSearcher->QueryHistory(0, 1)->Item(0);
    QCOMPARE(lEntry->UpdateIdentity()->UpdateID(), InstalledH);
    QCOMPARE(lEntry->Operation(), uoUninstallation);
    QCOMPARE(int(lEntry->ResultCode()), code);
    QCOMPARE(lEntry->ClientApplicationID(), ClientId);
  }

  void RequestAbortEndsTheJob_data() {
    QTest::addColumn<bool>("install");
    QTest::addColumn<bool>("atLastStep"); // of the first update's work, when it is done
    QTest::addColumn<int>("firstCode");
    // An abort during the first update aborts it; at its last step it is already done and keeps
    // orcSucceeded. In every row the second update never starts.
    QTest::newRow("download, during the first update") << false << false << int(orcAborted);
    QTest::newRow("download, first update's last step") << false << true << int(orcSucceeded);
    QTest::newRow("install, during the first update") << true << false << int(orcAborted);
    QTest::newRow("install, first update's last step") << true << true << int(orcSucceeded);
  }

  // Whatever the moment of the abort, an update's result must agree with what was done to it.
  void RequestAbortEndsTheJob() {
    QFETCH(bool, install);
    QFETCH(bool, atLastStep);
    QFETCH(int, firstCode);
    const QJsonObject lDownloaded{{"downloaded", true}};
    // Installation rows start with both updates downloaded; download rows use the profile as it
    // is.
    TMachineFixture lFixture(
        install ? WithUpdates({{SecurityA, lDownloaded}, {SecurityB, lDownloaded}}) : QJsonObject(),
        Profile);
    const std::shared_ptr<IUpdateSession3> lSession = NewSession();
    const std::shared_ptr<IUpdateSearcher3> lSearcher = lSession->CreateUpdateSearcher();
    const std::shared_ptr<ISearchResult> lFound = Search(*lSearcher);
    QVERIFY(lFound);
    const int lHistoryBefore = lSearcher->GetTotalHistoryCount();
    const std::shared_ptr<IUpdateCollection> lUpdates = Pick(*lFound, {SecurityA, SecurityB});

    std::atomic<int> lAborts{0};
    TJobRecorder lRecorder;
    // Runs on the job's thread inside each progress report.
    lRecorder.FOnReport = [&](ISearchJob& aJob, const TReport& aReport) {
      // Working means the first update is current and in progress; for downloads only its
      // downloading phase counts, so initializing and verifying reports are skipped.
      const bool lWorking = aReport.FIndex == 0 && aReport.FCodes.at(0) == orcInProgress &&
                            (install || aReport.FPhase == dphDownloading);
      // At the last step the current update reports 100 percent; otherwise the moment lies
      // strictly between 0 and 100.
      const bool lMoment = atLastStep
                               ? aReport.FCurrentPercent == 100
                               : aReport.FCurrentPercent > 0 && aReport.FCurrentPercent < 100;
      // lAborts++ is evaluated only when both conditions hold, so it counts matching reports, and
      // the abort is requested on the first one only. The later check that it equals 1 also
      // requires that no second matching report arrives after the request.
      if (lWorking && lMoment && lAborts++ == 0)
        aJob.RequestAbort();
    };
    OperationResultCode lCode = orcNotStarted;
    QList<int> lCodes;
    if (install) {
      const std::shared_ptr<IInstallationResult> lResult = Install(*lSession, lUpdates, lRecorder);
      QVERIFY(lResult);
      lCode = lResult->ResultCode();
      lCodes = {lResult->GetUpdateResult(0)->ResultCode(),
                lResult->GetUpdateResult(1)->ResultCode()};
    } else {
      const std::shared_ptr<IDownloadResult> lResult = Download(*lSession, lUpdates, lRecorder);
      QVERIFY(lResult);
      lCode = lResult->ResultCode();
      lCodes = {lResult->GetUpdateResult(0)->ResultCode(),
                lResult->GetUpdateResult(1)->ResultCode()};
    }
    QCOMPARE(lAborts.load(), 1);
    // The job as a whole is orcAborted even when the first update finished.
    QCOMPARE(lCode, orcAborted);
    QCOMPARE(lCodes, QList<int>({firstCode, orcNotStarted}));
    const auto lDone = [&](int aIndex) {
      return install ? lUpdates->Item(aIndex)->IsInstalled()
                     : lUpdates->Item(aIndex)->IsDownloaded();
    };
    QCOMPARE(lDone(0), firstCode == orcSucceeded);
    QVERIFY(!lDone(1));
    if (install && firstCode == orcSucceeded) {
      // A first update that finished installing gets its history entry, and the job adds exactly
      // one entry.
      QCOMPARE(lSearcher->GetTotalHistoryCount(), lHistoryBefore + 1);
      QCOMPARE(lSearcher->QueryHistory(0, 1)->Item(0)->ResultCode(), orcSucceeded);
    }
    // The completion callback still runs exactly once after an abort.
    QCOMPARE(lRecorder.Completions(), 1);
  }

  void EndBeforeCompletionFails_data() {
    QTest::addColumn<QString>("job");
    QTest::newRow("search") << "search";
    QTest::newRow("download") << "download";
    QTest::newRow("install") << "install";
  }

  // Jobs are held at a known moment (a long search, a progress callback that waits) so that
  // "before completion" doesn't depend on timing.
  void EndBeforeCompletionFails() {
    QFETCH(QString, job);
    if (job == "search") {
      // searchSeconds 3600 keeps the search running far longer than the checks below take.
      TMachineFixture lFixture({{"timing", QJsonObject{{"searchSeconds", 3600}}}}, Profile);
      const std::shared_ptr<IUpdateSearcher3> lSearcher = NewSession()->CreateUpdateSearcher();
      TSearchDone lDone;
      const std::shared_ptr<ISearchJob> lJob = lSearcher->BeginSearch("IsInstalled=0", &lDone, {});
      // Ending a running search fails with WU_E_INVALID_OPERATION and leaves it running.
      QCOMPARE(ErrorOf([&] { lSearcher->EndSearch(lJob); }), WU_E_INVALID_OPERATION);
      QVERIFY(!lJob->IsCompleted());
      // RequestAbort ends the search; the callback then runs once, and EndSearch gives orcAborted.
      lJob->RequestAbort();
      QTRY_VERIFY_WITH_TIMEOUT(lDone.Calls() == 1, 5000);
      QCOMPARE(lSearcher->EndSearch(lJob)->ResultCode(), orcAborted);
      return;
    }

    const bool lInstall = job == "install";
    // An installation needs Security A downloaded, while a download row starts with it not
    // downloaded.
    TMachineFixture lFixture(WithUpdates({{SecurityA, QJsonObject{{"downloaded", lInstall}}}}),
                             Profile);
    const std::shared_ptr<IUpdateSession3> lSession = NewSession();
    const std::shared_ptr<ISearchResult> lFound = Search(*lSession->CreateUpdateSearcher());
    QVERIFY(lFound);
    const std::shared_ptr<IUpdateCollection> lUpdates = Pick(*lFound, {SecurityA});
    // lOther is passed only to the refused second BeginInstall, so it receives nothing.
    TJobRecorder lRecorder, lOther;
    // Declared after lRecorder, so the hold is destroyed first and releases the job while the
    // recorder still exists.
    TJobHold lHold(lRecorder);

    std::shared_ptr<ISearchJob> lJob;
    std::function<HRESULT()> lEnd;
    if (lInstall) {
      const std::shared_ptr<IUpdateInstaller2> lInstaller = lSession->CreateUpdateInstaller();
      lInstaller->SetUpdates(lUpdates);
      const std::shared_ptr<IInstallationJob> lInstallJob =
          lInstaller->BeginInstall(&lRecorder, &lRecorder, {});
      lJob = lInstallJob;
      // The job and installer are captured by value, so the same End call can be made again after
      // the held job completes.
      lEnd = [=] { return ErrorOf([&] { lInstaller->EndInstall(lInstallJob); }); };
      QTRY_VERIFY_WITH_TIMEOUT(lHold.Held(), 5000);
      // While one installation runs, a second BeginInstall on the same installer fails with
      // WU_E_INSTALL_NOT_ALLOWED.
      QCOMPARE(ErrorOf([&] { lInstaller->BeginInstall(&lOther, &lOther, {}); }),
               WU_E_INSTALL_NOT_ALLOWED);
    } else {
      const std::shared_ptr<IUpdateDownloader> lDownloader = lSession->CreateUpdateDownloader();
      lDownloader->SetUpdates(lUpdates);
      const std::shared_ptr<IDownloadJob> lDownloadJob =
          lDownloader->BeginDownload(&lRecorder, &lRecorder, {});
      lJob = lDownloadJob;
      lEnd = [=] { return ErrorOf([&] { lDownloader->EndDownload(lDownloadJob); }); };
      QTRY_VERIFY_WITH_TIMEOUT(lHold.Held(), 5000);
    }
    // The job is held in its first progress report, so End must fail and no completion can have
    // happened yet.
    QCOMPARE(lEnd(), WU_E_INVALID_OPERATION);
    QVERIFY(!lJob->IsCompleted());
    QCOMPARE(lRecorder.Completions(), 0);

    // After release the same End call must succeed.
    lHold.Release();
    QVERIFY(WaitForCompletion(lRecorder));
    QVERIFY(lJob->IsCompleted());
    QCOMPARE(lEnd(), HRESULT(0));
  }

  // The agent ends a job once: a second End call fails with WU_E_INVALID_OPERATION, whether the
  // first gave the result or the search's failure. Criteria the agent refuses only as the search
  // runs are such a failure: the search starts and completes, and its end fails.
  void SecondEndFails_data() {
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<HRESULT>("firstEnd");
    QTest::newRow("search") << "search" << Everything << HRESULT(0);
    QTest::newRow("search refused at its end")
        << "search"
        << "IsInstalled = 0 and Type != 'Driver' or IsHidden != 1" << WU_E_INVALID_CRITERIA;
    QTest::newRow("download") << "download" << Everything << HRESULT(0);
    QTest::newRow("install") << "install" << Everything << HRESULT(0);
    QTest::newRow("uninstall") << "uninstall" << Everything << HRESULT(0);
  }

  void SecondEndFails() {
    QFETCH(QString, job);
    QFETCH(QString, criteria);
    QFETCH(HRESULT, firstEnd);
    // Security A starts downloaded so the install row can run; the uninstall row uses Installed H
    // instead.
    TMachineFixture lFixture(WithUpdates({{SecurityA, QJsonObject{{"downloaded", true}}}}),
                             Profile);
    const std::shared_ptr<IUpdateSession3> lSession = NewSession();
    const std::shared_ptr<IUpdateSearcher3> lSearcher = lSession->CreateUpdateSearcher();
    TSearchDone lSearched;
    TJobRecorder lRecorder;
    // A search runs in every row, because the other jobs need its updates.
    const std::shared_ptr<ISearchJob> lSearch = lSearcher->BeginSearch(criteria, &lSearched, {});
    QTRY_VERIFY_WITH_TIMEOUT(lSearched.Calls() == 1, 5000);
    std::shared_ptr<ISearchResult> lFound;
    // lEnd starts as the search's end. For other jobs it is called once to fill lFound and then
    // replaced by that job's end, so the two checks at the end always apply to the job under test.
    std::function<void()> lEnd = [&] { lFound = lSearcher->EndSearch(lSearch); };
    if (job != "search") {
      lEnd();
      const std::shared_ptr<IUpdateCollection> lUpdates =
          Pick(*lFound, {job == "uninstall" ? InstalledH : SecurityA});
      if (job == "download") {
        const auto lDownloader = lSession->CreateUpdateDownloader();
        lDownloader->SetUpdates(lUpdates);
        const auto lJob = lDownloader->BeginDownload(&lRecorder, &lRecorder, {});
        // Captures the downloader and job by value, because both go out of scope before lEnd is
        // called.
        lEnd = [=] { lDownloader->EndDownload(lJob); };
      } else {
        const auto lInstaller = lSession->CreateUpdateInstaller();
        lInstaller->SetUpdates(lUpdates);
        const bool lInstall = job == "install";
        const auto lJob = lInstall ? lInstaller->BeginInstall(&lRecorder, &lRecorder, {})
                                   : lInstaller->BeginUninstall(&lRecorder, &lRecorder, {});
        lEnd = [=] { lInstall ? lInstaller->EndInstall(lJob) : lInstaller->EndUninstall(lJob); };
      }
      // The job must have completed, or its first End would fail with WU_E_INVALID_OPERATION for
      // the wrong reason.
      QVERIFY(WaitForCompletion(lRecorder));
    }
    // The first End gives its result or the search's failure; a second End on the same job fails
    // with WU_E_INVALID_OPERATION.
    QCOMPARE(ErrorOf(lEnd), firstEnd);
    QCOMPARE(ErrorOf(lEnd), WU_E_INVALID_OPERATION);
  }

  // A job keeps the caller's state; its updates are the agent's read-only copy, and the
  // caller's own collection stays its own.
  void AJobKeepsItsStateAndReadOnlyUpdates() {
    TMachineFixture lFixture({}, Profile);
    const std::shared_ptr<IUpdateSession3> lSession = NewSession();
    const std::shared_ptr<ISearchResult> lFound = Search(*lSession->CreateUpdateSearcher());
    QVERIFY(lFound);
    const std::shared_ptr<IUpdateCollection> lUpdates = Pick(*lFound, {SecurityB});
    const std::shared_ptr<IUpdateDownloader> lDownloader = lSession->CreateUpdateDownloader();
    lDownloader->SetUpdates(lUpdates);
    TJobRecorder lRecorder;
    const std::shared_ptr<IDownloadJob> lJob =
        lDownloader->BeginDownload(&lRecorder, &lRecorder, QVariant(7));
    QVERIFY(WaitForCompletion(lRecorder));
    QCOMPARE(lJob->AsyncState(), QVariant(7));
    const std::shared_ptr<IUpdateCollection> lJobUpdates = lJob->Updates();
    // The job's collection refuses Add, RemoveAt and Clear with WU_E_NOT_SUPPORTED and keeps its
    // one update.
    QCOMPARE(ErrorOf([&] { lJobUpdates->Add(lUpdates->Item(0)); }), WU_E_NOT_SUPPORTED);
    QCOMPARE(ErrorOf([&] { lJobUpdates->RemoveAt(0); }), WU_E_NOT_SUPPORTED);
    QCOMPARE(ErrorOf([&] { lJobUpdates->Clear(); }), WU_E_NOT_SUPPORTED);
    QCOMPARE(lJobUpdates->Count(), 1);
    // Clearing the caller's collection leaves the job's collection with its one update.
    lUpdates->Clear();
    QCOMPARE(lJob->Updates()->Count(), 1);
  }

  void CleanUpEndsTheCallbacks() {
    // Slow enough that the download is still running when the test cleans it up.
    TMachineFixture lFixture({{"timing", QJsonObject{{"timeScale", 0.05}, {"searchSeconds", 0}}}},
                             Profile);
    const std::shared_ptr<IUpdateSession3> lSession = NewSession();
    const std::shared_ptr<ISearchResult> lFound = Search(*lSession->CreateUpdateSearcher());
    QVERIFY(lFound);
    const std::shared_ptr<IUpdateDownloader> lDownloader = lSession->CreateUpdateDownloader();
    lDownloader->SetUpdates(Pick(*lFound, {SecurityA}));
    TJobRecorder lRecorder;
    const std::shared_ptr<IDownloadJob> lJob =
        lDownloader->BeginDownload(&lRecorder, &lRecorder, {});
    // Two reports show that the download has started and is still reporting.
    QTRY_VERIFY_WITH_TIMEOUT(lRecorder.Reports().size() >= 2, 5000);
    // CleanUp is called while the download runs; once it returns, no callback may be running.
    lJob->CleanUp();
    QVERIFY(!lRecorder.Inside());
    const qsizetype lReports = lRecorder.Reports().size();
    QCOMPARE(lRecorder.Completions(), 0);
    // The job still comes to completion by itself.
    QTRY_VERIFY_WITH_TIMEOUT(lJob->IsCompleted(), 5000);
    // After 50 ms no further report and no completion callback may have arrived.
    QTest::qWait(50);
    QCOMPARE(lRecorder.Reports().size(), lReports);
    QCOMPARE(lRecorder.Completions(), 0);
  }

  // ---- One installation at a time on the machine -----------------------------------------------

  // Another program on the machine, with a connection of its own to the datastore, may neither
  // install nor remove while an installation runs, but may download. Once the installation's work
  // is done, it may install.
  void OneInstallationAtATimeOnTheMachine() {
    // Security A starts downloaded, so the held installation has work to do.
    TMachineFixture lFixture(WithUpdates({{SecurityA, QJsonObject{{"downloaded", true}}}}),
                             Profile);
    const std::shared_ptr<IUpdateSession3> lSession = NewSession();
    const std::shared_ptr<ISearchResult> lFound = Search(*lSession->CreateUpdateSearcher());
    QVERIFY(lFound);
    TJobRecorder lRecorder;
    // Declared after lRecorder, so it is destroyed first.
    TJobHold lHold(lRecorder);
    const std::shared_ptr<IUpdateInstaller2> lInstaller = lSession->CreateUpdateInstaller();
    lInstaller->SetUpdates(Pick(*lFound, {SecurityA}));
    const std::shared_ptr<IInstallationJob> lJob =
        lInstaller->BeginInstall(&lRecorder, &lRecorder, {});
    // From here on the first installation is running, held in its first report.
    QTRY_VERIFY_WITH_TIMEOUT(lHold.Held(), 5000);

    // A second session built on its own TMachine, opened from the fixture's folder rather than
    // taken from the platform.
    const auto lOther = QueryInterface<IUpdateSession3>(sim::TSimAgent::CreateObject(
        sim::TMachine::Open(lFixture.Folder()), AgentClass::UpdateSession));
    const std::shared_ptr<ISearchResult> lOtherFound =
        Search(*lOther->CreateUpdateSearcher(), Everything);
    QVERIFY(lOtherFound);
    const std::shared_ptr<IUpdateCollection> lOtherUpdates = Pick(*lOtherFound, {SecurityB});
    const std::shared_ptr<IUpdateInstaller2> lOtherInstaller = lOther->CreateUpdateInstaller();
    TJobRecorder lRefused;
    lOtherInstaller->SetUpdates(lOtherUpdates);
    // Installing and removing are both refused with WU_E_INSTALL_NOT_ALLOWED while the first
    // installation runs.
    QCOMPARE(ErrorOf([&] { lOtherInstaller->BeginInstall(&lRefused, &lRefused, {}); }),
             WU_E_INSTALL_NOT_ALLOWED);
    lOtherInstaller->SetUpdates(Pick(*lOtherFound, {InstalledH}));
    QCOMPARE(ErrorOf([&] { lOtherInstaller->BeginUninstall(&lRefused, &lRefused, {}); }),
             WU_E_INSTALL_NOT_ALLOWED);
    // Downloading is still allowed during the installation.
    TJobRecorder lDownload;
    const std::shared_ptr<IDownloadResult> lDownloaded =
        Download(*lOther, lOtherUpdates, lDownload);
    QVERIFY(lDownloaded);
    QCOMPARE(lDownloaded->ResultCode(), orcSucceeded);

    lHold.Release();
    QVERIFY(WaitForCompletion(lRecorder));
    // The first installation is ended after its completion and must have succeeded.
    QCOMPARE(lInstaller->EndInstall(lJob)->ResultCode(), orcSucceeded);
    TJobRecorder lLater;
    // Once it has ended, the other session may install the update it downloaded.
    const std::shared_ptr<IInstallationResult> lInstalled = Install(*lOther, lOtherUpdates, lLater);
    QVERIFY(lInstalled);
    QCOMPARE(lInstalled->ResultCode(), orcSucceeded);
  }

  // The claim of a program that is gone, killed while it installed, is taken over; while that
  // program runs, its claim holds.
  void ClaimOfAProgramThatIsGoneIsTakenOver() {
    TMachineFixture lFixture(WithUpdates({{SecurityA, QJsonObject{{"downloaded", true}}}}),
                             Profile);
    int lPipe[2];
    // The pipe carries one byte from child to parent: 'y' when the child's claim succeeded.
    QVERIFY(::pipe(lPipe) == 0);
    const pid_t lChild = ::fork();
    QVERIFY(lChild >= 0);
    // Child: claims the installation through its own TAgentStore and keeps the claim by staying
    // alive.
    if (lChild == 0) {
      char lTaken = 'n';
      try {
        sim::TAgentStore lStore(sim::TMachine::Open(lFixture.Folder()));
        lTaken = lStore.ClaimInstallation("killed") ? 'y' : 'n';
      } catch (...) { // the parent reads 'n'
      }
      // Only after a successful claim does the child wait in pause; otherwise it exits at once, so
      // the parent never waits on it.
      if (::write(lPipe[1], &lTaken, 1) == 1 && lTaken == 'y')
        ::pause(); // until it is killed
      ::_exit(0);
    }
    // SIGKILL gives the child no chance to release its claim; waitpid reaps it, so the process has
    // ended before the test goes on.
    const auto lKill = [&] {
      ::kill(lChild, SIGKILL);
      ::waitpid(lChild, nullptr, 0);
    };
    // Kills the child on any early return, such as a failing QVERIFY, so no child outlives the
    // test.
    auto lKillOnExit = qScopeGuard(lKill);
    ::close(lPipe[1]); // a child that dies before it writes ends the read
    char lTaken = 0;
    // Blocks until the child writes its byte or exits; in the second case read returns 0 and the
    // compare below fails.
    const ssize_t lRead = ::read(lPipe[0], &lTaken, 1);
    ::close(lPipe[0]);
    QCOMPARE(lRead, ssize_t(1));
    QCOMPARE(lTaken, 'y');

    const std::shared_ptr<IUpdateSession3> lSession = NewSession();
    const std::shared_ptr<ISearchResult> lFound = Search(*lSession->CreateUpdateSearcher());
    QVERIFY(lFound);
    const std::shared_ptr<IUpdateCollection> lUpdates = Pick(*lFound, {SecurityA});
    const std::shared_ptr<IUpdateInstaller2> lInstaller = lSession->CreateUpdateInstaller();
    lInstaller->SetUpdates(lUpdates);
    TJobRecorder lRecorder;
    // While the child lives, its claim refuses this installation.
    QCOMPARE(ErrorOf([&] { lInstaller->BeginInstall(&lRecorder, &lRecorder, {}); }),
             WU_E_INSTALL_NOT_ALLOWED);
    // The guard is dismissed so that the child is killed here, once, before the next installation.
    lKillOnExit.dismiss();
    lKill();
    // With the claiming process gone, the same installation succeeds.
    const std::shared_ptr<IInstallationResult> lResult = Install(*lSession, lUpdates, lRecorder);
    QVERIFY(lResult);
    QCOMPARE(lResult->ResultCode(), orcSucceeded);
  }

  // ---- Effects persist ------------------------------------------------------------------------

  void EffectsPersistAcrossReopening() {
    TMachineFixture lFixture(
        WithUpdates(
            {{SecurityA, QJsonObject{{"outcome", QJsonObject{{"installRebootRequired", true}}}}}}),
        Profile);
    {
      // The first session's objects live only in this block, so everything checked below must come
      // from the stored state.
      const std::shared_ptr<IUpdateSession3> lSession = NewSession();
      lSession->CreateUpdateServiceManager()->AddService2(
          MicrosoftUpdate,
          asfAllowPendingRegistration | asfAllowOnlineRegistration | asfRegisterServiceWithAU, "");
      const std::shared_ptr<ISearchResult> lFound = Search(*lSession->CreateUpdateSearcher());
      QVERIFY(lFound);
      // Hiding Security B is one of the effects to be found after reopening.
      Find(*lFound, SecurityB)->SetIsHidden(true);
      const std::shared_ptr<IUpdateCollection> lUpdates = Pick(*lFound, {SecurityA});
      TJobRecorder lDownload, lInstall;
      // Security A is downloaded and then installed, with installRebootRequired set in its
      // outcome.
      QVERIFY(Download(*lSession, lUpdates, lDownload));
      const std::shared_ptr<IInstallationResult> lInstalled =
          Install(*lSession, lUpdates, lInstall);
      QVERIFY(lInstalled);
      QCOMPARE(lInstalled->ResultCode(), orcSucceeded);
    }

    // Opened again from the fixture's folder and used through TSimAgent directly.
    const std::shared_ptr<sim::TMachine> lMachine = sim::TMachine::Open(lFixture.Folder());
    const auto lSession = QueryInterface<IUpdateSession3>(
        sim::TSimAgent::CreateObject(lMachine, AgentClass::UpdateSession));
    QCOMPARE(DefaultService(*lSession->CreateUpdateServiceManager()), MicrosoftUpdate);
    const std::shared_ptr<IUpdateSearcher3> lSearcher = lSession->CreateUpdateSearcher();
    const std::shared_ptr<ISearchResult> lFound = Search(*lSearcher, Everything);
    QVERIFY(lFound);
    QVERIFY(Find(*lFound, "e5000000-0000-0000-0000-000000000005")); // offered by Microsoft Update
    const std::shared_ptr<IUpdate> lUpdate = Find(*lFound, SecurityA);
    QVERIFY(lUpdate->IsInstalled());
    QVERIFY(lUpdate->IsDownloaded());
    QVERIFY(lUpdate->RebootRequired());
    QVERIFY(Find(*lFound, SecurityB)->IsHidden());
    // One entry from the profile, as the history test shows, plus this installation; the download
    // adds none.
    QCOMPARE(lSearcher->GetTotalHistoryCount(), 2);
    const std::shared_ptr<IUpdateHistoryEntry> lEntry = lSearcher->QueryHistory(0, 1)->Item(0);
    QCOMPARE(lEntry->UpdateIdentity()->UpdateID(), SecurityA);
    QCOMPARE(lEntry->ClientApplicationID(), ClientId);
    // The entry records Microsoft Update, which was the default when the update was installed.
    QCOMPARE(lEntry->ServiceID(), MicrosoftUpdate);
    QVERIFY(QueryInterface<ISystemInformation>(
                sim::TSimAgent::CreateObject(lMachine, AgentClass::SystemInfo))
                ->RebootRequired());
  }

  // ---- Hiding ---------------------------------------------------------------------------------

  // Only administrators may set the flag, either way; even they can't hide a mandatory update.
  // A refused flag stays as it was, on the object and in the datastore. Accepting a licence
  // takes the same rights.
  void HidingIsRefusedAsTheAgentRefusesIt_data() {
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<bool>("mandatory");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<HRESULT>("error");
    QTest::newRow("administrator hides") << true << false << true << HRESULT(0);
    QTest::newRow("administrator unhides") << true << false << false << HRESULT(0);
    QTest::newRow("no rights to hide") << false << false << true << E_ACCESSDENIED;
    QTest::newRow("no rights to unhide") << false << false << false << E_ACCESSDENIED;
    // Even an administrator can't hide a mandatory update: WU_E_INVALID_OPERATION.
    QTest::newRow("mandatory") << true << true << true << WU_E_INVALID_OPERATION;
  }

  void HidingIsRefusedAsTheAgentRefusesIt() {
    QFETCH(bool, elevated);
    QFETCH(bool, mandatory);
    QFETCH(bool, hide);
    QFETCH(HRESULT, error);
    QJsonObject lChanges =
        WithUpdates({{SecurityA, QJsonObject{{"isMandatory", mandatory}, {"hidden", !hide}}}});
    // The os key is added after WithUpdates, which returns only the updates key.
    lChanges.insert("os", QJsonObject{{"elevated", elevated}});
    TMachineFixture lFixture(lChanges, Profile);
    // Matches hidden and visible updates, so Security A is found either way.
    const QString lCriteria = "IsHidden = 0 or IsHidden = 1";
    const std::shared_ptr<ISearchResult> lFound =
        Search(*NewSession()->CreateUpdateSearcher(), lCriteria);
    QVERIFY(lFound);
    const std::shared_ptr<IUpdate> lUpdate = Find(*lFound, SecurityA);
    QCOMPARE(ErrorOf([&] { lUpdate->SetIsHidden(hide); }), error);
    // A refused hide, with error E_ACCESSDENIED and hide true, expects the update to stay visible.
    const bool lHidden = error == 0 ? hide : !hide;
    QCOMPARE(lUpdate->IsHidden(), lHidden);
    // A new session searches again, so the stored flag is checked as well as the object's.
    const std::shared_ptr<ISearchResult> lAgain =
        Search(*NewSession()->CreateUpdateSearcher(), lCriteria);
    QVERIFY(lAgain);
    QCOMPARE(Find(*lAgain, SecurityA)->IsHidden(), lHidden);
    // AcceptEula succeeds exactly when the caller is elevated, the mandatory row included.
    QCOMPARE(ErrorOf([&] { lUpdate->AcceptEula(); }), elevated ? HRESULT(0) : E_ACCESSDENIED);
  }

  // A caller of a network logon is kept from what the agent keeps from remote callers, the
  // standalone installer included; what is left to it works; the system account is kept from
  // nothing, and has an administrator's rights whatever the profile says.
  void RemoteLogonIsKeptFromTheAgentsWork() {
    // The profile says not elevated, so the system account's rights below can only come from the
    // logon.
    TMachineFixture lFixture({{"os", QJsonObject{{"elevated", false}}}}, Profile);
    const std::shared_ptr<ISearchResult> lFound = Search(*NewSession()->CreateUpdateSearcher());
    QVERIFY(lFound);
    const std::shared_ptr<IUpdate> lUpdate = Find(*lFound, SecurityA);
    const std::shared_ptr<IUpdateSession3> lSession = NewSession();
    TSearchDone lDone;
    // Calls expected to be refused to a remote logon and to work for the system account.
    const std::vector<std::function<void()>> lKept{
        [&] { lSession->CreateUpdateDownloader(); },
        [&] { lSession->CreateUpdateInstaller(); },
        [&] { lSession->CreateUpdateSearcher()->BeginSearch("IsInstalled=0", &lDone, {}); },
        [&] { lUpdate->SetIsHidden(true); },
        [&] { lUpdate->AcceptEula(); },
        [&] { Create<ISystemInformation>(AgentClass::SystemInfo); },
        [&] { Create<IAutomaticUpdates2>(AgentClass::AutoUpdate)->EnableService(); }};
    // Path of wusa.exe in the simulated system folder, run through the machine rather than the
    // operating system.
    const QString lWusa = QDir(lFixture.Machine().SystemFolder()).filePath("wusa.exe");
    const QStringList lRemoval{"/uninstall", "/kb:5000008", "/quiet", "/norestart"};
    // The logon is chosen by an environment variable; lBack removes it on any exit from the test,
    // so later tests don't inherit it.
    const auto lAs = [](const char* aLogon) { qputenv(sim::LogonVariable, aLogon); };
    const auto lBack = qScopeGuard([] { qunsetenv(sim::LogonVariable); });
    lAs("remote");
    for (const std::function<void()>& lCall : lKept)
      QCOMPARE(ErrorOf(lCall), E_ACCESSDENIED);
    // The removal by the standalone installer is expected to end with exit code 5.
    QCOMPARE(lFixture.Machine().RunSimulatedExecutable(lWusa, lRemoval), std::optional<quint32>(5));
    // Reading history is still allowed to a remote caller.
    QCOMPARE(ErrorOf([&] { lSession->CreateUpdateSearcher()->GetTotalHistoryCount(); }),
             HRESULT(0));
    QVERIFY(!Platform().IsElevated());
    // As system, every kept call works, and elevation is reported despite the profile.
    lAs("system");
    QVERIFY(Platform().IsElevated());
    for (const std::function<void()>& lCall : lKept)
      QCOMPARE(ErrorOf(lCall), HRESULT(0));
    // The kept BeginSearch started a search with lDone as its callback; waiting for it lets that
    // search complete before lDone goes out of scope.
    QVERIFY(QTest::qWaitFor([&] { return lDone.Calls() > 0; }, 5000));
  }

  // The searcher's history is read by index from the newest entry: an index outside it fails.
  void HistoryQueriesStayInsideTheHistory_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<HRESULT>("error");
    QTest::newRow("the one entry") << 0 << 1 << HRESULT(0);
    // Asking for more entries than exist is accepted from a valid start.
    QTest::newRow("more than there are") << 0 << 5 << HRESULT(0);
    // A count of 0, or a start outside 0 to count minus 1, fails with WU_E_INVALIDINDEX.
    QTest::newRow("nothing asked") << 0 << 0 << WU_E_INVALIDINDEX;
    QTest::newRow("before the first") << -1 << 1 << WU_E_INVALIDINDEX;
    QTest::newRow("past the last") << 1 << 1 << WU_E_INVALIDINDEX;
  }

  void HistoryQueriesStayInsideTheHistory() {
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(HRESULT, error);
    TMachineFixture lFixture({}, Profile);
    const std::shared_ptr<IUpdateSearcher3> lSearcher = NewSession()->CreateUpdateSearcher();
    // The profile has exactly one history entry, so start 0 is the only valid index.
    QCOMPARE(lSearcher->GetTotalHistoryCount(), 1);
    QCOMPARE(ErrorOf([&] { lSearcher->QueryHistory(start, count); }), error);
  }

  // ---- Faults ---------------------------------------------------------------------------------

  void ProfileFaultsMakeTheirCallFail_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("hresult");
    // Fault entries name either a call as interface and method or a class, with the HRESULT as a
    // hex string.
    QTest::newRow("BeginSearch") << "IUpdateSearcher.BeginSearch"
                                 << "0x8024402C";
    QTest::newRow("creating the session") << "Microsoft.Update.Session"
                                          << "0x80070005";
    QTest::newRow("EnableService") << "IAutomaticUpdates.EnableService"
                                   << "0x80070422";
  }

  void ProfileFaultsMakeTheirCallFail() {
    QFETCH(QString, call);
    QFETCH(QString, hresult);
    TMachineFixture lFixture(
        {{"faults", QJsonArray{QJsonObject{{"call", call}, {"hresult", hresult}}}}}, Profile);
    // The row's hex string is read in base 16, so the expected value is the one the fault entry
    // names.
    const HRESULT lExpected = HRESULT(hresult.toUInt(nullptr, 16));
    if (call == "IUpdateSearcher.BeginSearch") {
      const std::shared_ptr<IUpdateSearcher3> lSearcher = NewSession()->CreateUpdateSearcher();
      TSearchDone lDone;
      QCOMPARE(ErrorOf([&] { lSearcher->BeginSearch("IsInstalled=0", &lDone, {}); }), lExpected);
      QCOMPARE(lSearcher->GetTotalHistoryCount(), 1); // the searcher's other calls still work
    } else if (call == "Microsoft.Update.Session") {
      // The fault on the class makes creating a session fail, while other classes are still
      // created.
      QCOMPARE(ErrorOf([&] { Platform().CreateObject(AgentClass::UpdateSession); }), lExpected);
      QVERIFY(Create<ISystemInformation>(AgentClass::SystemInfo));
    } else {
      const auto lUpdates = Create<IAutomaticUpdates2>(AgentClass::AutoUpdate);
      QCOMPARE(ErrorOf([&] { lUpdates->EnableService(); }), lExpected);
      // After the failed EnableService, ServiceEnabled can still be read and reports the service
      // enabled.
      QVERIFY(lUpdates->ServiceEnabled());
    }
  }

  // A datastore the agent can't read fails the agent's calls with its own datastore error, on
  // the caller's thread and on a job's thread alike.
  void DamagedDatastoreFailsWithTheAgentsError() {
    {
      // Each block damages one datastore table and checks calls that read or write it.
      TMachineFixture lFixture({}, Profile, TMachineFixture::DamageTable("services"));
      const auto lManager = NewSession()->CreateUpdateServiceManager();
      QCOMPARE(ErrorOf([&] { lManager->Services(); }), WU_E_DS_UNEXPECTED);
      QCOMPARE(ErrorOf([&] { lManager->AddService2(MicrosoftUpdate, 0, QString()); }),
               WU_E_DS_UNEXPECTED);
    }
    {
      TMachineFixture lFixture({}, Profile, TMachineFixture::DamageTable("updates"));
      const std::shared_ptr<IUpdateSearcher3> lSearcher = NewSession()->CreateUpdateSearcher();
      // Search may throw from BeginSearch or from EndSearch; ErrorOf catches either.
      QCOMPARE(ErrorOf([&] { Search(*lSearcher); }), WU_E_DS_UNEXPECTED);
    }
    {
      TMachineFixture lFixture(WithUpdates({{SecurityA, QJsonObject{{"downloaded", true}}}}),
                               Profile, TMachineFixture::DamageTable("history"));
      const std::shared_ptr<IUpdateSession3> lSession = NewSession();
      const std::shared_ptr<IUpdateSearcher3> lSearcher = lSession->CreateUpdateSearcher();
      // With the history table damaged, reading the count fails, yet a search still works.
      QCOMPARE(ErrorOf([&] { lSearcher->GetTotalHistoryCount(); }), WU_E_DS_UNEXPECTED);
      const std::shared_ptr<ISearchResult> lFound = Search(*lSearcher);
      QVERIFY(lFound);
      TJobRecorder lRecorder;
      const std::shared_ptr<IInstallationResult> lResult =
          Install(*lSession, Pick(*lFound, {SecurityA}), lRecorder);
      QVERIFY(lResult);
      // The installation runs and completes; the damage shows up as that update's failure with
      // WU_E_DS_UNEXPECTED, raised on the job's thread.
      QCOMPARE(int(lResult->GetUpdateResult(0)->ResultCode()), int(orcFailed));
      QCOMPARE(lResult->GetUpdateResult(0)->HResult(), WU_E_DS_UNEXPECTED);
    }
  }

  // A job writes an update's new state and its history entry as one change: when the entry
  // can't be written, as when the process is killed at that moment, the state stays as it was.
  void AStateChangeAndItsHistoryEntryAreOneChange_data() {
    QTest::addColumn<QString>("update");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("criteria"); // that finds the update before and after the job
    QTest::newRow("installation") << SecurityA << int(ikInstall) << "IsInstalled=0";
    QTest::newRow("removal") << InstalledH << int(ikUninstall) << "IsInstalled=1";
  }

  void AStateChangeAndItsHistoryEntryAreOneChange() {
    QFETCH(QString, update);
    QFETCH(int, kind);
    QFETCH(QString, criteria);
    // History is damaged, so the job's history write fails.
    TMachineFixture lFixture(WithUpdates({{update, QJsonObject{{"downloaded", true}}}}), Profile,
                             TMachineFixture::DamageTable("history"));
    const std::shared_ptr<IUpdateSession3> lSession = NewSession();
    const std::shared_ptr<ISearchResult> lFound =
        Search(*lSession->CreateUpdateSearcher(), criteria);
    QVERIFY(lFound && Find(*lFound, update));
    TJobRecorder lRecorder;
    const std::shared_ptr<IInstallationResult> lResult =
        Install(*lSession, Pick(*lFound, {update}), lRecorder, TInstallKind(kind));
    QVERIFY(lResult);
    // The update's own result carries the datastore error.
    QCOMPARE(lResult->GetUpdateResult(0)->HResult(), WU_E_DS_UNEXPECTED);
    const std::shared_ptr<ISearchResult> lAfter =
        Search(*NewSession()->CreateUpdateSearcher(), criteria);
    // The same criteria still find the update in a new session, so its installed state has not
    // changed.
    QVERIFY(lAfter && Find(*lAfter, update));
  }

  // ---- Services and system --------------------------------------------------------------------

  // Enabling the service takes administrative rights.
  void AutomaticUpdatesService_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("canBeEnabled");
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<HRESULT>("error");
    QTest::newRow("enabled") << true << true << true << HRESULT(0);
    QTest::newRow("disabled, can be enabled") << false << true << true << HRESULT(0);
    // With serviceCanBeEnabled false, enabling fails with HRESULT_SERVICE_DISABLED even for an
    // administrator.
    QTest::newRow("disabled for good") << false << false << true << HRESULT_SERVICE_DISABLED;
    QTest::newRow("no rights to enable it") << false << true << false << E_ACCESSDENIED;
  }

  void AutomaticUpdatesService() {
    QFETCH(bool, enabled);
    QFETCH(bool, canBeEnabled);
    QFETCH(bool, elevated);
    QFETCH(HRESULT, error);
    TMachineFixture lFixture(
        {{"agent", QJsonObject{{"serviceEnabled", enabled}, {"serviceCanBeEnabled", canBeEnabled}}},
         {"os", QJsonObject{{"elevated", elevated}}}},
        Profile);
    const auto lUpdates = Create<IAutomaticUpdates2>(AgentClass::AutoUpdate);
    QCOMPARE(lUpdates->ServiceEnabled(), enabled);
    QCOMPARE(ErrorOf([&] { lUpdates->EnableService(); }), error);
    // Enabled afterwards if it already was or if the call worked: disabled, can be enabled and not
    // elevated gives false.
    const bool lEnabledAfter = enabled || error == 0;
    QCOMPARE(Create<IAutomaticUpdates2>(AgentClass::AutoUpdate)->ServiceEnabled(), lEnabledAfter);
    // Checked again on a new TMachine opened from the folder, so the stored fact changed too.
    QCOMPARE(sim::TMachine::Open(lFixture.Folder())->FactField("agent", "serviceEnabled").toBool(),
             lEnabledAfter);
  }

  void AgentInfoComesFromTheProfile() {
    TMachineFixture lFixture({{"agent", QJsonObject{{"apiMajorVersion", 7},
                                                    {"apiMinorVersion", 9},
                                                    {"productVersion", "7.9.7601.24542"}}}},
                             Profile);
    // Values come from the profile's agent key; major and minor come back as ints and the product
    // version as a string.
    const auto lInfo = Create<IWindowsUpdateAgentInfo>(AgentClass::AgentInfo);
    const QVariant lMajor = lInfo->GetInfo("ApiMajorVersion");
    const QVariant lMinor = lInfo->GetInfo("ApiMinorVersion");
    const QVariant lProduct = lInfo->GetInfo("ProductVersionString");
    QCOMPARE(lMajor.typeId(), QMetaType::Int);
    QCOMPARE(lMajor.toInt(), 7);
    QCOMPARE(lMinor.typeId(), QMetaType::Int);
    QCOMPARE(lMinor.toInt(), 9);
    QCOMPARE(lProduct.typeId(), QMetaType::QString);
    QCOMPARE(lProduct.toString(), "7.9.7601.24542");
    // An unknown name such as ProductVersion fails with E_INVALIDARG.
    QCOMPARE(ErrorOf([&] { lInfo->GetInfo("ProductVersion"); }), E_INVALIDARG);
  }

  void Installer4OnlyFromWindows8_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("answers");
    // Versions 6.2 and above answer for IUpdateInstaller4; 6.1 does not.
    QTest::newRow("Windows 10") << 10 << 0 << true;
    QTest::newRow("Windows 8") << 6 << 2 << true;
    QTest::newRow("Windows 7") << 6 << 1 << false;
  }

  void Installer4OnlyFromWindows8() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(bool, answers);
    TMachineFixture lFixture({{"os", QJsonObject{{"major", major}, {"minor", minor}}}}, Profile);
    const std::shared_ptr<IUpdateInstaller2> lInstaller = NewSession()->CreateUpdateInstaller();
    QVERIFY(lInstaller);
    // The Windows 7 row expects QueryInterface to give an empty pointer when the installer doesn't
    // offer IUpdateInstaller4.
    QCOMPARE(bool(QueryInterface<IUpdateInstaller4>(lInstaller)), answers);
  }
};

// Creates the application object that Qt tests need and runs every private slot as a test; the moc
// include supplies the meta-object for the class defined in this file.
QTEST_MAIN(TestSimulatedAgent)
#include "test_simulated_agent.moc"
