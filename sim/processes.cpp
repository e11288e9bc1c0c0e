#include "processes.h"

#include <cerrno>
#include <csignal>

namespace sim {

bool ProcessRuns(qint64 aProcessId) {
  return aProcessId > 0 && (::kill(pid_t(aProcessId), 0) == 0 || errno == EPERM);
}

} // namespace sim
