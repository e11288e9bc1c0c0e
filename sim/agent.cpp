/*
 * Simulated Windows Update agent objects that read and write facts under "agent" in a TAgentStore.
 * CreateObject builds one store over the machine for each call and calls the store's fault check
 * with the class name before choosing which object to make. Each object method calls Enter with
 * its own name before touching facts. An unrecognized class name throws REGDB_E_CLASSNOTREG.
 */
#include "agent.h"

#include "agent_session.h"
#include "agent_values.h"

namespace sim {

namespace {

class TSimAutomaticUpdates : public IAutomaticUpdates2, public TAgentObject {
public:
  explicit TSimAutomaticUpdates(std::shared_ptr<TAgentStore> aStore)
      : TAgentObject(aStore->Faults(), "IAutomaticUpdates"), FStore(std::move(aStore)) {}
  bool ServiceEnabled() override {
    Enter("ServiceEnabled");
    return FStore->FactFlag("agent", "serviceEnabled");
  }
  void EnableService() override {
    Enter("EnableService");
    FStore->CheckLocalCaller();
    FStore->CheckAdministrator();
    // The checks run in order: local caller, administrator, then whether the service may be
    // enabled. The first check that fails throws before the flag is set.
    if (!FStore->FactFlag("agent", "serviceCanBeEnabled"))
      throw EOleSysError(HRESULT_SERVICE_DISABLED);
    FStore->SetFactFlag("agent", "serviceEnabled", true);
  }

private:
  std::shared_ptr<TAgentStore> FStore;
};

class TSimSystemInformation : public ISystemInformation, public TAgentObject {
public:
  explicit TSimSystemInformation(std::shared_ptr<TAgentStore> aStore)
      : TAgentObject(aStore->Faults(), "ISystemInformation"), FStore(std::move(aStore)) {}
  bool RebootRequired() override {
    Enter("RebootRequired");
    return FStore->FactFlag("agent", "rebootRequired");
  }

private:
  std::shared_ptr<TAgentStore> FStore;
};

class TSimAgentInfo : public IWindowsUpdateAgentInfo, public TAgentObject {
public:
  explicit TSimAgentInfo(std::shared_ptr<TAgentStore> aStore)
      : TAgentObject(aStore->Faults(), "IWindowsUpdateAgentInfo"), FStore(std::move(aStore)) {}
  QVariant GetInfo(const QString& aName) override {
    Enter("GetInfo");
    const QJsonObject lAgent = FStore->Fact("agent").toObject();
    // Names match with exact case, and any other name throws E_INVALIDARG. Missing facts read as 0
    // or as an empty string.
    if (aName == QLatin1String("ApiMajorVersion"))
      return lAgent.value("apiMajorVersion").toInt();
    if (aName == QLatin1String("ApiMinorVersion"))
      return lAgent.value("apiMinorVersion").toInt();
    if (aName == QLatin1String("ProductVersionString"))
      return lAgent.value("productVersion").toString();
    throw EOleSysError(E_INVALIDARG);
  }

private:
  std::shared_ptr<TAgentStore> FStore;
};

} // namespace

std::shared_ptr<IAgentObject> TSimAgent::CreateObject(const std::shared_ptr<TMachine>& aMachine,
                                                      const QString& aClassName) {
  auto lStore = std::make_shared<TAgentStore>(aMachine);
  // The fault check runs before dispatch, so it applies even to class names that would otherwise
  // be unregistered.
  lStore->Faults()->Check(aClassName);
  if (aClassName == AgentClass::UpdateSession)
    return MakeSession(lStore);
  if (aClassName == AgentClass::AutoUpdate)
    return std::make_shared<TSimAutomaticUpdates>(lStore);
  if (aClassName == AgentClass::SystemInfo) {
    // SystemInfo requires a local caller at creation, while AutoUpdate checks this only inside
    // EnableService.
    lStore->CheckLocalCaller();
    return std::make_shared<TSimSystemInformation>(lStore);
  }
  if (aClassName == AgentClass::AgentInfo)
    return std::make_shared<TSimAgentInfo>(lStore);
  if (aClassName == AgentClass::UpdateColl)
    return std::make_shared<TSimUpdateCollection>(lStore->Faults());
  throw EOleSysError(REGDB_E_CLASSNOTREG);
}

} // namespace sim
