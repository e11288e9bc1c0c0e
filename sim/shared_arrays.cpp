#include "shared_arrays.h"

#include <QJsonDocument>

namespace sim {

QJsonArray TSharedArrays::Shared(const QJsonArray& aArray) {
  const QByteArray lKey = QJsonDocument(aArray).toJson(QJsonDocument::Compact);
  std::lock_guard lLock(FMutex);
  auto lShared = FArrays.constFind(lKey);
  if (lShared == FArrays.constEnd())
    lShared = FArrays.insert(lKey, aArray);
  return *lShared;
}

} // namespace sim
