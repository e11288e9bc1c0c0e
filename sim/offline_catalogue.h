#pragma once

#include "wua/ole_sys_error.h"

#include <QSet>
#include <QString>

namespace sim {

class TMachine;

// What reading an offline catalogue fails with, as the agent reports it, besides the system's
// HRESULT_FILE_NOT_FOUND and HRESULT_ACCESS_DENIED (system_errors.h).
constexpr HRESULT WU_E_OL_INVALID_SCANFILE = HRESULT(0x80247001);

// The offline update catalogue of the simulated world: the file an offline scan runs against,
// holding the updates of the machine's catalogue marked offlineCatalogue. The format is our own
// and documented in docs/offline-catalogue.md.
class TOfflineCatalogue {
public:
  // Writes the catalogue of aMachine to aFilePath, whole or not at all. Throws EMachineError
  // naming the file when it can't be written.
  static void Write(TMachine& aMachine, const QString& aFilePath);
  // The update ids (lower case) the catalogue in aFilePath holds. Throws EOleSysError with
  // HRESULT_FILE_NOT_FOUND when there is no such file, HRESULT_ACCESS_DENIED when it can't be
  // read, and WU_E_OL_INVALID_SCANFILE when it is not an offline catalogue.
  static QSet<QString> Read(const QString& aFilePath);
};

} // namespace sim
