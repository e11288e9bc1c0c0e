// The names of the codes from Microsoft's public list of Windows Update error codes.

#include "cli/failure_symbols.h"

#include "platform/platform.h"
#include "texts/update_texts.h"

#include <map>

namespace {

// Built on the first call and kept for the process. A lookup is by exact code, so the HRESULT form
// and the bare system code (0x800704C7 and 1223) are separate keys that share a name.
const std::map<quint32, const char*>& Symbols() {
  static const std::map<quint32, const char*> sSymbols{
      {0x80070005, "E_ACCESSDENIED"},
      {0x80004004, "E_ABORT"},
      {0x80004005, "E_FAIL"},
      {0x80070002, "ERROR_FILE_NOT_FOUND"},
      {0x800704C7, "ERROR_CANCELLED"},
      {0x80070643, "ERROR_INSTALL_FAILURE"},
      {0x80070652, "ERROR_INSTALL_ALREADY_RUNNING"},
      {0x80240001, "WU_E_NO_SERVICE"},
      {0x80240004, "WU_E_NOT_INITIALIZED"},
      {0x80240006, "WU_E_TOOMANYRANGES"},
      {0x80240007, "WU_E_INVALIDINDEX"},
      {0x80240008, "WU_E_ITEMNOTFOUND"},
      {0x80240009, "WU_E_OPERATIONINPROGRESS"},
      {0x8024000B, "WU_E_CALL_CANCELLED"},
      {0x8024000C, "WU_E_NOOP"},
      {0x8024000E, "WU_E_XML_INVALID"},
      {0x80240011, "WU_E_INVALID_OPERATION"},
      {0x80240016, "WU_E_INSTALL_NOT_ALLOWED"},
      {0x80240017, "WU_E_NOT_APPLICABLE"},
      {0x80240020, "WU_E_NO_INTERACTIVE_USER"},
      {0x80240022, "WU_E_ALL_UPDATES_FAILED"},
      {0x80240024, "WU_E_NO_UPDATE"},
      {0x80240025, "WU_E_USER_ACCESS_DISABLED"},
      {0x80240032, "WU_E_INVALID_CRITERIA"},
      {0x8024003A, "WU_E_UNINSTALL_NOT_ALLOWED"},
      {0x80240044, "WU_E_PER_MACHINE_UPDATE_ACCESS_DENIED"},
      {0x8024001E, "WU_E_SERVICE_STOP"},
      {0x8024002B, "WU_E_LEGACYSERVER"},
      {0x80242004, "WU_E_UH_NOTREADYTOCOMMIT"},
      {0x8024200B, "WU_E_UH_INSTALLERFAILURE"},
      {0x8024200D, "WU_E_UH_NEEDANOTHERDOWNLOAD"},
      {0x80246007, "WU_E_DM_NOTDOWNLOADED"},
      {0x80246008, "WU_E_DM_FAILTOCONNECTTOBITS"},
      {0x80244022, "WU_E_PT_HTTP_STATUS_SERVICE_UNAVAIL"},
      {0x8024402C, "WU_E_PT_WINHTTP_NAME_NOT_RESOLVED"},
      {0x80248007, "WU_E_DS_NODATA"},
      {0x8024D007, "WU_E_SETUP_REGISTRATION_FAILED"},
      {0x80240438, "WU_E_PT_ENDPOINT_UNREACHABLE"},
      {0x00240006, "WU_S_ALREADY_INSTALLED"},
      {0x00240007, "WU_S_ALREADY_UNINSTALLED"},
      {0x00240005, "WU_S_REBOOT_REQUIRED"},
      {3010, "ERROR_SUCCESS_REBOOT_REQUIRED"},
      {1223, "ERROR_CANCELLED"},
      {1618, "ERROR_INSTALL_ALREADY_RUNNING"},
  };
  return sSymbols;
}

} // namespace

QString FailureSymbol(quint32 aCode) {
  const auto lFound = Symbols().find(aCode);
  // An unknown code gives an empty string. The names are plain ASCII, so Latin-1 reads them as
  // written.
  return lFound == Symbols().end() ? QString() : QString::fromLatin1(lFound->second);
}

bool IsSuccessCode(quint32 aCode) {
  constexpr quint32 RestartNeeded = 3010;
  // Success is 0, 3010, or any code from 0x10000 up with the top bit clear. So 0x00240006 passes,
  // while 1618 (below 0x10000) and 0x80240022 (top bit set) fail.
  return aCode == 0 || aCode == RestartNeeded || (aCode >= 0x10000 && !(aCode & 0x80000000));
}

bool IsAccessDenied(quint32 aCode) {
  // Matches the HRESULTs the table names E_ACCESSDENIED, WU_E_USER_ACCESS_DISABLED and
  // WU_E_PER_MACHINE_UPDATE_ACCESS_DENIED, and also the bare code 5, which has no name in the
  // table.
  return aCode == 0x80070005 || aCode == 0x80240025 || aCode == 0x80240044 || aCode == 5;
}

bool IsInstallationRunning(quint32 aCode) {
  // Both forms of ERROR_INSTALL_ALREADY_RUNNING (0x80070652 and 1618) count, as do
  // WU_E_OPERATIONINPROGRESS and WU_E_INSTALL_NOT_ALLOWED.
  return aCode == 0x80070652 || aCode == 1618 || aCode == 0x80240009 || aCode == 0x80240016;
}

TFailure FailureOf(quint32 aCode) {
  // The platform's message is trimmed so that a trailing line break doesn't count as text. Only an
  // empty result falls back to the program's own text for the code, and the symbol is looked up
  // either way, empty when the code is unknown.
  QString lMessage = Platform().SystemMessage(aCode).trimmed();
  if (lMessage.isEmpty())
    lMessage = GetResultText(int(aCode));
  return {aCode, FailureSymbol(aCode), lMessage};
}
