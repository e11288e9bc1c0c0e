#pragma once

#include <QString>
#include <stdexcept>

namespace sim {

// Everything that can go wrong with a machine folder, its profile or its datastore. The message
// names the file and, for a profile, the field.
class EMachineError : public std::runtime_error {
public:
  explicit EMachineError(const QString& aMessage)
      : std::runtime_error(aMessage.toStdString()), FMessage(aMessage) {}
  const QString& Message() const { return FMessage; }

private:
  QString FMessage;
};

} // namespace sim
