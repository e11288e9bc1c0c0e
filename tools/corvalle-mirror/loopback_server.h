#pragma once

#include <future>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

// An HTTP server on 127.0.0.1 only, serving on a thread of its own. Its handlers are set on
// Server() before Start.
class TLoopbackServer {
public:
  TLoopbackServer();
  ~TLoopbackServer();

  httplib::Server& Server() { return *FServer; }
  // Serves on 127.0.0.1:aPort (0: any free port); the port, or -1 when it can't be had. A port
  // that another socket holds can't be had.
  int Start(int aPort);
  // Stops serving and waits for the handlers still running; does nothing when not serving.
  void Stop();

private:
  std::unique_ptr<httplib::Server> FServer;
  std::thread FThread;
  std::future<void> FServing;
};
