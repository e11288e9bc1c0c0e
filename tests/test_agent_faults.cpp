// Every agent member the program calls can be made to fail from a machine's profile, and
// docs/agent-fidelity.md has a row for each of them.

#include "machine_fixture.h"
#include "sim/offline_catalogue.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

const QString WindowsUpdate = "9482f4b4-e343-43b6-b170-9a65bc822c77";
const QString MicrosoftUpdate = "7971f918-a847-4430-9279-4a52d1efe18d";
const QString NoUpdate = "00000000-0000-0000-0000-000000000000";
const QString DriverD = "d4000000-0000-0000-0000-000000000004";
const HRESULT Fault = HRESULT(0x8024ABCD);

// The agent calls every kind of job completion here; the tour only waits for them.
class TCompletions : public ISearchCompletedCallback,
                     public IDownloadProgressChangedCallback,
                     public IDownloadCompletedCallback,
                     public IInstallationProgressChangedCallback,
                     public IInstallationCompletedCallback {
public:
  HRESULT Invoke(const std::shared_ptr<ISearchJob>&,
                 const std::shared_ptr<ISearchCompletedCallbackArgs>&) override {
    return Complete();
  }
  HRESULT Invoke(const std::shared_ptr<IDownloadJob>&,
                 const std::shared_ptr<IDownloadProgressChangedCallbackArgs>&) override {
    return 0;
  }
  HRESULT Invoke(const std::shared_ptr<IDownloadJob>&,
                 const std::shared_ptr<IDownloadCompletedCallbackArgs>&) override {
    return Complete();
  }
  HRESULT Invoke(const std::shared_ptr<IInstallationJob>&,
                 const std::shared_ptr<IInstallationProgressChangedCallbackArgs>&) override {
    return 0;
  }
  HRESULT Invoke(const std::shared_ptr<IInstallationJob>&,
                 const std::shared_ptr<IInstallationCompletedCallbackArgs>&) override {
    return Complete();
  }

  // Waits for the next completion after the last one waited for; a job that never completes
  // ends the test.
  void Wait() {
    ++FWaited;
    if (!QTest::qWaitFor([this] { return FCount >= FWaited; }, 10000))
      throw std::runtime_error("a job never completed");
  }

private:
  HRESULT Complete() {
    ++FCount;
    return 0;
  }

  std::atomic<int> FCount{0};
  int FWaited = 0;
};

// What the tour has made so far. The callbacks come first, so that they outlive the jobs.
struct TTour {
  TCompletions Completions;
  QString CataloguePath;
  std::shared_ptr<IUpdateSession3> Session;
  std::shared_ptr<IAutomaticUpdates2> AutomaticUpdates;
  std::shared_ptr<ISystemInformation> SystemInformation;
  std::shared_ptr<IWindowsUpdateAgentInfo> AgentInfo;
  std::shared_ptr<IUpdateCollection> Collection;
  std::shared_ptr<IUpdateSearcher3> Searcher;
  std::shared_ptr<IUpdateDownloader> Downloader;
  std::shared_ptr<IUpdateInstaller2> Installer;
  std::shared_ptr<IUpdateServiceManager2> Manager;
  std::shared_ptr<IUpdateServiceCollection> Services;
  std::shared_ptr<IUpdateService2> Service;
  std::shared_ptr<ISearchJob> SearchJob;
  std::shared_ptr<ISearchResult> SearchResult;
  std::shared_ptr<IUpdateExceptionCollection> Warnings;
  std::shared_ptr<IUpdateException> Warning;
  std::shared_ptr<IUpdateCollection> Found;
  std::shared_ptr<IUpdate5> SecurityB, Driver, InstalledH;
  std::shared_ptr<IStringCollection> Strings;
  std::shared_ptr<ICategoryCollection> Categories;
  std::shared_ptr<ICategory> Category;
  std::shared_ptr<IUpdateIdentity> Identity;
  std::shared_ptr<IUpdateDownloadContentCollection> Contents;
  std::shared_ptr<IUpdateDownloadContent> Content;
  std::shared_ptr<IInstallationBehavior> Behavior;
  std::shared_ptr<IWindowsDriverUpdateEntryCollection> DriverEntries;
  std::shared_ptr<IWindowsDriverUpdateEntry> DriverEntry;
  std::shared_ptr<IDownloadJob> DownloadJob;
  std::shared_ptr<IDownloadProgress> DownloadProgress;
  std::shared_ptr<IDownloadResult> DownloadResult;
  std::shared_ptr<IUpdateDownloadResult> UpdateDownloadResult;
  std::shared_ptr<IInstallationJob> InstallationJob;
  std::shared_ptr<IInstallationProgress> InstallationProgress;
  std::shared_ptr<IInstallationResult> InstallationResult;
  std::shared_ptr<IUpdateInstallationResult> UpdateInstallationResult;
  std::shared_ptr<IUpdateHistoryEntryCollection> History;
  std::shared_ptr<IUpdateHistoryEntry> Entry;
};

