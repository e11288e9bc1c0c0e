#include "loopback_server.h"

#include <httplib.h>

#include <chrono>
#include <sys/socket.h>

namespace {

const char* const LoopbackHost = "127.0.0.1";
// A client that connects and sends nothing holds a worker until the read timeout gives up on
// it. With the library's few workers, a handful of such clients queued everyone else behind
// them for several timeouts; with this many, they hold up only themselves.
constexpr size_t Workers = 64;
constexpr std::chrono::seconds ReadTimeout(5);

// The library's default lets a second server share the port; a busy port must fail instead.
void ExclusivePort(socket_t aSocket) {
  const int lYes = 1;
  setsockopt(aSocket, SOL_SOCKET, SO_REUSEADDR, &lYes, sizeof lYes);
}

} // namespace

TLoopbackServer::TLoopbackServer() : FServer(std::make_unique<httplib::Server>()) {
  FServer->set_socket_options(ExclusivePort);
  FServer->new_task_queue = [] { return new httplib::ThreadPool(Workers); };
  FServer->set_read_timeout(ReadTimeout);
  FServer->set_keep_alive_timeout(ReadTimeout.count());
}

TLoopbackServer::~TLoopbackServer() {
  Stop();
}

int TLoopbackServer::Start(int aPort) {
  const int lPort = aPort == 0 ? FServer->bind_to_any_port(LoopbackHost)
                               : (FServer->bind_to_port(LoopbackHost, aPort) ? aPort : -1);
  if (lPort < 0)
    return -1;
  std::packaged_task<void()> lServe([this] { FServer->listen_after_bind(); });
  FServing = lServe.get_future();
  FThread = std::thread(std::move(lServe));
  return lPort;
}

void TLoopbackServer::Stop() {
  if (!FThread.joinable())
    return;
  // A stop before the server has begun to listen would be lost, so wait for it to begin.
  while (!FServer->is_running() &&
         FServing.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
  }
  FServer->stop();
  FThread.join();
}
