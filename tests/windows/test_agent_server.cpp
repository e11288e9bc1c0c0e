// corvalle-test-agent.dll as programs reach it: registered in the build's Wine prefix (the
// fixture agent_registered), created through the registry by programs run one after another
// (agent_client), each finding what those before it left in the state file, and failing as the
// environment asks.

#include "check.h"
#include "platform/win32/win32_system.h"
#include "wua/com/com_agent.h"
#include "wua/com/wuapi_later.h"

#include <filesystem>

using namespace wuacore;

namespace {

std::filesystem::path OwnFolder() {
  wchar_t lOwn[MAX_PATH];
  GetModuleFileNameW(nullptr, lOwn, MAX_PATH);
  return std::filesystem::path(lOwn).parent_path();
}

std::wstring ClassText(const CLSID& aClass, const wchar_t* aValue) {
  wchar_t lClass[40];
  StringFromGUID2(aClass, lClass, 40);
  wchar_t lText[MAX_PATH] = L"";
  DWORD lSize = sizeof(lText);
  RegGetValueW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + lClass + L"\\InprocServer32").c_str(),
               aValue, RRF_RT_REG_SZ, nullptr, lText, &lSize);
  return lText;
}

// Sets an environment variable for this process and the programs it starts; nullptr removes it.
void SetVariable(const wchar_t* aName, const std::wstring* aValue) {
  SetEnvironmentVariableW(aName, aValue ? aValue->c_str() : nullptr);
}

std::shared_ptr<TUpdate> Find(const TSearchResult& aFound, const std::wstring& aKB) {
  for (int lIndex = 0; lIndex < aFound.Updates->Count(); ++lIndex) {
    auto lUpdate = aFound.Updates->Item(lIndex);
    const auto lKBs = lUpdate->KBArticleIDs();
    if (std::find(lKBs.begin(), lKBs.end(), aKB) != lKBs.end())
      return lUpdate;
  }
  throw std::runtime_error("no update of that KB");
}

} // namespace

TEST_CASE(TheAgentsClassesAreRegisteredToTheLibrary) {
  const std::wstring lLibrary = (OwnFolder() / L"corvalle-test-agent.dll").wstring();
  for (const CLSID* lClass :
       {&CLSID_UpdateSession, &CLSID_AutomaticUpdates, &CLSID_SystemInformation,
        &CLSID_WindowsUpdateAgentInfo, &CLSID_UpdateCollection}) {
    CHECK(lstrcmpiW(ClassText(*lClass, nullptr).c_str(), lLibrary.c_str()) == 0);
    CHECK_EQ(ClassText(*lClass, L"ThreadingModel"), std::wstring(L"Both"));
  }
}

// The agent is loaded into this process only at the end, after the programs have changed the
// state file, so that it reads what they left.
TEST_CASE(TheStateGoesFromOneProgramToTheNext) {
  const std::wstring lStateFile = (OwnFolder() / L"test_agent_server.state").wstring();
  std::filesystem::remove(lStateFile);
  const std::wstring lClient = (OwnFolder() / L"agent_client.exe").wstring();
  struct TRun {
    const wchar_t* Arguments;
    std::wstring Failures;
    bool KeepsState;
    std::uint32_t ExitCode;
  };
  const TRun lRuns[] = {
      {L"install 5046613", L"search=0x8024402C", true, 0x8024402C},
      {L"install 5046613", L"install=0x80240022", true, 4},
      // Failures it can't read: the agent refuses to start, and COM, finding no other server of
      // the class, answers REGDB_E_CLASSNOTREG.
      {L"install 5046613", L"search=0x8024402C,restart=0x80240022", true, 0x80040154},
      {L"install 5046613", L"", true, 2},
      {L"hide 890830", L"", true, 0},
      // Without the state file the installation stays in its program.
      {L"install 5046541", L"", false, 2},
  };
  const auto lSystem = win32::MakeWindowsSystem();
  for (const TRun& lRun : lRuns) {
    SetVariable(L"CORVALLE_TEST_AGENT_FAIL", lRun.Failures.empty() ? nullptr : &lRun.Failures);
    SetVariable(L"CORVALLE_TEST_AGENT_STATE", lRun.KeepsState ? &lStateFile : nullptr);
    std::uint32_t lExitCode = 0;
    CHECK_EQ(lSystem->StartProcess(win32::CommandLine(lClient, lRun.Arguments), &lExitCode), 0u);
    CHECK_EQ(lExitCode, lRun.ExitCode);
  }

  SetVariable(L"CORVALLE_TEST_AGENT_FAIL", nullptr);
  SetVariable(L"CORVALLE_TEST_AGENT_STATE", &lStateFile);
  wuacom::TComApartment lApartment(wuacom::TComApartment::amSingleThreaded);
  wuacom::TComAgent lAgent;
  auto lSession = lAgent.CreateSession();
  auto lSearcher = lSession->CreateUpdateSearcher();
  const TSearchResult lFound = lSearcher->Search(L"");
  CHECK_EQ(lFound.Updates->Count(), 6);
  const auto lCumulative = Find(lFound, L"5046613");
  CHECK(lCumulative->IsInstalled() && !lCumulative->IsHidden());
  CHECK(!Find(lFound, L"5046541")->IsInstalled());
  CHECK(Find(lFound, L"890830")->IsHidden());
  CHECK(Find(lFound, L"4481252")->IsHidden());
  CHECK(Find(lFound, L"2267602")->IsInstalled());
  CHECK(lAgent.CreateSystemInformation()->RebootRequired());

  // The two installations of the cumulative update, newest first, before the machine's history.
  const std::vector<THistoryEntry> lHistory = lSearcher->QueryHistory(0, 10);
  CHECK_EQ(lHistory.size(), size_t(5));
  CHECK_EQ(lHistory[0].Title, lCumulative->Title());
  CHECK_EQ(lHistory[0].Operation, 1);
  CHECK_EQ(lHistory[0].ResultCode, 2);
  CHECK_EQ(lHistory[0].ClientApplicationID, std::wstring(L"agent_client"));
  CHECK(lHistory[0].Date > std::chrono::system_clock::now() - std::chrono::hours(1));
  CHECK_EQ(lHistory[1].ResultCode, 4);
  CHECK_EQ(lHistory[1].HResult, THResult(0x80240022));
  CHECK_EQ(lHistory[1].Categories.size(), size_t(2));
  CHECK_EQ(lHistory[2].UpdateIdentity.UpdateID, Find(lFound, L"2267602")->Identity().UpdateID);
  const std::wstring lOfCumulative = L"UpdateID = '" + lCumulative->Identity().UpdateID + L"'";
  CHECK_EQ(lSession->QueryHistory(lOfCumulative, 0, 10).size(), size_t(3));
}