// A step whose objects an earlier failure left out.
struct TMissing {};

template <class T> T& Need(const std::shared_ptr<T>& aObject) {
  if (!aObject)
    throw TMissing();
  return *aObject;
}

template <class TInterface> std::shared_ptr<TInterface> Create(const QString& aClass) {
  return QueryInterface<TInterface>(Platform().CreateObject(aClass));
}

// A new collection of the updates.
std::shared_ptr<IUpdateCollection> CollectionOf(const std::shared_ptr<IUpdate5>& aUpdate) {
  std::shared_ptr<IUpdateCollection> lCollection =
      Create<IUpdateCollection>(AgentClass::UpdateColl);
  Need(lCollection).Add(aUpdate);
  return lCollection;
}

using TStep = std::pair<const char*, std::function<void(TTour&)>>;

// Every agent member the program calls, each as the profile names it, in an order in which each
// step finds what it needs made by the steps before it.
const QList<TStep>& TourSteps() {
  static const QList<TStep> sSteps{
      {"Microsoft.Update.Session",
       [](TTour& t) { t.Session = Create<IUpdateSession3>(AgentClass::UpdateSession); }},
      {"Microsoft.Update.AutoUpdate",
       [](TTour& t) { t.AutomaticUpdates = Create<IAutomaticUpdates2>(AgentClass::AutoUpdate); }},
      {"Microsoft.Update.SystemInfo",
       [](TTour& t) { t.SystemInformation = Create<ISystemInformation>(AgentClass::SystemInfo); }},
      {"Microsoft.Update.AgentInfo",
       [](TTour& t) { t.AgentInfo = Create<IWindowsUpdateAgentInfo>(AgentClass::AgentInfo); }},
      {"Microsoft.Update.UpdateColl",
       [](TTour& t) { t.Collection = Create<IUpdateCollection>(AgentClass::UpdateColl); }},
      {"IUpdateSession.put_ClientApplicationID",
       [](TTour& t) { Need(t.Session).SetClientApplicationID("Corvalle tests"); }},
      {"IUpdateSession.CreateUpdateSearcher",
       [](TTour& t) { t.Searcher = Need(t.Session).CreateUpdateSearcher(); }},
      {"IUpdateSession.CreateUpdateDownloader",
       [](TTour& t) { t.Downloader = Need(t.Session).CreateUpdateDownloader(); }},
      {"IUpdateSession.CreateUpdateInstaller",
       [](TTour& t) { t.Installer = Need(t.Session).CreateUpdateInstaller(); }},
      {"IUpdateSession.CreateUpdateServiceManager",
       [](TTour& t) { t.Manager = Need(t.Session).CreateUpdateServiceManager(); }},
      {"IUpdateSession.QueryHistory",
       [](TTour& t) { Need(t.Session).QueryHistory("UpdateID = '" + NoUpdate + "'", 0, 1); }},
      {"IAutomaticUpdates.ServiceEnabled",
       [](TTour& t) { Need(t.AutomaticUpdates).ServiceEnabled(); }},
      {"IAutomaticUpdates.EnableService",
       [](TTour& t) { Need(t.AutomaticUpdates).EnableService(); }},
      {"ISystemInformation.RebootRequired",
       [](TTour& t) { Need(t.SystemInformation).RebootRequired(); }},
      {"IWindowsUpdateAgentInfo.GetInfo",
       [](TTour& t) { Need(t.AgentInfo).GetInfo("ApiMajorVersion"); }},

      {"IUpdateServiceManager.Services", [](TTour& t) { t.Services = Need(t.Manager).Services(); }},
      {"IUpdateServiceCollection.Count", [](TTour& t) { Need(t.Services).Count(); }},
      {"IUpdateServiceCollection.Item", [](TTour& t) { t.Service = Need(t.Services).Item(0); }},
      {"IUpdateService.Name", [](TTour& t) { Need(t.Service).Name(); }},
      {"IUpdateService.ServiceID", [](TTour& t) { Need(t.Service).ServiceID(); }},
      {"IUpdateService.SetupPrefix", [](TTour& t) { Need(t.Service).SetupPrefix(); }},
      {"IUpdateService.IsDefaultAUService", [](TTour& t) { Need(t.Service).IsDefaultAUService(); }},
      {"IUpdateServiceManager.AddService2",
       [](TTour& t) { Need(t.Manager).AddService2(MicrosoftUpdate, 7, QString()); }},
      {"IUpdateServiceManager.RemoveService",
       [](TTour& t) { Need(t.Manager).RemoveService(MicrosoftUpdate); }},
      {"IUpdateServiceManager.AddScanPackageService",
       [](TTour& t) {
         Need(t.Manager).AddScanPackageService("Offline Sync Service", t.CataloguePath, 0);
       }},

      {"IUpdateSearcher.put_IncludePotentiallySupersededUpdates",
       [](TTour& t) { Need(t.Searcher).SetIncludePotentiallySupersededUpdates(false); }},
      {"IUpdateSearcher.put_ServiceID",
       [](TTour& t) { Need(t.Searcher).SetServiceID(WindowsUpdate); }},
      {"IUpdateSearcher.put_ServerSelection",
       [](TTour& t) { Need(t.Searcher).SetServerSelection(ssWindowsUpdate); }},
      {"IUpdateSearcher.BeginSearch",
       [](TTour& t) {
         t.SearchJob =
             Need(t.Searcher)
                 .BeginSearch("IsInstalled = 0 or IsInstalled = 1", &t.Completions, QVariant(0));
         t.Completions.Wait();
       }},
      {"ISearchJob.AsyncState", [](TTour& t) { Need(t.SearchJob).AsyncState(); }},
      {"ISearchJob.IsCompleted", [](TTour& t) { Need(t.SearchJob).IsCompleted(); }},
      {"IUpdateSearcher.EndSearch",
       [](TTour& t) { t.SearchResult = Need(t.Searcher).EndSearch(t.SearchJob); }},
      {"ISearchJob.RequestAbort", [](TTour& t) { Need(t.SearchJob).RequestAbort(); }},
      {"ISearchJob.CleanUp", [](TTour& t) { Need(t.SearchJob).CleanUp(); }},
      {"ISearchResult.ResultCode", [](TTour& t) { Need(t.SearchResult).ResultCode(); }},
      {"ISearchResult.Warnings", [](TTour& t) { t.Warnings = Need(t.SearchResult).Warnings(); }},
      {"IUpdateExceptionCollection.Count", [](TTour& t) { Need(t.Warnings).Count(); }},
      {"IUpdateExceptionCollection.Item", [](TTour& t) { t.Warning = Need(t.Warnings).Item(0); }},
      {"IUpdateException.HResult", [](TTour& t) { Need(t.Warning).HResult(); }},
      {"IUpdateException.Message", [](TTour& t) { Need(t.Warning).Message(); }},
      {"ISearchResult.Updates", [](TTour& t) { t.Found = Need(t.SearchResult).Updates(); }},
      {"IUpdateCollection.Count", [](TTour& t) { Need(t.Found).Count(); }},
      // Found in the catalogue's order: Security A, Security B, Driver D, Installed H.
      {"IUpdateCollection.Item",
       [](TTour& t) {
         t.SecurityB = Need(t.Found).Item(1);
         t.Driver = t.Found->Item(2);
         t.InstalledH = t.Found->Item(3);
       }},

      {"IUpdate.Title", [](TTour& t) { Need(t.Driver).Title(); }},
      {"IUpdate.Description", [](TTour& t) { Need(t.Driver).Description(); }},
      {"IUpdate.ReleaseNotes", [](TTour& t) { Need(t.Driver).ReleaseNotes(); }},
      {"IUpdate.SupportUrl", [](TTour& t) { Need(t.Driver).SupportUrl(); }},
      {"IUpdate.MoreInfoUrls", [](TTour& t) { Need(t.Driver).MoreInfoUrls(); }},
      {"IUpdate.SecurityBulletinIDs", [](TTour& t) { Need(t.Driver).SecurityBulletinIDs(); }},
      {"IUpdate.CveIDs", [](TTour& t) { Need(t.Driver).CveIDs(); }},
      {"IUpdate.KBArticleIDs", [](TTour& t) { t.Strings = Need(t.Driver).KBArticleIDs(); }},
      {"IStringCollection.Count", [](TTour& t) { Need(t.Strings).Count(); }},
      {"IStringCollection.Item", [](TTour& t) { Need(t.Strings).Item(0); }},
      {"IUpdate.MsrcSeverity", [](TTour& t) { Need(t.Driver).MsrcSeverity(); }},
      {"IUpdate.Type", [](TTour& t) { Need(t.Driver).Type(); }},
      {"IUpdate.DeploymentAction", [](TTour& t) { Need(t.Driver).DeploymentAction(); }},
      {"IUpdate.HandlerID", [](TTour& t) { Need(t.Driver).HandlerID(); }},
      {"IUpdate.LastDeploymentChangeTime",
       [](TTour& t) { Need(t.Driver).LastDeploymentChangeTime(); }},
      {"IUpdate.MaxDownloadSize", [](TTour& t) { Need(t.Driver).MaxDownloadSize(); }},
      {"IUpdate.DownloadContents",
       [](TTour& t) { t.Contents = Need(t.Driver).DownloadContents(); }},
      {"IUpdateDownloadContentCollection.Count", [](TTour& t) { Need(t.Contents).Count(); }},
      {"IUpdateDownloadContentCollection.Item",
       [](TTour& t) { t.Content = Need(t.Contents).Item(0); }},
      {"IUpdateDownloadContent.DownloadUrl", [](TTour& t) { Need(t.Content).DownloadUrl(); }},
      {"IUpdate.BundledUpdates", [](TTour& t) { Need(t.Driver).BundledUpdates(); }},
      {"IUpdate.Categories", [](TTour& t) { t.Categories = Need(t.Driver).Categories(); }},
      {"ICategoryCollection.Count", [](TTour& t) { Need(t.Categories).Count(); }},
      {"ICategoryCollection.Item", [](TTour& t) { t.Category = Need(t.Categories).Item(0); }},
      {"ICategory.Name", [](TTour& t) { Need(t.Category).Name(); }},
      {"ICategory.CategoryID", [](TTour& t) { Need(t.Category).CategoryID(); }},
      {"IUpdate.Identity", [](TTour& t) { t.Identity = Need(t.Driver).Identity(); }},
      {"IUpdateIdentity.UpdateID", [](TTour& t) { Need(t.Identity).UpdateID(); }},
      {"IUpdateIdentity.RevisionNumber", [](TTour& t) { Need(t.Identity).RevisionNumber(); }},
      {"IUpdate.IsBeta", [](TTour& t) { Need(t.Driver).IsBeta(); }},
      {"IUpdate.IsDownloaded", [](TTour& t) { Need(t.Driver).IsDownloaded(); }},
      {"IUpdate.IsHidden", [](TTour& t) { Need(t.Driver).IsHidden(); }},
      {"IUpdate.put_IsHidden",
       [](TTour& t) {
         Need(t.Driver).SetIsHidden(true);
         t.Driver->SetIsHidden(false);
       }},
      {"IUpdate.IsInstalled", [](TTour& t) { Need(t.Driver).IsInstalled(); }},
      {"IUpdate.IsMandatory", [](TTour& t) { Need(t.Driver).IsMandatory(); }},
      {"IUpdate.IsUninstallable", [](TTour& t) { Need(t.Driver).IsUninstallable(); }},
      {"IUpdate.IsPresent", [](TTour& t) { Need(t.Driver).IsPresent(); }},
      {"IUpdate.AutoSelectOnWebSites", [](TTour& t) { Need(t.Driver).AutoSelectOnWebSites(); }},
      {"IUpdate.RebootRequired", [](TTour& t) { Need(t.Driver).RebootRequired(); }},
      {"IUpdate.EulaAccepted", [](TTour& t) { Need(t.Driver).EulaAccepted(); }},
      {"IUpdate.AcceptEula", [](TTour& t) { Need(t.SecurityB).AcceptEula(); }},
      {"IUpdate.InstallationBehavior",
       [](TTour& t) { t.Behavior = Need(t.Driver).InstallationBehavior(); }},
      {"IInstallationBehavior.Impact", [](TTour& t) { Need(t.Behavior).Impact(); }},
      {"IWindowsDriverUpdate.WindowsDriverUpdateEntries",
       [](TTour& t) {
         t.DriverEntries =
             Need(QueryInterface<IWindowsDriverUpdate5>(t.Driver)).WindowsDriverUpdateEntries();
       }},
      {"IWindowsDriverUpdateEntryCollection.Count",
       [](TTour& t) { Need(t.DriverEntries).Count(); }},
      {"IWindowsDriverUpdateEntryCollection.Item",
       [](TTour& t) { t.DriverEntry = Need(t.DriverEntries).Item(0); }},
      {"IWindowsDriverUpdateEntry.DriverClass",
       [](TTour& t) { Need(t.DriverEntry).DriverClass(); }},
      {"IWindowsDriverUpdateEntry.DriverHardwareID",
       [](TTour& t) { Need(t.DriverEntry).DriverHardwareID(); }},
      {"IWindowsDriverUpdateEntry.DriverManufacturer",
       [](TTour& t) { Need(t.DriverEntry).DriverManufacturer(); }},
      {"IWindowsDriverUpdateEntry.DriverModel",
       [](TTour& t) { Need(t.DriverEntry).DriverModel(); }},
      {"IWindowsDriverUpdateEntry.DriverProvider",
       [](TTour& t) { Need(t.DriverEntry).DriverProvider(); }},
      {"IWindowsDriverUpdateEntry.DriverVerDate",
       [](TTour& t) { Need(t.DriverEntry).DriverVerDate(); }},

      {"IUpdateCollection.Clear", [](TTour& t) { Need(t.Collection).Clear(); }},
      {"IUpdateCollection.Add", [](TTour& t) { Need(t.Collection).Add(t.SecurityB); }},
      {"IUpdateCollection.RemoveAt",
       [](TTour& t) {
         Need(t.Collection).Add(t.Driver);
         t.Collection->RemoveAt(1);
       }},
      {"IUpdateDownloader.put_Updates",
       [](TTour& t) { Need(t.Downloader).SetUpdates(t.Collection); }},
      {"IUpdateDownloader.BeginDownload",
       [](TTour& t) {
         t.DownloadJob =
             Need(t.Downloader).BeginDownload(&t.Completions, &t.Completions, QVariant(0));
         t.Completions.Wait();
       }},
      {"IDownloadJob.AsyncState", [](TTour& t) { Need(t.DownloadJob).AsyncState(); }},
      {"IDownloadJob.IsCompleted", [](TTour& t) { Need(t.DownloadJob).IsCompleted(); }},
      {"IDownloadJob.Updates", [](TTour& t) { Need(t.DownloadJob).Updates(); }},
      {"IDownloadJob.GetProgress",
       [](TTour& t) { t.DownloadProgress = Need(t.DownloadJob).GetProgress(); }},
      {"IDownloadProgress.CurrentUpdateBytesDownloaded",
       [](TTour& t) { Need(t.DownloadProgress).CurrentUpdateBytesDownloaded(); }},
      {"IDownloadProgress.CurrentUpdateBytesToDownload",
       [](TTour& t) { Need(t.DownloadProgress).CurrentUpdateBytesToDownload(); }},
      {"IDownloadProgress.CurrentUpdateIndex",
       [](TTour& t) { Need(t.DownloadProgress).CurrentUpdateIndex(); }},
      {"IDownloadProgress.PercentComplete",
       [](TTour& t) { Need(t.DownloadProgress).PercentComplete(); }},
      {"IDownloadProgress.TotalBytesDownloaded",
       [](TTour& t) { Need(t.DownloadProgress).TotalBytesDownloaded(); }},
      {"IDownloadProgress.TotalBytesToDownload",
       [](TTour& t) { Need(t.DownloadProgress).TotalBytesToDownload(); }},
      {"IDownloadProgress.GetUpdateResult",
       [](TTour& t) { Need(t.DownloadProgress).GetUpdateResult(0); }},
      {"IDownloadProgress.CurrentUpdateDownloadPhase",
       [](TTour& t) { Need(t.DownloadProgress).CurrentUpdateDownloadPhase(); }},
      {"IDownloadProgress.CurrentUpdatePercentComplete",
       [](TTour& t) { Need(t.DownloadProgress).CurrentUpdatePercentComplete(); }},
      {"IUpdateDownloader.EndDownload",
       [](TTour& t) { t.DownloadResult = Need(t.Downloader).EndDownload(t.DownloadJob); }},
      {"IDownloadResult.HResult", [](TTour& t) { Need(t.DownloadResult).HResult(); }},
      {"IDownloadResult.ResultCode", [](TTour& t) { Need(t.DownloadResult).ResultCode(); }},
      {"IDownloadResult.GetUpdateResult",
       [](TTour& t) { t.UpdateDownloadResult = Need(t.DownloadResult).GetUpdateResult(0); }},
      {"IUpdateDownloadResult.HResult", [](TTour& t) { Need(t.UpdateDownloadResult).HResult(); }},
      {"IUpdateDownloadResult.ResultCode",
       [](TTour& t) { Need(t.UpdateDownloadResult).ResultCode(); }},
      {"IDownloadJob.RequestAbort", [](TTour& t) { Need(t.DownloadJob).RequestAbort(); }},
      {"IDownloadJob.CleanUp", [](TTour& t) { Need(t.DownloadJob).CleanUp(); }},

      {"IUpdateInstaller.RebootRequiredBeforeInstallation",
       [](TTour& t) { Need(t.Installer).RebootRequiredBeforeInstallation(); }},
      {"IUpdateInstaller.put_Updates",
       [](TTour& t) { Need(t.Installer).SetUpdates(t.Collection); }},
      {"IUpdateInstaller.BeginInstall",
       [](TTour& t) {
         t.InstallationJob =
             Need(t.Installer).BeginInstall(&t.Completions, &t.Completions, QVariant(0));
         t.Completions.Wait();
       }},
      {"IInstallationJob.AsyncState", [](TTour& t) { Need(t.InstallationJob).AsyncState(); }},
      {"IInstallationJob.IsCompleted", [](TTour& t) { Need(t.InstallationJob).IsCompleted(); }},
      {"IInstallationJob.Updates", [](TTour& t) { Need(t.InstallationJob).Updates(); }},
      {"IInstallationJob.GetProgress",
       [](TTour& t) { t.InstallationProgress = Need(t.InstallationJob).GetProgress(); }},
      {"IInstallationProgress.CurrentUpdateIndex",
       [](TTour& t) { Need(t.InstallationProgress).CurrentUpdateIndex(); }},
      {"IInstallationProgress.CurrentUpdatePercentComplete",
       [](TTour& t) { Need(t.InstallationProgress).CurrentUpdatePercentComplete(); }},
      {"IInstallationProgress.PercentComplete",
       [](TTour& t) { Need(t.InstallationProgress).PercentComplete(); }},
      {"IInstallationProgress.GetUpdateResult",
       [](TTour& t) { Need(t.InstallationProgress).GetUpdateResult(0); }},
      {"IUpdateInstaller.EndInstall",
       [](TTour& t) { t.InstallationResult = Need(t.Installer).EndInstall(t.InstallationJob); }},
      {"IInstallationResult.HResult", [](TTour& t) { Need(t.InstallationResult).HResult(); }},
      {"IInstallationResult.RebootRequired",
       [](TTour& t) { Need(t.InstallationResult).RebootRequired(); }},
      {"IInstallationResult.ResultCode", [](TTour& t) { Need(t.InstallationResult).ResultCode(); }},
      {"IInstallationResult.GetUpdateResult",
       [](TTour& t) {
         t.UpdateInstallationResult = Need(t.InstallationResult).GetUpdateResult(0);
       }},
      {"IUpdateInstallationResult.HResult",
       [](TTour& t) { Need(t.UpdateInstallationResult).HResult(); }},
      {"IUpdateInstallationResult.ResultCode",
       [](TTour& t) { Need(t.UpdateInstallationResult).ResultCode(); }},
      {"IInstallationJob.RequestAbort", [](TTour& t) { Need(t.InstallationJob).RequestAbort(); }},
      {"IInstallationJob.CleanUp", [](TTour& t) { Need(t.InstallationJob).CleanUp(); }},
      {"IUpdateInstaller.BeginUninstall",
       [](TTour& t) {
         Need(t.Installer).SetUpdates(CollectionOf(t.InstalledH));
         t.InstallationJob = t.Installer->BeginUninstall(&t.Completions, &t.Completions, {});
         t.Completions.Wait();
       }},
      {"IUpdateInstaller.EndUninstall",
       [](TTour& t) { Need(t.Installer).EndUninstall(t.InstallationJob); }},
      {"IUpdateInstaller.Commit",
       [](TTour& t) { Need(QueryInterface<IUpdateInstaller4>(t.Installer)).Commit(0); }},

      {"IUpdateSearcher.GetTotalHistoryCount",
       [](TTour& t) { Need(t.Searcher).GetTotalHistoryCount(); }},
      {"IUpdateSearcher.QueryHistory",
       [](TTour& t) { t.History = Need(t.Searcher).QueryHistory(0, 1); }},
      {"IUpdateHistoryEntryCollection.Count", [](TTour& t) { Need(t.History).Count(); }},
      {"IUpdateHistoryEntryCollection.Item", [](TTour& t) { t.Entry = Need(t.History).Item(0); }},
      {"IUpdateHistoryEntry.Operation", [](TTour& t) { Need(t.Entry).Operation(); }},
      {"IUpdateHistoryEntry.ResultCode", [](TTour& t) { Need(t.Entry).ResultCode(); }},
      {"IUpdateHistoryEntry.HResult", [](TTour& t) { Need(t.Entry).HResult(); }},
      {"IUpdateHistoryEntry.Date", [](TTour& t) { Need(t.Entry).Date(); }},
      {"IUpdateHistoryEntry.UpdateIdentity", [](TTour& t) { Need(t.Entry).UpdateIdentity(); }},
      {"IUpdateHistoryEntry.Title", [](TTour& t) { Need(t.Entry).Title(); }},
      {"IUpdateHistoryEntry.SupportUrl", [](TTour& t) { Need(t.Entry).SupportUrl(); }},
      {"IUpdateHistoryEntry.ClientApplicationID",
       [](TTour& t) { Need(t.Entry).ClientApplicationID(); }},
      {"IUpdateHistoryEntry.Categories", [](TTour& t) { Need(t.Entry).Categories(); }},
  };
  return sSteps;
}

