#include "agent_values.h"

namespace sim {

std::shared_ptr<ICategoryCollection> MakeCategories(const TFaults& aFaults,
                                                    const QJsonArray& aCategories) {
  QList<std::shared_ptr<ICategory>> lCategories;
  for (const QJsonValue& lCategory : aCategories)
    lCategories << std::make_shared<TSimCategory>(aFaults, lCategory.toObject());
  return std::make_shared<TSimCategoryCollection>(aFaults, lCategories);
}

int TSimUpdateCollection::Count() {
  Enter("Count");
  std::lock_guard lLock(FMutex);
  return int(FUpdates.size());
}

std::shared_ptr<IUpdate> TSimUpdateCollection::Item(int aIndex) {
  Enter("Item");
  std::lock_guard lLock(FMutex);
  if (aIndex < 0 || aIndex >= FUpdates.size())
    throw EOleSysError(WU_E_INVALIDINDEX);
  return FUpdates.at(aIndex);
}

void TSimUpdateCollection::CheckWritable() const {
  if (FAccess == caReadOnly)
    throw EOleSysError(WU_E_NOT_SUPPORTED);
}

int TSimUpdateCollection::Add(const std::shared_ptr<IUpdate>& aUpdate) {
  Enter("Add");
  CheckWritable();
  if (!aUpdate)
    throw EOleSysError(E_POINTER);
  std::lock_guard lLock(FMutex);
  FUpdates.append(aUpdate);
  return int(FUpdates.size()) - 1;
}

void TSimUpdateCollection::Clear() {
  Enter("Clear");
  CheckWritable();
  std::lock_guard lLock(FMutex);
  FUpdates.clear();
}

void TSimUpdateCollection::RemoveAt(int aIndex) {
  Enter("RemoveAt");
  CheckWritable();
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
