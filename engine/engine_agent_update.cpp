// The agent's self-update: an agent too old to use is replaced by its standalone installer, which
// the Windows Update list offers alone. The install command downloads it when missing, checks its
// signature, and runs it on a worker task that waits for it; a restart it needs is asked for.

#include "update_engine.h"
#include "worker_task.h"

#include "download/download_addresses.h"
#include "engine/program_folders.h"
#include "engine/run_and_wait.h"
#include "lang/language_table.h"
#include "lang/text_format.h"
#include "lang/text_keys.h"
#include "platform/platform.h"
#include "texts/update_texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

const QString InstallerArguments = QStringLiteral("/quiet /norestart");

QString InstallerFileName() {
  return Platform().NativeArchitecture() == paAMD64
             ? QStringLiteral("windowsupdateagent-7.6-x64.exe")
             : QStringLiteral("windowsupdateagent-7.6-x86.exe");
}

} // namespace

// The installer is offered, and whether its file on disk is current is checked.
void TUpdateEngine::PrepareAgentUpdate() {
  FNeedsAgentUpdate = true;
  SetState(esIdle);
  FLog.Add(TLanguage::FormatLangValue(txt_WUA_UpdateRequired, 7, 6));
  const QString lFileName = InstallerFileName();
  const QString lUrl = TDownloadAddresses::AgentInstaller(lFileName);
  const QString lPath = QDir(QDir(FFilesFolder).filePath(folder_redist)).filePath(lFileName);
  const QString lId = QUuid::createUuid().toString(QUuid::WithBraces);
  OfferFile({.Id = lId,
             .TitleGroup = QStringLiteral("Windows Update"),
             .Title = QStringLiteral("Windows Update Agent 7.6.7600.320"),
             .Category = lFileName,
             .Url = lUrl,
             .FilePath = lPath,
             .Purpose = fpAgentInstaller});
  Show({.Id = {lId},
        .Status = usInitializing,
        .StatusText = TLanguage::GetLangValue(txt_UpdateStatus_Initializing)});
  FDownloader.Check(lId, fpAgentInstaller, lUrl, lPath);
}

// The installer is downloaded first when it isn't on disk yet; the download's end brings the
// command back here once it is.
void TUpdateEngine::InstallAgentInstaller(const TUpdateIds& aIds) {
  const TOfferedFile* lFile = aIds.empty() ? nullptr : OfferedFile(aIds.front().Value);
  if (!lFile || lFile->Purpose != fpAgentInstaller)
    return;
  if (!QFileInfo::exists(lFile->FilePath)) {
    SetState(esDownloading);
    FInstallAfterDownload = true;
    DownloadOfferedFile(aIds);
    return;
  }
  SetState(esInstalling, false);
  FLog.Add(TLanguage::GetLangValue(txt_InstallationProcess));
  if (CheckInstallerTrust(lFile->Id, lFile->FilePath))
    RunAgentInstaller(lFile->Id, lFile->FilePath);
}

// Answers whether the installer may run. One whose signature doesn't verify never does: the line
// says why, the file shows the failure and goes, so that the next install command downloads it
// again, and the engine is idle.
bool TUpdateEngine::CheckInstallerTrust(const QString& aId, const QString& aFilePath) {
  const quint32 lTrust = Platform().VerifyFileTrust(aFilePath);
  if (lTrust == 0)
    return true;
  FLog.Add(TLanguage::FormatLangValue(txt_Log_InstallerNotTrusted, QFileInfo(aFilePath).fileName(),
                                      GetExitCodeText(lTrust)));
  Show({.Id = {aId}, .Outcome = TUpdateOutcome{orcFailed, HRESULT(lTrust)}});
  QFile::remove(aFilePath);
  SetState(esIdle);
  return false;
}

// Runs the installer on a worker task; each step here waits for the one before.
void TUpdateEngine::RunAgentInstaller(const QString& aId, const QString& aFilePath) {
  StartTask([this, aId, aFilePath](TWorkerTask& aTask) {
    int lLine = -1;
    aTask.OnOwner([&] {
      Show({.Id = {aId}, .Status = usInitializing});
      lLine = FLog.Add(
          TLanguage::FormatLangValue(txt_InstallationProcessItem, QFileInfo(aFilePath).fileName()));
    });
    const quint32 lExitCode = RunAndWait(aFilePath, InstallerArguments);
    aTask.OnOwner([&] {
      FLog.Append(lLine, GetExitCodeText(lExitCode), lExitCode);
      ShowJobProgress(100, Format("%d%%", 100));
      Show({.Id = {aId}, .Status = usDownloading, .Outcome = TUpdateOutcome{orcSucceeded, 0}});
    });
    aTask.OnOwner([&] {
      EndProgramRun(txt_InstallationProcess, lExitCode == RestartNeeded, rqIdleAfterDecline, false);
    });
  });
}
