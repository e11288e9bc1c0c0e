#pragma once

#include "json_schema.h"

#include <QJsonObject>
#include <QString>

namespace sim {

// The machine profile: the JSON description of a simulated Windows machine (documented in
// docs/machine-profile.md). Loading checks every field and fills in the defaults.
class TMachineProfile {
public:
  static constexpr int CurrentFormatVersion = 1;

  // The rule every profile follows.
  static const TObjectRule& Rule();

  // Checks and completes aProfile; aSource names the file in error messages.
  static QJsonObject Normalize(const QJsonObject& aProfile, const QString& aSource);

  // Reads, checks and completes the profile in aFilePath. Throws EMachineError naming the file
  // and the field.
  static QJsonObject Load(const QString& aFilePath);

  // The built-in demo machine: Windows 10 22H2 x64 with a full catalogue and history.
  static QJsonObject Demo();
};

} // namespace sim
