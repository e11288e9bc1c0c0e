#pragma once

#include "agent_store.h"
#include "wua/WUApiLib_TLB.h"

#include <QHash>
#include <QSet>
#include <mutex>

namespace sim {

constexpr HRESULT WU_E_UNKNOWN_SERVICE = HRESULT(0x80240042);
constexpr HRESULT WU_E_DS_UNKNOWNSERVICE = HRESULT(0x80248014);
const QString WindowsUpdateServiceId = QStringLiteral("9482f4b4-e343-43b6-b170-9a65bc822c77");
const QString MicrosoftUpdateServiceId = QStringLiteral("7971f918-a847-4430-9279-4a52d1efe18d");
const QString ManagedServerServiceId = QStringLiteral("3da21691-e39d-4da6-8a4b-b43877bcb1b7");
const QString NoServiceId = QStringLiteral("00000000-0000-0000-0000-000000000000");

// What the objects made by one update session share: the machine, the session's client
// application id and the scan package services added during the session.
class TSessionContext {
public:
  explicit TSessionContext(std::shared_ptr<TAgentStore> aStore) : FStore(std::move(aStore)) {}

  TAgentStore& Store() { return *FStore; }
  const std::shared_ptr<TAgentStore>& StorePointer() const { return FStore; }
  QString ClientApplicationId();
  void SetClientApplicationId(const QString& aId);

  // A scan package service: its description and the update ids its catalogue holds.
  void AddScanService(const QJsonObject& aService, const QSet<QString>& aUpdateIds);
  QList<QJsonObject> ScanServices();
  std::optional<QSet<QString>> ScanServiceUpdates(const QString& aServiceId);

private:
  std::shared_ptr<TAgentStore> FStore;
  std::mutex FMutex;
  QString FClientApplicationId;
  QList<QJsonObject> FScanServices;
  QHash<QString, QSet<QString>> FScanUpdates;
};

std::shared_ptr<IUpdateSession3> MakeSession(std::shared_ptr<TAgentStore> aStore);
std::shared_ptr<IUpdateService2> MakeService(const TFaults& aFaults, const QJsonObject& aService);
std::shared_ptr<IUpdateHistoryEntryCollection> MakeHistory(const TFaults& aFaults,
                                                           const QList<QJsonObject>& aEntries);

} // namespace sim
