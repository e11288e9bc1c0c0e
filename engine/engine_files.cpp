// The files the program fetches itself, the offline catalogue and the agent installer: the
// downloader's reports of their checks and downloads, and the files offered in the Windows Update
// list in place of updates, keyed by the transfer's id.

#include "update_engine.h"

#include "lang/language_table.h"
#include "lang/text_format.h"
#include "lang/text_keys.h"
#include "texts/update_texts.h"

#include <QFileInfo>

namespace {

QString FailedText(const QString& aErrorText) {
  return Format(QStringLiteral("%s. %s"), GetOperationResultText(orcFailed, 0), aErrorText);
}

// A server that doesn't tell the size counts as 0.
qint64 KnownSize(const THttpResponse& aResponse) {
  return qMax<qint64>(0, aResponse.ContentLength());
}

// The server's date and size of the file when it answered, else those of the copy on disk.
void AddDateAndSize(TUpdateProgress& aShown, const QString& aFilePath,
                    const std::optional<THttpResponse>& aResponse) {
  if (aResponse) {
    aShown.Date = aResponse->LastModified();
    aShown.Size = KnownSize(*aResponse);
    return;
  }
  const QFileInfo lFile(aFilePath);
  if (!lFile.exists())
    return;
  aShown.Date = lFile.lastModified();
  aShown.Size = lFile.size();
}

} // namespace

void TUpdateEngine::OfferFile(const TOfferedFile& aFile) {
  FOfferedFiles.push_back(aFile);
  emit FileOffered(aFile);
}

// Only the first file asked for is fetched: the list offers one at a time. While a transfer still
// runs (the agent installer's check at start-up) nothing is fetched, as the downloader would drop
// the download without a report.
void TUpdateEngine::DownloadOfferedFile(const TUpdateIds& aIds) {
  const TOfferedFile* lFile = aIds.empty() ? nullptr : OfferedFile(aIds.front().Value);
  if (!lFile || FDownloader.IsBusy()) {
    SetState(esIdle);
    return;
  }
  FLog.Add(Lang(txt_DownloadProcess));
  Show({.Id = {lFile->Id}, .Percent = -1});
  FDownloader.Download(lFile->Id, lFile->Purpose, lFile->Url, lFile->FilePath);
}

void TUpdateEngine::FileCheckCompleted(const QString& aId, TFilePurpose aPurpose,
                                       const QString& aUrl, const QString& aFilePath,
                                       TCheckResult aResult,
                                       const std::optional<THttpResponse>& aResponse,
                                       const QString& aErrorText) {
  ShowFileCheck(aId, aPurpose, aFilePath, aResult, aResponse, aErrorText);
  if (aPurpose == fpOfflineCatalogue &&
      CatalogueChecked(aId, aUrl, aFilePath, aResult, aResponse, aErrorText))
    return;
  // The agent installer's check at start-up may end while its installation already runs.
  ReturnToIdle();
  emit CommandsChanged();
}

// A checked file tells what comes next for it; the agent installer also shows the file's date
// and size.
void TUpdateEngine::ShowFileCheck(const QString& aId, TFilePurpose aPurpose,
                                  const QString& aFilePath, TCheckResult aResult,
                                  const std::optional<THttpResponse>& aResponse,
                                  const QString& aErrorText) {
  TUpdateProgress lShown{.Id = {aId}, .Status = aResult <= crOutdated ? usPending : usDownloading};
  if (aPurpose == fpAgentInstaller) {
    AddDateAndSize(lShown, aFilePath, aResponse);
    switch (aResult) {
    case crCurrent:
      lShown.StatusText = Lang(txt_UpdateStatus_PendingForInstall);
      break;
    case crMissing:
    case crOutdated:
      lShown.StatusText = Lang(txt_UpdateStatus_PendingForDownload);
      break;
    case crCancelled:
      lShown.StatusText = GetOperationResultText(orcAborted, 0);
      break;
    case crFailed:
      // The installer on disk can still be installed.
      if (QFileInfo::exists(aFilePath)) {
        lShown.Status = usPending;
        lShown.StatusText = Lang(txt_UpdateStatus_PendingForInstall);
      } else {
        FLog.Add(FailedText(aErrorText));
        lShown.StatusText = GetOperationResultText(orcFailed, 0);
      }
      break;
    }
  }
  Show(lShown);
}

// A current catalogue, or an old one on disk when the server can't be asked, is searched at
// once; a missing or outdated one is offered for download, and the search's line says so rather
// than that it succeeded. Answers whether a search runs now.
bool TUpdateEngine::CatalogueChecked(const QString& aId, const QString& aUrl,
                                     const QString& aFilePath, TCheckResult aResult,
                                     const std::optional<THttpResponse>& aResponse,
                                     const QString& aErrorText) {
  const bool lUsable =
      aResult == crCurrent || (aResult == crFailed && QFileInfo::exists(aFilePath));
  FNeedsCatalogue = !lUsable;
  if (lUsable) {
    StartSearch(false);
    return true;
  }
  const int lLine = FLog.Add(Lang(txt_SearchProcess));
  switch (aResult) {
  case crMissing:
  case crOutdated:
    FLog.Append(lLine, Lang(txt_Log_CatalogueToDownload));
    OfferFile({.Id = aId,
               .TitleGroup = QStringLiteral("Windows Update"),
               .Title = QStringLiteral("Security-related updates offline database"),
               .Category = QFileInfo(aFilePath).fileName(),
               .Date = aResponse ? aResponse->LastModified() : QDateTime(),
               .Size = aResponse ? KnownSize(*aResponse) : 0,
               .Url = aUrl,
               .FilePath = aFilePath,
               .Purpose = fpOfflineCatalogue});
    break;
  case crCancelled:
    FLog.Append(lLine, GetOperationResultText(orcAborted, 0));
    break;
  default:
    FLog.Append(lLine, FailedText(aErrorText));
    break;
  }
  return false;
}

void TUpdateEngine::FileDownloadCompleted(const QString& aId, TFilePurpose aPurpose,
                                          TDownloadResult aResult, const QString& aErrorText) {
  const int lLine = FLog.Add(Lang(txt_DownloadProcess));
  const int lResultCode = aResult == drDone        ? orcSucceeded
                          : aResult == drCancelled ? orcAborted
                                                   : orcFailed;
  FLog.Append(lLine, aResult == drFailed ? FailedText(aErrorText)
                                         : GetOperationResultText(lResultCode, 0));
  Show({.Id = {aId}, .Status = usDownloading, .Outcome = TUpdateOutcome{lResultCode, 0}});
  if (aResult == drDone && aPurpose == fpOfflineCatalogue) {
    FNeedsCatalogue = false;
    StartSearch(true);
    return;
  }
  // An installer fetched by the install command is installed at once.
  if (aResult == drDone && aPurpose == fpAgentInstaller && FInstallAfterDownload) {
    InstallAgentInstaller({{aId}});
    return;
  }
  SetState(esIdle);
}

// A server that doesn't tell the size leaves the bars busy and shows the bytes read so far.
void TUpdateEngine::FileDownloadProgress(const QString& aId, qint64 aBytesRead,
                                         qint64 aContentLength) {
  const TRunProgress lProgress = GetTransferProgress(aBytesRead, aContentLength);
  const bool lBusy = lProgress.Percent < 0;
  emit ProgressChanged({lProgress.Percent, lBusy, lProgress.Text});
  Show({.Id = {aId},
        .Status = usDownloading,
        .Percent = lProgress.Percent,
        .Busy = lBusy,
        .StatusText = lProgress.Text});
}