// What a step ended with: its HRESULT (0 when it worked), or nothing when it had nothing to
// work on.
std::optional<HRESULT> Run(const TStep& aStep, TTour& aTour) {
  try {
    aStep.second(aTour);
    return 0;
  } catch (const EOleSysError& lError) {
    return lError.ErrorCode();
  } catch (const TMissing&) {
    return std::nullopt;
  }
}

// tests/data/agent.json with a search warning, and Driver D described in full, so that each of
// its lists has something to read.
QJsonObject TourMachine() {
  QJsonArray lUpdates = TMachineFixture::ReadData("agent.json").value("updates").toArray();
  for (QJsonValueRef lUpdate : lUpdates)
    if (lUpdate.toObject().value("id").toString() == DriverD)
      lUpdate = TMachineFixture::Merge(
          lUpdate.toObject(),
          {{"kbArticleIds", QJsonArray{"5034441"}},
           {"downloadContents", QJsonArray{"http://download.example/d.cab"}},
           {"categories", QJsonArray{QJsonObject{{"id", "ebfc1fc5-71a4-4f7b-9aca-3b9a503104a0"},
                                                 {"name", "Drivers"}}}},
           {"driverEntries", QJsonArray{QJsonObject{{"verDate", "2024-01-01T00:00:00Z"}}}}});
  return {{"updates", lUpdates},
          {"searchWarnings", QJsonArray{QJsonObject{{"hresult", "0x8024402F"}}}}};
}

