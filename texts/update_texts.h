#pragma once

// The texts that fill the rows of the update and history lists, the log and the status line.
//
// Every text routine takes an agent object that may be absent and gives the empty text for it
// (or for an absent collection inside it). A failing read of the agent passes its EOleSysError
// to the caller. Fixed English words (attributes, types, actions, driver labels) are not
// translated; size units and result texts come from the language table.

#include "wua/WUApiLib_TLB.h"

#include <QStringList>

#include <memory>

// ---- Update description texts ----------------------------------------------------------------

QString GetUpdateTitle(const std::shared_ptr<IUpdate>& aUpdate);
QString GetUpdateDescription(const std::shared_ptr<IUpdate>& aUpdate);
QString GetUpdateReleaseNotes(const std::shared_ptr<IUpdate>& aUpdate);
// The update's identifier: the key of its row and of TWindowsUpdate::GetUpdate.
QString GetUpdateId(const std::shared_ptr<IUpdate>& aUpdate);
QString GetUpdateRevision(const std::shared_ptr<IUpdate>& aUpdate);
QString GetUpdateSeverity(const std::shared_ptr<IUpdate>& aUpdate);
// One address per line.
QString GetUpdateInfoUrls(const std::shared_ptr<IUpdate>& aUpdate);
QString GetUpdateSupportUrl(const std::shared_ptr<IUpdate>& aUpdate);
// "Software", "Driver" or empty.
QString GetUpdateType(const std::shared_ptr<IUpdate>& aUpdate);
// For a driver update, six lines per driver entry (class, hardware id, manufacturer, model,
// provider, date); empty for any other update.
QString GetDriverInformation(const std::shared_ptr<IUpdate>& aUpdate);
// "Installation", "Uninstallation", "Detection", "Optional Installation" or empty.
QString GetDeploymentAction(const std::shared_ptr<IUpdate>& aUpdate);
// aFull: every category name, one per line. Otherwise the names after the first (which titles
// the row's group) on one line.
QString GetUpdateCategories(const std::shared_ptr<IUpdate>& aUpdate, bool aFull);
// aFirstOnly: the first KB number alone, without "KB". Otherwise every one as "KB<n>" on one
// line.
QString GetUpdateKBArticles(const std::shared_ptr<IUpdate>& aUpdate, bool aFirstOnly);
QString GetUpdateHandlerId(const std::shared_ptr<IUpdate>& aUpdate);
// One per line.
QString GetSecurityBulletins(const std::shared_ptr<IUpdate>& aUpdate);
// One per line.
QString GetCveIds(const std::shared_ptr<IUpdate>& aUpdate);
// Its KB numbers without "KB", and its category names, in the agent's order.
QStringList GetKBArticleList(const std::shared_ptr<IUpdate>& aUpdate);
QStringList GetCategoryNames(const std::shared_ptr<IUpdate>& aUpdate);
// The last deployment change as the user's short date.
QString GetPublishedDate(const std::shared_ptr<IUpdate>& aUpdate);
// The titles of the bundled updates, one per line.
QString GetBundledTitles(const std::shared_ptr<IUpdate>& aUpdate);
// The words of its true flags on one line, e.g. "Present | Downloaded | Installed".
QString GetUpdateAttributes(const std::shared_ptr<IUpdate>& aUpdate);
// The sum of the bundled updates that carry download contents, or else the update's own
// maximum download size.
QString GetDownloadSize(const std::shared_ptr<IUpdate>& aUpdate);
// The id and name of the first category: the group the update's row belongs to.
QString GetGroupId(const std::shared_ptr<IUpdate>& aUpdate);
QString GetGroupTitle(const std::shared_ptr<IUpdate>& aUpdate);
// Replaces aList with the download addresses of the bundled updates and then the update's own;
// tells whether there is at least one. An absent update leaves aList alone.
bool GetDownloadUrls(const std::shared_ptr<IUpdate>& aUpdate, QStringList& aList);

// ---- History entry texts ---------------------------------------------------------------------

QString GetHistoryTitle(const std::shared_ptr<IUpdateHistoryEntry>& aEntry);
// Every category name on one line.
QString GetHistoryCategories(const std::shared_ptr<IUpdateHistoryEntry>& aEntry);
QString GetHistoryDate(const std::shared_ptr<IUpdateHistoryEntry>& aEntry);
QString GetHistorySupportUrl(const std::shared_ptr<IUpdateHistoryEntry>& aEntry);
// The program that ran the operation.
QString GetHistoryClientId(const std::shared_ptr<IUpdateHistoryEntry>& aEntry);

// ---- Sizes and lists -------------------------------------------------------------------------

// A byte count in powers of 1024 with the language's unit: "1023 b", "1.50 Kb", "5.00 Gb", with
// the decimal separator of the user's locale.
QString FormatSize(qint64 aBytes);
// How far a download is: "2% (5.03 Mb / 251.34 Mb)".
QString FormatProgress(int aPercent, qint64 aDone, qint64 aTotal);
// The agent's byte count: the low 64 bits of its decimal.
qint64 DecimalBytes(const TDecimal& aDecimal);
// aText and aElement joined by " | "; while aText is empty, aElement alone.
QString AppendListText(const QString& aText, const QString& aElement);

// ---- Status and result texts -----------------------------------------------------------------

// What the update waits for: a restart, a download, an installation; empty when installed.
QString GetPendingStatusText(const std::shared_ptr<IUpdate>& aUpdate);
// The text of a facade result code: 0 succeeded, 1 failed, else the HRESULT.
QString GetResultText(int aCode);
// The exit code of a child process with the system's message for it.
QString GetExitCodeText(quint32 aCode);
// The text of an agent's OperationResultCode, followed by the HRESULT when there is one.
QString GetOperationResultText(int aResultCode, HRESULT aHResult);
// The same for one update's log line, followed by the system's message for the HRESULT when it
// has one, so that a failure reads without looking the code up.
QString GetUpdateResultText(int aResultCode, HRESULT aHResult);
// "<percent>% (<done> / <total>)" of the whole job or of its current update.
QString GetDownloadProgressText(const std::shared_ptr<IDownloadProgress>& aProgress,
                                bool aWholeJob);
// "<percent>%" of the whole job or of its current update.
QString GetInstallProgressText(const std::shared_ptr<IInstallationProgress>& aProgress,
                               bool aWholeJob);

// The status line of a run that removes aCount updates one at a time, while update aCurrent
// (from 0) is under way and aDone of them have ended: the share done, rounded half to even, and
// from two updates on which one of how many.
struct TRunProgress {
  int Percent = 0;
  QString Text;
};
TRunProgress GetRemovalProgress(int aDone, int aCurrent, int aCount);
// A file transfer that has read aBytesRead of aContentLength: the share rounded half to even
// with both sizes; without a known length (0 or less) a percentage of -1 and the bytes read.
TRunProgress GetTransferProgress(qint64 aBytesRead, qint64 aContentLength);
