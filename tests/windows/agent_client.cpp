// A program for test_agent_server, standing in for the program's command line: it creates the
// agent through the registry in a single-threaded apartment, as the program's window thread
// does, searches, and then
//
//   agent_client install <KB>   installs the update of that KB number and exits with the
//                               installation's result code (2 succeeded, 4 failed)
//   agent_client hide <KB>      hides it and exits with 0
//
// A call that fails ends it with the call's HRESULT; an update the search doesn't find, or other
// arguments, with 1.

#include "wua/com/com_agent.h"

#include <future>
#include <string>

using namespace wuacore;

namespace {

std::shared_ptr<TUpdate> Find(const TSearchResult& aFound, const std::wstring& aKB) {
  for (int lIndex = 0; lIndex < aFound.Updates->Count(); ++lIndex) {
    auto lUpdate = aFound.Updates->Item(lIndex);
    for (const std::wstring& lKB : lUpdate->KBArticleIDs())
      if (lKB == aKB)
        return lUpdate;
  }
  return nullptr;
}

int Install(wuacom::TComAgent& aAgent, TSession& aSession, std::shared_ptr<TUpdate> aUpdate) {
  auto lUpdates = aAgent.CreateUpdateCollection();
  lUpdates->Add(aUpdate);
  auto lInstaller = aSession.CreateUpdateInstaller();
  lInstaller->SetUpdates(lUpdates);
  std::promise<void> lCompleted;
  auto lJob = lInstaller->BeginInstall([](const TInstallationProgress&) {},
                                       [&] { lCompleted.set_value(); });
  lCompleted.get_future().wait();
  const TJobResult lResult = lInstaller->EndInstall(lJob);
  lJob->CleanUp();
  return lResult.ResultCode;
}

int Run(const std::string& aVerb, const std::wstring& aKB) {
  wuacom::TComApartment lApartment(wuacom::TComApartment::amSingleThreaded);
  wuacom::TComAgent lAgent;
  auto lSession = lAgent.CreateSession();
  lSession->SetClientApplicationID(L"agent_client");
  auto lUpdate = Find(lSession->CreateUpdateSearcher()->Search(L"IsInstalled = 0"), aKB);
  if (!lUpdate)
    return 1;
  if (aVerb == "hide") {
    lUpdate->SetIsHidden(true);
    return 0;
  }
  return Install(lAgent, *lSession, lUpdate);
}

} // namespace

int main(int argc, char* argv[]) {
  const std::string lVerb = argc == 3 ? argv[1] : "";
  if (lVerb != "install" && lVerb != "hide")
    return 1;
  const std::string lKB = argv[2];
  try {
    return Run(lVerb, std::wstring(lKB.begin(), lKB.end()));
  } catch (const EComError& lError) {
    return lError.Code();
  }
}
