#include "agent_values.h"

namespace sim {

std::shared_ptr<ICategoryCollection> MakeCategories(const QJsonArray& aCategories) {
  QList<std::shared_ptr<ICategory>> lCategories;
  for (const QJsonValue& lCategory : aCategories)
    lCategories << std::make_shared<TSimCategory>(lCategory.toObject());
  return std::make_shared<TSimCategoryCollection>(lCategories);
}

int TSimUpdateCollection::Count() {
  std::lock_guard lLock(FMutex);
  return int(FUpdates.size());
}

std::shared_ptr<IUpdate> TSimUpdateCollection::Item(int aIndex) {
  std::lock_guard lLock(FMutex);
  if (aIndex < 0 || aIndex >= FUpdates.size())
    throw EOleSysError(WU_E_INVALIDINDEX);
  return FUpdates.at(aIndex);
}

int TSimUpdateCollection::Add(const std::shared_ptr<IUpdate>& aUpdate) {
  if (!aUpdate)
    throw EOleSysError(E_INVALIDARG);
  std::lock_guard lLock(FMutex);
  FUpdates.append(aUpdate);
  return int(FUpdates.size()) - 1;
}

void TSimUpdateCollection::Clear() {
  std::lock_guard lLock(FMutex);
  FUpdates.clear();
}

void TSimUpdateCollection::RemoveAt(int aIndex) {
  std::lock_guard lLock(FMutex);
  if (aIndex < 0 || aIndex >= FUpdates.size())
    throw EOleSysError(WU_E_INVALIDINDEX);
  FUpdates.removeAt(aIndex);
}

QList<std::shared_ptr<IUpdate>> TSimUpdateCollection::Snapshot() {
  std::lock_guard lLock(FMutex);
  return FUpdates;
}

} // namespace sim
