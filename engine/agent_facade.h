#pragma once

#include "wua/WUApiLib_TLB.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

enum TUpdateCollectionType { uctWindowsUpdate, uctInstalled, uctHidden };
enum TInstallationOperation { ioInstallation, ioUninstallation };

// The facade over the Windows Update Agent: one session with its searcher, downloader, installer
// and service manager, and the asynchronous jobs. Each object has its own session; its end cleans
// up its held jobs and releases every agent object. Operations that return an int return the
// facade result code: 0 success, 1 not initialised (or a failure without an HRESULT), else the
// failing call's HRESULT.
//
// The agent calls back on its own threads; the facade brings each whole step (result slot and
// signal together) to the application's thread, on which the facade lives, in the order the agent
// sent them. A step that arrives after the facade is gone is dropped.
class TWindowsUpdate : public QObject {
  Q_OBJECT

public:
  explicit TWindowsUpdate(QObject* aParent = nullptr);
  ~TWindowsUpdate() override;

  static const QString MicrosoftUpdateServiceID;
  static const QString ManagedServerServiceID;
  static const QString SearchCriteria;

  // Search settings, for the next search.
  bool IncludeSuperseded = false;
  bool IsOffline = false;
  QString OfflineCataloguePath;
  QString SelectedServiceID;

  // Session and service state.
  static quint32 GetVersionWUA();
  int InitializeAPI(const QString& aClientApplicationID);
  int GetVersionAPI(QString& aVersion);
  int GetWindowsUpdateServiceEnabled(bool& aEnabled);
  bool IsWindowsUpdateServiceEnabled();
  int EnableWindowsUpdateService();
  std::shared_ptr<IUpdateServiceCollection> GetServices();
  std::shared_ptr<IUpdateService2> FindService(const QString& aServiceID);
  std::shared_ptr<IUpdateService2> GetDefaultService();
  bool IsMicrosoftUpdateEnabled();
  // Registers or removes the Microsoft Update service; answers the result code.
  int SetMicrosoftUpdateEnabled(bool aEnabled);
  bool IsRebootRequired();
  int Commit();

  // Search and collections.
  int SearchUpdates();
  std::shared_ptr<ISearchResult> GetSearchResult();
  std::shared_ptr<IUpdateCollection>
  GetUpdateCollection(TUpdateCollectionType aUpdateCollectionType);
  // The list a search puts the update in: hidden, else installed, else to install. The agent's
  // read may throw.
  static TUpdateCollectionType GetUpdateCollectionType(const std::shared_ptr<IUpdate>& aUpdate);
  std::shared_ptr<IUpdate5> GetUpdate(const QString& aID);
  // None when the agent fails to give it; aFailure, when given, receives the failure's code.
  std::shared_ptr<IUpdateHistoryEntryCollection> GetHistory(int* aFailure = nullptr);
  // The count as the agent can give it; aFailure, when given, receives the code of a failure
  // the count stood in for.
  int GetHistoryCount(int* aFailure = nullptr);
  // An empty collection of the agent's; throws when the agent can't make one.
  std::shared_ptr<IUpdateCollection> CreateUpdateCollection();

  // Download and installation jobs.
  int DownloadUpdates(const std::shared_ptr<IUpdateCollection>& aUpdateCollection);
  int InstallationUpdates(const std::shared_ptr<IUpdateCollection>& aUpdateCollection,
                          TInstallationOperation aInstallationOperation);
  int UninstallationUpdates(const std::shared_ptr<IUpdateCollection>& aUpdateCollection);
  int Abort();
  // A search, download or installation has started and its end is not reported yet.
  bool IsJobRunning() const;
  std::shared_ptr<IDownloadResult> GetDownloadResult();
  std::shared_ptr<IInstallationResult> GetInstallationResult();

signals:
  void SearchCompleted(const std::shared_ptr<ISearchJob>& aJob, int aCode);
  void DownloadProgressChanged(const std::shared_ptr<IDownloadJob>& aJob);
  void DownloadCompleted(const std::shared_ptr<IDownloadJob>& aJob, int aCode);
  void InstallationProgressChanged(const std::shared_ptr<IInstallationJob>& aJob,
                                   TInstallationOperation aOperation);
  void InstallationCompleted(const std::shared_ptr<IInstallationJob>& aJob, int aCode,
                             TInstallationOperation aOperation);
  // A callback's job failed to give its state; told just before that callback's own signal.
  void CallbackFailed(int aCode);

private:
  struct TState;
  void ChooseServiceAndServer();
  std::shared_ptr<IUpdateService2>
  FirstService(const std::function<bool(IUpdateService2&)>& aMatch);
  void SearchCompletedStep(const std::shared_ptr<ISearchJob>& aJob);
  void DownloadProgressStep(const std::shared_ptr<IDownloadJob>& aJob);
  void DownloadCompletedStep(const std::shared_ptr<IDownloadJob>& aJob);
  void InstallationProgressStep(const std::shared_ptr<IInstallationJob>& aJob);
  void InstallationCompletedStep(const std::shared_ptr<IInstallationJob>& aJob);
  void DestroyCallbacks();
  // Cleans up the held jobs and releases every agent object.
  void Release();

  std::unique_ptr<TState> F;
};
