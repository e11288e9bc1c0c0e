#pragma once

// The Windows Update Agent's interfaces, declared for this program from the agent's public
// documentation: the members the program uses, nothing more. Interfaces are abstract classes
// held by std::shared_ptr; a failing call throws EOleSysError with its HRESULT, as a checked COM
// call does. Asking an object for another interface is std::dynamic_pointer_cast (see
// QueryInterface below), which may fail.

#include "ole_sys_error.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>

// ---- Enumerations ----------------------------------------------------------------------------

enum OperationResultCode {
  orcNotStarted = 0,
  orcInProgress = 1,
  orcSucceeded = 2,
  orcSucceededWithErrors = 3,
  orcFailed = 4,
  orcAborted = 5
};

enum ServerSelection { ssDefault = 0, ssManagedServer = 1, ssWindowsUpdate = 2, ssOthers = 3 };

enum UpdateType { utSoftware = 1, utDriver = 2 };

enum DeploymentAction {
  daNone = 0,
  daInstallation = 1,
  daUninstallation = 2,
  daDetection = 3,
  daOptionalInstallation = 4
};

enum InstallationImpact { iiNormal = 0, iiMinor = 1, iiRequiresExclusiveHandling = 2 };

enum InstallationRebootBehavior {
  irbNeverReboots = 0,
  irbAlwaysRequiresReboot = 1,
  irbCanRequestReboot = 2
};

enum DownloadPhase { dphInitializing = 1, dphDownloading = 2, dphVerifying = 3 };

enum UpdateOperation { uoInstallation = 1, uoUninstallation = 2 };

enum AddServiceFlag {
  asfAllowPendingRegistration = 1,
  asfAllowOnlineRegistration = 2,
  asfRegisterServiceWithAU = 4
};

// The agent's 96-bit decimal, as sizes are given; only whole numbers occur.
struct TDecimal {
  quint32 Hi32 = 0;
  quint64 Lo64 = 0;
};

// ---- Base and queries ----------------------------------------------------------------------

class IAgentObject {
public:
  virtual ~IAgentObject() = default;
};

template <class TInterface, class TFrom>
std::shared_ptr<TInterface> QueryInterface(const std::shared_ptr<TFrom>& aObject) {
  return std::dynamic_pointer_cast<TInterface>(aObject);
}

// ---- Small collections and values ------------------------------------------------------------

class IStringCollection : public IAgentObject {
public:
  virtual int Count() = 0;
  virtual QString Item(int aIndex) = 0;
};

class IUpdateIdentity : public IAgentObject {
public:
  virtual QString UpdateID() = 0;
  virtual int RevisionNumber() = 0;
};

class ICategory : public IAgentObject {
public:
  virtual QString Name() = 0;
  virtual QString CategoryID() = 0;
  virtual QString Type() = 0;
};

class ICategoryCollection : public IAgentObject {
public:
  virtual int Count() = 0;
  virtual std::shared_ptr<ICategory> Item(int aIndex) = 0;
};

class IInstallationBehavior : public IAgentObject {
public:
  virtual bool CanRequestUserInput() = 0;
  virtual InstallationImpact Impact() = 0;
  virtual InstallationRebootBehavior RebootBehavior() = 0;
  virtual bool RequiresNetworkConnectivity() = 0;
};

class IUpdateDownloadContent : public IAgentObject {
public:
  virtual QString DownloadUrl() = 0;
};

class IUpdateDownloadContentCollection : public IAgentObject {
public:
  virtual int Count() = 0;
  virtual std::shared_ptr<IUpdateDownloadContent> Item(int aIndex) = 0;
};

// ---- Updates ----------------------------------------------------------------------------------

class IUpdateCollection;

