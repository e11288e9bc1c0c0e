#include "message_table.h"

#include <QHash>

namespace sim {

namespace {

// Written for this machine from the codes' documented meanings.
const QHash<quint32, QString>& Messages() {
  static const QHash<quint32, QString> lMessages = {
      {0, "The operation completed successfully."},
      {2, "The file could not be found."},
      {5, "Access was refused."},
      {50, "The request is not supported."},
      {87, "One of the parameters is not valid."},
      {193, "The file is not a program this system can run."},
      {259, "No more data is available."},
      {1015, "The registry is damaged: a file that holds its data can't be read or recovered."},
      {1058, "The service can't be started because it is disabled or has no enabled devices."},
      {1223, "The user cancelled the operation."},
      {1300, "Some of the requested privileges are not held by the caller."},
      {1314, "The caller does not hold a privilege that the operation needs."},
      {1603, "The installation ended with a fatal error."},
      {1618, "Another installation is in progress. Let it finish before starting this one."},
      {3010, "The operation succeeded. Restart the system for the changes to take effect."},
      {0x00240007, "The update to be removed is not installed on this system."},
      {0x800B0004, "The subject is not trusted for the specified action."},
      {0x800B0100, "No signature was present in the subject."},
      {0x80096010, "The digital signature of the object did not verify."},
      {0x80240022, "The operation failed for every update it included."},
      {0x80240032, "The search criteria text is not valid."},
      {0x8024200D,
       "The update handler needs more of the update downloaded before it can install it."},
      {0x80242004, "The update handler does not support this action for the update."},
      {0x8024402C, "The name of the update server or of the proxy could not be resolved."},
      {0x80244022, "The update server is unavailable (HTTP status 503)."},
      {0x80247001, "The offline scan package is not valid."},
      {0x80248FFF, "The update datastore failed in a way no other datastore error describes."},
  };
  return lMessages;
}

constexpr quint32 Win32FacilityMask = 0xFFFF0000;
constexpr quint32 Win32Facility = 0x80070000;

} // namespace

QString TMessageTable::Text(quint32 aCode) {
  // An HRESULT made from a Win32 error code reads as that code, as FormatMessage does.
  const quint32 lCode = (aCode & Win32FacilityMask) == Win32Facility ? aCode & 0xFFFF : aCode;
  const auto lIt = Messages().constFind(lCode);
  return lIt == Messages().constEnd() ? QString() : *lIt + QStringLiteral("\r\n");
}

} // namespace sim
