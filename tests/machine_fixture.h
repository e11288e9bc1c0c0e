#pragma once

#include "platform/sim/simulated_platform.h"
#include "sim/machine.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>

// Work on a machine's folder while no program has the machine open.
using TFolderWork = std::function<void(const QString& aFolder)>;

// A simulated machine in a temporary folder, made from a profile of tests/data with some
// fields changed, and installed as the program's platform. aBeforeOpen, when given, works on the
// folder after the machine is made and before the program opens it.
class TMachineFixture {
public:
  explicit TMachineFixture(const QJsonObject& aChanges = {},
                           const QString& aProfileName = QStringLiteral("small.json"),
                           const TFolderWork& aBeforeOpen = {});

  sim::TMachine& Machine() { return FPlatform->Machine(); }
  TSimulatedPlatform& Platform() { return *FPlatform; }
  QString Folder() const;
  int RestartCount() const { return FRestartCount; }

  static QJsonObject ReadData(const QString& aName);
  // The change that makes the agent call aCall (as "Interface.Member") fail with aHResult.
  static QJsonObject Fault(const QString& aCall, const QString& aHResult);
  // aBase with aChanges laid over it; objects are merged field by field, anything else replaced.
  static QJsonObject Merge(QJsonObject aBase, const QJsonObject& aChanges);
  // Overwrites the first page of aTable and of each of its indexes in the datastore of a closed
  // machine with zeros, as a failing disk would: every use of the table then finds the datastore
  // malformed.
  static TFolderWork DamageTable(const QString& aTable);

private:
  QTemporaryDir FTemporary;
  TSimulatedPlatform* FPlatform = nullptr;
  int FRestartCount = 0;
};
