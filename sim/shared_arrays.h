#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <mutex>

namespace sim {

// Arrays that many updates of a catalogue repeat (their categories): each distinct one is kept
// once and shared by all that hold it. Updates are read from several threads.
class TSharedArrays {
public:
  QJsonArray Shared(const QJsonArray& aArray);

private:
  std::mutex FMutex;
  QHash<QByteArray, QJsonArray> FArrays;
};

} // namespace sim