// The update interfaces IUpdate to IUpdate5 as one: every update the agent gives answers all
// of them, so the program reads any of their members through this one.
class IUpdate5 : public IAgentObject {
public:
  virtual QString Title() = 0;
  virtual QString Description() = 0;
  virtual QString ReleaseNotes() = 0;
  virtual QString SupportUrl() = 0;
  virtual std::shared_ptr<IStringCollection> MoreInfoUrls() = 0;
  virtual std::shared_ptr<IStringCollection> KBArticleIDs() = 0;
  virtual std::shared_ptr<IStringCollection> SecurityBulletinIDs() = 0;
  virtual std::shared_ptr<IStringCollection> CveIDs() = 0;
  virtual QString MsrcSeverity() = 0;
  virtual UpdateType Type() = 0;
  virtual ::DeploymentAction DeploymentAction() = 0;
  virtual QString HandlerID() = 0;
  virtual QDateTime LastDeploymentChangeTime() = 0;
  virtual TDecimal MaxDownloadSize() = 0;
  virtual TDecimal MinDownloadSize() = 0;
  virtual std::shared_ptr<IUpdateDownloadContentCollection> DownloadContents() = 0;
  virtual std::shared_ptr<IUpdateCollection> BundledUpdates() = 0;
  virtual std::shared_ptr<ICategoryCollection> Categories() = 0;
  virtual std::shared_ptr<IUpdateIdentity> Identity() = 0;
  virtual bool IsBeta() = 0;
  virtual bool IsDownloaded() = 0;
  virtual bool IsHidden() = 0;
  // Stored by the agent at once. Hiding an update the agent marks mandatory fails.
  virtual void SetIsHidden(bool aValue) = 0;
  virtual bool IsInstalled() = 0;
  virtual bool IsMandatory() = 0;
  virtual bool IsUninstallable() = 0;
  virtual bool IsPresent() = 0;
  virtual bool CanRequireSource() = 0;
  virtual bool BrowseOnly() = 0;
  virtual bool AutoSelectOnWebSites() = 0;
  virtual bool PerUser() = 0;
  virtual bool RebootRequired() = 0;
  virtual bool EulaAccepted() = 0;
  virtual QString EulaText() = 0;
  virtual void AcceptEula() = 0;
  virtual std::shared_ptr<IInstallationBehavior> InstallationBehavior() = 0;
  virtual std::shared_ptr<IInstallationBehavior> UninstallationBehavior() = 0;
  virtual QString UninstallationNotes() = 0;
};

using IUpdate = IUpdate5;

class IWindowsDriverUpdateEntry : public IAgentObject {
public:
  virtual QString DriverClass() = 0;
  virtual QString DriverHardwareID() = 0;
  virtual QString DriverManufacturer() = 0;
  virtual QString DriverModel() = 0;
  virtual QString DriverProvider() = 0;
  virtual QDateTime DriverVerDate() = 0;
  virtual int DeviceProblemNumber() = 0;
  virtual int DeviceStatus() = 0;
};

class IWindowsDriverUpdateEntryCollection : public IAgentObject {
public:
  virtual int Count() = 0;
  virtual std::shared_ptr<IWindowsDriverUpdateEntry> Item(int aIndex) = 0;
};

// The driver view of an update; only driver updates answer it.
class IWindowsDriverUpdate5 : public virtual IUpdate5 {
public:
  virtual QString DriverClass() = 0;
  virtual QString DriverHardwareID() = 0;
  virtual QString DriverManufacturer() = 0;
  virtual QString DriverModel() = 0;
  virtual QString DriverProvider() = 0;
  virtual QDateTime DriverVerDate() = 0;
  virtual int DeviceProblemNumber() = 0;
  virtual int DeviceStatus() = 0;
  virtual std::shared_ptr<IWindowsDriverUpdateEntryCollection> WindowsDriverUpdateEntries() = 0;
};

class IUpdateCollection : public IAgentObject {
public:
  virtual int Count() = 0;
  virtual std::shared_ptr<IUpdate> Item(int aIndex) = 0;
  virtual int Add(const std::shared_ptr<IUpdate>& aUpdate) = 0;
  virtual void Clear() = 0;
  virtual void RemoveAt(int aIndex) = 0;
};

// ---- Search -----------------------------------------------------------------------------------

class IUpdateException : public IAgentObject {
public:
  virtual HRESULT HResult() = 0;
  virtual QString Message() = 0;
};

class IUpdateExceptionCollection : public IAgentObject {
public:
  virtual int Count() = 0;
  virtual std::shared_ptr<IUpdateException> Item(int aIndex) = 0;
};

