#pragma once

#include "platform/sim/simulated_platform.h"
#include "sim/machine.h"

#include <QJsonObject>
#include <QTemporaryDir>

// A simulated machine in a temporary folder, made from a profile of tests/data with some
// fields changed, and installed as the program's platform.
class TMachineFixture {
public:
  explicit TMachineFixture(const QJsonObject& aChanges = {},
                           const QString& aProfileName = QStringLiteral("small.json"));

  sim::TMachine& Machine() { return FPlatform->Machine(); }
  TSimulatedPlatform& Platform() { return *FPlatform; }
  QString Folder() const;
  int RestartCount() const { return FRestartCount; }

  static QJsonObject ReadData(const QString& aName);
  // The change that makes the agent call aCall (as "Interface.Member") fail with aHResult.
  static QJsonObject Fault(const QString& aCall, const QString& aHResult);
  // aBase with aChanges laid over it; objects are merged field by field, anything else replaced.
  static QJsonObject Merge(QJsonObject aBase, const QJsonObject& aChanges);

private:
  QTemporaryDir FTemporary;
  TSimulatedPlatform* FPlatform = nullptr;
  int FRestartCount = 0;
};
