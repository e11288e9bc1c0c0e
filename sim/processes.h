#pragma once

#include <QtGlobal>

namespace sim {

// Whether a process aProcessId runs now, whoever's it is.
bool ProcessRuns(qint64 aProcessId);

} // namespace sim