class ISearchResult : public IAgentObject {
public:
  virtual OperationResultCode ResultCode() = 0;
  virtual std::shared_ptr<IUpdateCollection> Updates() = 0;
  virtual std::shared_ptr<IUpdateExceptionCollection> Warnings() = 0;
};

class ISearchJob : public IAgentObject {
public:
  virtual QVariant AsyncState() = 0;
  virtual bool IsCompleted() = 0;
  // Ends the job's calls to its callbacks: once it returns, none is running or will start.
  virtual void CleanUp() = 0;
  virtual void RequestAbort() = 0;
};

class ISearchCompletedCallbackArgs : public IAgentObject {};

class ISearchCompletedCallback {
public:
  virtual ~ISearchCompletedCallback() = default;
  virtual HRESULT Invoke(const std::shared_ptr<ISearchJob>& aSearchJob,
                         const std::shared_ptr<ISearchCompletedCallbackArgs>& aCallbackArgs) = 0;
};

// ---- History ----------------------------------------------------------------------------------

class IUpdateHistoryEntry2 : public IAgentObject {
public:
  virtual UpdateOperation Operation() = 0;
  virtual OperationResultCode ResultCode() = 0;
  virtual HRESULT HResult() = 0;
  virtual QDateTime Date() = 0;
  virtual std::shared_ptr<IUpdateIdentity> UpdateIdentity() = 0;
  virtual QString Title() = 0;
  virtual QString Description() = 0;
  virtual QString SupportUrl() = 0;
  virtual QString ClientApplicationID() = 0;
  virtual ::ServerSelection ServerSelection() = 0;
  virtual QString ServiceID() = 0;
  virtual std::shared_ptr<ICategoryCollection> Categories() = 0;
};

using IUpdateHistoryEntry = IUpdateHistoryEntry2;

class IUpdateHistoryEntryCollection : public IAgentObject {
public:
  virtual int Count() = 0;
  virtual std::shared_ptr<IUpdateHistoryEntry> Item(int aIndex) = 0;
};

class IUpdateSearcher3 : public IAgentObject {
public:
  virtual bool IncludePotentiallySupersededUpdates() = 0;
  virtual void SetIncludePotentiallySupersededUpdates(bool aValue) = 0;
  virtual QString ServiceID() = 0;
  virtual void SetServiceID(const QString& aValue) = 0;
  virtual ::ServerSelection ServerSelection() = 0;
  virtual void SetServerSelection(::ServerSelection aValue) = 0;
  virtual std::shared_ptr<ISearchJob> BeginSearch(const QString& aCriteria,
                                                  ISearchCompletedCallback* aOnCompleted,
                                                  const QVariant& aState) = 0;
  virtual std::shared_ptr<ISearchResult>
  EndSearch(const std::shared_ptr<ISearchJob>& aSearchJob) = 0;
  virtual int GetTotalHistoryCount() = 0;
  virtual std::shared_ptr<IUpdateHistoryEntryCollection> QueryHistory(int aStartIndex,
                                                                      int aCount) = 0;
};

// ---- Download ---------------------------------------------------------------------------------

class IUpdateDownloadResult : public IAgentObject {
public:
  virtual HRESULT HResult() = 0;
  virtual OperationResultCode ResultCode() = 0;
};

class IDownloadProgress : public IAgentObject {
public:
  virtual TDecimal CurrentUpdateBytesDownloaded() = 0;
  virtual TDecimal CurrentUpdateBytesToDownload() = 0;
  virtual int CurrentUpdateIndex() = 0;
  virtual int PercentComplete() = 0;
  virtual TDecimal TotalBytesDownloaded() = 0;
  virtual TDecimal TotalBytesToDownload() = 0;
  virtual std::shared_ptr<IUpdateDownloadResult> GetUpdateResult(int aUpdateIndex) = 0;
  virtual DownloadPhase CurrentUpdateDownloadPhase() = 0;
  virtual int CurrentUpdatePercentComplete() = 0;
};

class IDownloadResult : public IAgentObject {
public:
  virtual HRESULT HResult() = 0;
  virtual OperationResultCode ResultCode() = 0;
  virtual std::shared_ptr<IUpdateDownloadResult> GetUpdateResult(int aUpdateIndex) = 0;
};

