// corvalle-test-agent.dll: the tests' update agent (fake_agent.h) as an in-process COM server,
// for programs that create the agent with CoCreateInstance as they do on Windows (the program,
// its command line), once `wine64 regsvr32 corvalle-test-agent.dll` has registered it over the
// agent's class ids in a Wine prefix.
//
// Each process that loads it has one agent, made when the process first asks for one of its
// classes: the catalogue (catalogue.h), or the state the file CORVALLE_TEST_AGENT_STATE names
// holds (state_file.h), written again after each change; without that variable the state lives
// in the process only. CORVALLE_TEST_AGENT_FAIL makes operations fail (failures.h). A setting it
// can't use makes DllGetClassObject fail, with a line on the standard error.

#include "test_agent/catalogue.h"
#include "test_agent/failures.h"
#include "test_agent/registration.h"
#include "test_agent/setup_error.h"
#include "test_agent/state_file.h"
#include "test_agent/utf8.h"

#include <cstdio>

namespace {

std::wstring Environment(const wchar_t* aName) {
  const DWORD lSize = GetEnvironmentVariableW(aName, nullptr, 0);
  if (lSize == 0)
    return L"";
  std::wstring lValue(lSize, L'\0');
  lValue.resize(GetEnvironmentVariableW(aName, lValue.data(), lSize));
  return lValue;
}

std::shared_ptr<fake::TAgentState> MakeState() {
  auto lState = std::make_shared<fake::TAgentState>();
  testagent::FillCatalogue(*lState);
  lState->Failures = testagent::ParseFailures(Environment(L"CORVALLE_TEST_AGENT_FAIL"));
  const std::wstring lFile = Environment(L"CORVALLE_TEST_AGENT_STATE");
  if (!lFile.empty()) {
    testagent::LoadState(*lState, lFile);
    lState->Changed = [lFile](const fake::TAgentState& aState) {
      if (!testagent::SaveState(aState, lFile))
        std::fprintf(stderr, "corvalle-test-agent: %s can't be written\n",
                     testagent::Utf8(lFile).c_str());
    };
  }
  return lState;
}

// The process's agent; a failure to make it is tried again at the next request.
const std::vector<fake::TClass>& Classes() {
  static const std::vector<fake::TClass> lClasses = fake::Classes(MakeState());
  return lClasses;
}

std::vector<CLSID> ClassIds() {
  std::vector<CLSID> lIds;
  for (const fake::TClass& lClass : fake::Classes(std::make_shared<fake::TAgentState>()))
    lIds.push_back(lClass.Id);
  return lIds;
}

HRESULT GetClassObject(REFCLSID aClass, REFIID aId, void** aObject) {
  for (const fake::TClass& lClass : Classes())
    if (IsEqualCLSID(lClass.Id, aClass))
      return fake::Make<fake::TFactory>(lClass.Make)->QueryInterface(aId, aObject);
  return CLASS_E_CLASSNOTAVAILABLE;
}

} // namespace

STDAPI DllGetClassObject(REFCLSID aClass, REFIID aId, void** aObject) {
  if (!aObject)
    return E_POINTER;
  *aObject = nullptr;
  try {
    return GetClassObject(aClass, aId, aObject);
  } catch (const testagent::ESetup& lError) {
    std::fprintf(stderr, "corvalle-test-agent: %s\n", lError.what());
    return lError.Code();
  }
}

// Never: the jobs' threads may still run the library's code, and its agent lives as long as the
// process.
STDAPI DllCanUnloadNow() {
  return S_FALSE;
}

STDAPI DllRegisterServer() {
  return testagent::RegisterClasses(ClassIds());
}

STDAPI DllUnregisterServer() {
  return testagent::UnregisterClasses(ClassIds());
}
