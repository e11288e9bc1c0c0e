// The status and result texts of update rows, log lines and the status line.

#include "update_texts.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "platform/platform.h"

#include <cmath>

namespace {

// The system's messages end in a line break and often a full stop, which would stand oddly
// before whatever the caller appends.
QString TrimMessage(QString aMessage) {
  // Anything below code 33 counts as trailing junk here: spaces, CR, LF and other control
  // characters, along with full stops, in any mix. So "Not found.\r\n" becomes "Not found", and a
  // message made only of these characters becomes empty.
  while (!aMessage.isEmpty() && (aMessage.back().unicode() < 33 || aMessage.back() == u'.'))
    aMessage.chop(1);
  return aMessage;
}

// A share in whole percent, halves rounded to even.
int RoundedPercent(double aPart, double aWhole) {
  // std::nearbyint rounds halves to even under the default rounding mode: 1 of 8 is 12.5 and gives
  // 12, while 3 of 8 is 37.5 and gives 38. The callers keep aWhole above zero before calling.
  return int(std::nearbyint(aPart * 100.0 / aWhole));
}

// The agent's decimal byte counts go through DecimalBytes, so only their low 64-bit part reaches
// the text.
QString DownloadProgressText(int aPercent, const TDecimal& aDone, const TDecimal& aTotal) {
  return FormatProgress(aPercent, DecimalBytes(aDone), DecimalBytes(aTotal));
}

} // namespace

// Reboot is tested before installed, so an installed update that still waits for a restart shows
// as pending for reboot. Only an installed update without that need gets an empty text.
QString GetPendingStatusText(const std::shared_ptr<IUpdate>& aUpdate) {
  if (!aUpdate)
    return QString();
  if (aUpdate->RebootRequired())
    return TLanguage::GetLangValue(txt_UpdateStatus_PendingForReboot);
  if (aUpdate->IsInstalled())
    return QString();
  return TLanguage::GetLangValue(aUpdate->IsDownloaded() ? txt_UpdateStatus_PendingForInstall
                                                         : txt_UpdateStatus_PendingForDownload);
}

// Only 0 and 1 get fixed texts. Any other negative code reads as a failure with its number, and
// any code above 1 as a success with its number; for example, -5 gives the failed-with-code text
// formatted with -5.
QString GetResultText(int aCode) {
  if (aCode == 0)
    return TLanguage::GetLangValue(txt_OperationResult_Succeeded);
  if (aCode == 1)
    return TLanguage::GetLangValue(txt_OperationResult_Failed);
  return TLanguage::FormatLangValue(aCode < 0 ? txt_OperationResult_FailedErrorCode
                                              : txt_OperationResult_SucceededErrorCode,
                                    aCode);
}

// Codes are written as eight zero-padded hex digits: 5 with no system message gives "0x00000005".
// Zero with no message falls back to the plain succeeded text instead.
QString GetExitCodeText(quint32 aCode) {
  const QString lMessage = TrimMessage(Platform().SystemMessage(aCode));
  if (aCode == 0)
    return lMessage.isEmpty() ? TLanguage::GetLangValue(txt_OperationResult_Succeeded) : lMessage;
  return lMessage.isEmpty() ? Format("0x%.8x", aCode) : Format("0x%.8x %s", aCode, lMessage);
}

QString GetOperationResultText(int aResultCode, HRESULT aHResult) {
  // Indexed by OperationResultCode.
  const QString* const lKeys[] = {
      &txt_OperationResult_NotStarted, &txt_OperationResult_InProgress,
      &txt_OperationResult_Succeeded,  &txt_OperationResult_SucceededWithErrors,
      &txt_OperationResult_Failed,     &txt_OperationResult_Aborted};
  // The table covers codes 0 to 5, and anything outside that range gets an empty text. A nonzero
  // HRESULT is then appended in hex.
  const QString lText = aResultCode >= 0 && aResultCode < int(std::size(lKeys))
                            ? TLanguage::GetLangValue(*lKeys[aResultCode])
                            : QString();
  return aHResult == 0 ? lText : Format("%s (0x%.8x)", lText, aHResult);
}

// The hex code comes from GetOperationResultText, and the trimmed system message follows after a
// full stop, giving "<result> (0x<hresult>). <message>".
QString GetUpdateResultText(int aResultCode, HRESULT aHResult) {
  const QString lText = GetOperationResultText(aResultCode, aHResult);
  const QString lMessage =
      aHResult == 0 ? QString() : TrimMessage(Platform().SystemMessage(aHResult));
  return lMessage.isEmpty() ? lText : Format("%s. %s", lText, lMessage);
}

QString GetDownloadProgressText(const std::shared_ptr<IDownloadProgress>& aProgress,
                                bool aWholeJob) {
  if (!aProgress)
    return QString();
  // aWholeJob picks the totals for the whole job; otherwise the figures are those of the update
  // now being downloaded.
  if (aWholeJob)
    return DownloadProgressText(aProgress->PercentComplete(), aProgress->TotalBytesDownloaded(),
                                aProgress->TotalBytesToDownload());
  return DownloadProgressText(aProgress->CurrentUpdatePercentComplete(),
                              aProgress->CurrentUpdateBytesDownloaded(),
                              aProgress->CurrentUpdateBytesToDownload());
}

QString GetInstallProgressText(const std::shared_ptr<IInstallationProgress>& aProgress,
                               bool aWholeJob) {
  if (!aProgress)
    return QString();
  return Format("%d%%", aWholeJob ? aProgress->PercentComplete()
                                  : aProgress->CurrentUpdatePercentComplete());
}

TRunProgress GetRemovalProgress(int aDone, int aCurrent, int aCount) {
  // qMax keeps the divisor at least 1 when there are no items. With two or more items the position
  // is shown 1-based: aDone 1, aCurrent 1 and aCount 4 give "25% (2 / 4)".
  const int lPercent = RoundedPercent(aDone, qMax(1, aCount));
  return {lPercent, aCount < 2 ? Format("%d%%", lPercent)
                               : Format("%d%% (%d / %d)", lPercent, aCurrent + 1, aCount)};
}

TRunProgress GetTransferProgress(qint64 aBytesRead, qint64 aContentLength) {
  // A length of zero or below means the total is unknown, so the percent is -1 and only the bytes
  // read are shown.
  if (aContentLength <= 0)
    return {-1, FormatSize(aBytesRead)};
  const int lPercent = RoundedPercent(double(aBytesRead), double(aContentLength));
  return {lPercent, FormatProgress(lPercent, aBytesRead, aContentLength)};
}