class IDownloadJob : public ISearchJob {
public:
  virtual std::shared_ptr<IUpdateCollection> Updates() = 0;
  virtual std::shared_ptr<IDownloadProgress> GetProgress() = 0;
};

class IDownloadProgressChangedCallbackArgs : public IAgentObject {
public:
  virtual std::shared_ptr<IDownloadProgress> Progress() = 0;
};

class IDownloadCompletedCallbackArgs : public IAgentObject {};

class IDownloadProgressChangedCallback {
public:
  virtual ~IDownloadProgressChangedCallback() = default;
  virtual HRESULT
  Invoke(const std::shared_ptr<IDownloadJob>& aDownloadJob,
         const std::shared_ptr<IDownloadProgressChangedCallbackArgs>& aCallbackArgs) = 0;
};

class IDownloadCompletedCallback {
public:
  virtual ~IDownloadCompletedCallback() = default;
  virtual HRESULT Invoke(const std::shared_ptr<IDownloadJob>& aDownloadJob,
                         const std::shared_ptr<IDownloadCompletedCallbackArgs>& aCallbackArgs) = 0;
};

class IUpdateDownloader : public IAgentObject {
public:
  virtual std::shared_ptr<IUpdateCollection> Updates() = 0;
  virtual void SetUpdates(const std::shared_ptr<IUpdateCollection>& aValue) = 0;
  virtual std::shared_ptr<IDownloadJob>
  BeginDownload(IDownloadProgressChangedCallback* aOnProgressChanged,
                IDownloadCompletedCallback* aOnCompleted, const QVariant& aState) = 0;
  virtual std::shared_ptr<IDownloadResult>
  EndDownload(const std::shared_ptr<IDownloadJob>& aDownloadJob) = 0;
};

// ---- Installation -----------------------------------------------------------------------------

class IUpdateInstallationResult : public IAgentObject {
public:
  virtual HRESULT HResult() = 0;
  virtual bool RebootRequired() = 0;
  virtual OperationResultCode ResultCode() = 0;
};

class IInstallationProgress : public IAgentObject {
public:
  virtual int CurrentUpdateIndex() = 0;
  virtual int CurrentUpdatePercentComplete() = 0;
  virtual int PercentComplete() = 0;
  virtual std::shared_ptr<IUpdateInstallationResult> GetUpdateResult(int aUpdateIndex) = 0;
};

class IInstallationResult : public IAgentObject {
public:
  virtual HRESULT HResult() = 0;
  virtual bool RebootRequired() = 0;
  virtual OperationResultCode ResultCode() = 0;
  virtual std::shared_ptr<IUpdateInstallationResult> GetUpdateResult(int aUpdateIndex) = 0;
};

class IInstallationJob : public ISearchJob {
public:
  virtual std::shared_ptr<IUpdateCollection> Updates() = 0;
  virtual std::shared_ptr<IInstallationProgress> GetProgress() = 0;
};

class IInstallationProgressChangedCallbackArgs : public IAgentObject {
public:
  virtual std::shared_ptr<IInstallationProgress> Progress() = 0;
};

class IInstallationCompletedCallbackArgs : public IAgentObject {};

class IInstallationProgressChangedCallback {
public:
  virtual ~IInstallationProgressChangedCallback() = default;
  virtual HRESULT
  Invoke(const std::shared_ptr<IInstallationJob>& aInstallationJob,
         const std::shared_ptr<IInstallationProgressChangedCallbackArgs>& aCallbackArgs) = 0;
};

class IInstallationCompletedCallback {
public:
  virtual ~IInstallationCompletedCallback() = default;
  virtual HRESULT
  Invoke(const std::shared_ptr<IInstallationJob>& aInstallationJob,
         const std::shared_ptr<IInstallationCompletedCallbackArgs>& aCallbackArgs) = 0;
};