// The members named in the first column of the fidelity table.
QStringList TableMembers() {
  QFile lFile(QStringLiteral(CORVALLE_SOURCE_DIR "/docs/agent-fidelity.md"));
  if (!lFile.open(QIODevice::ReadOnly))
    return {};
  static const QRegularExpression lRow(R"(^\| `([A-Za-z0-9_.]+)` \|)",
                                       QRegularExpression::MultilineOption);
  QStringList lMembers;
  for (const QRegularExpressionMatch& lMatch : lRow.globalMatch(QString::fromUtf8(lFile.readAll())))
    lMembers << lMatch.captured(1);
  return lMembers;
}

} // namespace

class TestAgentFaults : public QObject {
  Q_OBJECT

private slots:
  // Without a fault the whole tour works; with one, every step before the failing member still
  // works (so no other member answers to its name), and the member fails with the profile's code.
  void ProfileFaultsReachEveryMember_data() {
    QTest::addColumn<QString>("call");
    QTest::newRow("no fault") << QString();
    for (const TStep& lStep : TourSteps())
      QTest::newRow(lStep.first) << QString::fromLatin1(lStep.first);
  }

  void ProfileFaultsReachEveryMember() {
    QFETCH(QString, call);
    QJsonObject lChanges = TourMachine();
    if (!call.isEmpty())
      lChanges = TMachineFixture::Merge(lChanges, TMachineFixture::Fault(call, "0x8024ABCD"));
    TMachineFixture lFixture(lChanges, "agent.json");
    QTemporaryDir lFolder;
    TTour lTour;
    lTour.CataloguePath = lFolder.filePath("wsusscn2.cab");
    sim::TOfflineCatalogue::Write(lFixture.Machine(), lTour.CataloguePath);
    for (const TStep& lStep : TourSteps()) {
      const std::optional<HRESULT> lResult = Run(lStep, lTour);
      if (call == QLatin1String(lStep.first)) {
        QCOMPARE(lResult, std::optional<HRESULT>(Fault));
        return;
      }
      QVERIFY2(lResult == HRESULT(0), lStep.first);
    }
    QVERIFY(call.isEmpty());
  }

  void FidelityTableHasARowForEachMember() {
    QSet<QString> lTour;
    for (const TStep& lStep : TourSteps())
      lTour << QString::fromLatin1(lStep.first);
    const QStringList lTable = TableMembers();
    const QSet<QString> lRows(lTable.begin(), lTable.end());
    QCOMPARE(lTable.size(), lRows.size());                           // one row each
    QCOMPARE(QSet<QString>(lTour).subtract(lRows), QSet<QString>()); // members without a row
    QCOMPARE(QSet<QString>(lRows).subtract(lTour), QSet<QString>()); // rows the tour doesn't call
  }
};

QTEST_GUILESS_MAIN(TestAgentFaults)
#include "test_agent_faults.moc"
