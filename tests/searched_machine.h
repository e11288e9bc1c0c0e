#pragma once

#include "engine/agent_facade.h"
#include "machine_fixture.h"

#include <QTest>

// A simulated machine searched through the facade, so that rows are made from the agent's own
// update and history objects.
class TSearchedMachine {
public:
  explicit TSearchedMachine(const QString& aProfileName, const QJsonObject& aChanges = {})
      : FMachine(aChanges, aProfileName) {
    QObject::connect(&FFacade, &TWindowsUpdate::SearchCompleted,
                     [this](const auto&, int) { FSearched = true; });
  }

  bool Search() {
    return FFacade.InitializeAPI(QStringLiteral("Corvalle")) == 0 && FFacade.SearchUpdates() == 0 &&
           QTest::qWaitFor([&] { return FSearched; });
  }

  TWindowsUpdate& Facade() { return FFacade; }

  // The updates of the last search with these ids, in this order.
  std::shared_ptr<IUpdateCollection> Collection(const QStringList& aIds) {
    auto lCollection =
        QueryInterface<IUpdateCollection>(FMachine.Platform().CreateObject(AgentClass::UpdateColl));
    for (const QString& lId : aIds)
      lCollection->Add(FFacade.GetUpdate(lId));
    return lCollection;
  }

  TMachineFixture& Machine() { return FMachine; }

private:
  TMachineFixture FMachine;
  TWindowsUpdate FFacade;
  bool FSearched = false;
};