class IUpdateInstaller2 : public IAgentObject {
public:
  virtual std::shared_ptr<IUpdateCollection> Updates() = 0;
  virtual void SetUpdates(const std::shared_ptr<IUpdateCollection>& aValue) = 0;
  virtual bool RebootRequiredBeforeInstallation() = 0;
  virtual std::shared_ptr<IInstallationJob>
  BeginInstall(IInstallationProgressChangedCallback* aOnProgressChanged,
               IInstallationCompletedCallback* aOnCompleted, const QVariant& aState) = 0;
  virtual std::shared_ptr<IInstallationResult>
  EndInstall(const std::shared_ptr<IInstallationJob>& aJob) = 0;
  virtual std::shared_ptr<IInstallationJob>
  BeginUninstall(IInstallationProgressChangedCallback* aOnProgressChanged,
                 IInstallationCompletedCallback* aOnCompleted, const QVariant& aState) = 0;
  virtual std::shared_ptr<IInstallationResult>
  EndUninstall(const std::shared_ptr<IInstallationJob>& aJob) = 0;
};

// Windows 8 and later: commits the updates staged for the next restart.
class IUpdateInstaller4 : public IUpdateInstaller2 {
public:
  virtual void Commit(int aFlags) = 0;
};

// ---- Services, session and system -------------------------------------------------------------

class IUpdateService2 : public IAgentObject {
public:
  virtual QString Name() = 0;
  virtual QString ServiceID() = 0;
  virtual QString SetupPrefix() = 0;
  virtual bool IsDefaultAUService() = 0;
  virtual bool IsManaged() = 0;
  virtual bool IsScanPackageService() = 0;
};

using IUpdateService = IUpdateService2;

class IUpdateServiceCollection : public IAgentObject {
public:
  virtual int Count() = 0;
  virtual std::shared_ptr<IUpdateService> Item(int aIndex) = 0;
};

class IUpdateServiceRegistration : public IAgentObject {
public:
  virtual QString ServiceID() = 0;
};

class IUpdateServiceManager2 : public IAgentObject {
public:
  virtual std::shared_ptr<IUpdateServiceCollection> Services() = 0;
  virtual std::shared_ptr<IUpdateServiceRegistration>
  AddService2(const QString& aServiceID, int aFlags, const QString& aAuthorizationCabPath) = 0;
  virtual void RemoveService(const QString& aServiceID) = 0;
  virtual std::shared_ptr<IUpdateService> AddScanPackageService(const QString& aServiceName,
                                                                const QString& aScanFileLocation,
                                                                int aFlags) = 0;
};

class IUpdateSession3 : public IAgentObject {
public:
  virtual QString ClientApplicationID() = 0;
  virtual void SetClientApplicationID(const QString& aValue) = 0;
  virtual std::shared_ptr<IUpdateSearcher3> CreateUpdateSearcher() = 0;
  virtual std::shared_ptr<IUpdateDownloader> CreateUpdateDownloader() = 0;
  virtual std::shared_ptr<IUpdateInstaller2> CreateUpdateInstaller() = 0;
  virtual std::shared_ptr<IUpdateServiceManager2> CreateUpdateServiceManager() = 0;
  virtual std::shared_ptr<IUpdateHistoryEntryCollection>
  QueryHistory(const QString& aCriteria, int aStartIndex, int aCount) = 0;
};

class IAutomaticUpdates2 : public IAgentObject {
public:
  virtual bool ServiceEnabled() = 0;
  virtual void EnableService() = 0;
};

class ISystemInformation : public IAgentObject {
public:
  virtual bool RebootRequired() = 0;
};

class IWindowsUpdateAgentInfo : public IAgentObject {
public:
  // "ApiMajorVersion" and "ApiMinorVersion" give integers, "ProductVersionString" a text.
  virtual QVariant GetInfo(const QString& aVarInfoIdentifier) = 0;
};

// The agent's creatable classes, by their programmatic identifiers.
namespace AgentClass {
inline const QString UpdateSession = QStringLiteral("Microsoft.Update.Session");
inline const QString AutoUpdate = QStringLiteral("Microsoft.Update.AutoUpdate");
inline const QString SystemInfo = QStringLiteral("Microsoft.Update.SystemInfo");
inline const QString AgentInfo = QStringLiteral("Microsoft.Update.AgentInfo");
inline const QString UpdateColl = QStringLiteral("Microsoft.Update.UpdateColl");
} // namespace AgentClass
