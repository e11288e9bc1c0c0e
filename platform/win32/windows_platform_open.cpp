#include "windows_platform.h"

#include "wua/com/com_agent.h"

namespace {

// The agent of this machine, with COM for the thread that opened the platform. Qt has already
// made the window's thread a single-threaded apartment; joining it keeps the agent's objects
// on that thread, whose event loop pumps the messages COM needs there.
class TMachineAgent : public wuacom::TComAgent {
public:
  TMachineAgent() : FApartment(wuacom::TComApartment::amSingleThreaded) {}

private:
  wuacom::TComApartment FApartment;
};

} // namespace

std::unique_ptr<TPlatform> TWindowsPlatform::Open() {
  try {
    return std::make_unique<TWindowsPlatform>(win32::MakeWindowsSystem(),
                                              win32::MakeWindowsTasks(L"\\Corvalle"),
                                              std::make_shared<TMachineAgent>());
  } catch (const wuacore::EComError& lError) {
    throw EPlatformError(
        QStringLiteral("COM can't be used: %1").arg(QString::fromLatin1(lError.what())));
  }
}
