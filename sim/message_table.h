#pragma once

#include <QString>

namespace sim {

// The simulated system's message table: the text Windows gives for an error code or HRESULT,
// ending in ".\r\n" as the system's texts do; empty for a code it doesn't know.
class TMessageTable {
public:
  static QString Text(quint32 aCode);
};

} // namespace sim
