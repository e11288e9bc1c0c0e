// The Task Scheduler's core under Wine, as far as Wine's scheduler goes: tasks registered in a
// folder made for them, replaced by name, their settings read back and removed, and the
// scheduler's codes as the core gives them. Wine's scheduler keeps no action and no principal
// of a task, and neither runs, stops, lists nor reports a last result (E_NOTIMPL):
// docs/windows.md says what only a real Windows shows.

#include "check.h"
#include "platform/win32/win32_tasks.h"
#include "wua/com/com_agent.h"
#include "wua/com/com_values.h"

#include <windows.h>

#include <taskschd.h>

using namespace win32;

namespace {

// A folder of the tests' own, never the program's.
const std::wstring TestFolder = L"\\Corvalle Tests";

const TTaskProgram CommandLine{
    L"C:\\Program Files\\Corvalle\\corvalle-cli.exe",
    {L"install", L"--result", L"C:\\ProgramData\\Corvalle\\run 1.json", L"say \"hi\""},
    L"C:\\ProgramData\\Corvalle"};

// The scheduler itself, to look at what the core left there.
class TScheduler {
public:
  TScheduler() {
    wuacom::Check(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                                   __uuidof(ITaskService),
                                   reinterpret_cast<void**>(FService.Out())));
    VARIANT lNone;
    VariantInit(&lNone);
    wuacom::Check(FService->Connect(lNone, lNone, lNone, lNone));
  }

  TComPtr<ITaskFolder> Folder(const std::wstring& aPath) {
    TComPtr<ITaskFolder> lFolder;
    FService->GetFolder(wuacom::TBstr(aPath).Get(), lFolder.Out());
    return lFolder;
  }

  bool HasTask(const std::wstring& aName) {
    TComPtr<IRegisteredTask> lTask;
    const TComPtr<ITaskFolder> lFolder = Folder(TestFolder);
    return lFolder && SUCCEEDED(lFolder->GetTask(wuacom::TBstr(aName).Get(), lTask.Out()));
  }

  // The test's folder gone with its tasks (by name: Wine's scheduler can't list them), so that
  // the core has to make it.
  void RemoveTestFolder() {
    const TComPtr<ITaskFolder> lFolder = Folder(TestFolder);
    if (!lFolder)
      return;
    for (const wchar_t* lName : {L"run", L"run 1", L"run 2"})
      lFolder->DeleteTask(wuacom::TBstr(lName).Get(), 0);
    wuacom::Check(Folder(L"\\")->DeleteFolder(wuacom::TBstr(TestFolder).Get(), 0));
  }

private:
  TComPtr<ITaskService> FService;
};

} // namespace

TEST_CASE(TasksAreRegisteredInAFolderMadeForThemReplacedByNameAndRemoved) {
  wuacom::TComApartment lApartment(wuacom::TComApartment::amSingleThreaded);
  TScheduler lScheduler;
  lScheduler.RemoveTestFolder();
  auto lTasks = MakeWindowsTasks(TestFolder);
  std::vector<std::wstring> lNames{L"left from before"};
  CHECK_EQ(lTasks->Names(lNames), 0u);
  CHECK(lNames.empty());
  CHECK(!lScheduler.Folder(TestFolder)); // reading makes no folder

  CHECK_EQ(lTasks->Register(L"run 1", CommandLine), 0u);
  CHECK(lScheduler.HasTask(L"run 1"));
  CHECK_EQ(lTasks->Register(L"run 1", CommandLine), 0u);
  CHECK_EQ(lTasks->Register(L"run 2", CommandLine), 0u);
  CHECK_EQ(lTasks->Remove(L"run 1"), 0u);
  CHECK(!lScheduler.HasTask(L"run 1"));
  CHECK(lScheduler.HasTask(L"run 2"));
  CHECK_EQ(lTasks->Remove(L"run 1"), std::uint32_t(ERROR_FILE_NOT_FOUND));
  lScheduler.RemoveTestFolder();
}

// Started when asked, also on batteries, once at a time, without a time limit of its own.
TEST_CASE(ATaskRunsOnlyWhenAskedWithoutATimeLimit) {
  wuacom::TComApartment lApartment(wuacom::TComApartment::amSingleThreaded);
  TScheduler lScheduler;
  lScheduler.RemoveTestFolder();
  CHECK_EQ(MakeWindowsTasks(TestFolder)->Register(L"run", CommandLine), 0u);
  TComPtr<IRegisteredTask> lTask;
  wuacom::Check(lScheduler.Folder(TestFolder)->GetTask(wuacom::TBstr(L"run").Get(), lTask.Out()));
  TASK_STATE lState = TASK_STATE_UNKNOWN;
  wuacom::Check(lTask->get_State(&lState));
  CHECK_EQ(int(lState), int(TASK_STATE_READY));
  const auto lDefinition = wuacom::GetObject(lTask.Get(), &IRegisteredTask::get_Definition);
  const auto lSettings = wuacom::GetObject(lDefinition.Get(), &ITaskDefinition::get_Settings);
  CHECK(wuacom::Get(lSettings.Get(), &ITaskSettings::get_AllowDemandStart));
  CHECK(!wuacom::Get(lSettings.Get(), &ITaskSettings::get_DisallowStartIfOnBatteries));
  CHECK(!wuacom::Get(lSettings.Get(), &ITaskSettings::get_StopIfGoingOnBatteries));
  CHECK_EQ(wuacom::Get(lSettings.Get(), &ITaskSettings::get_MultipleInstances),
           int(TASK_INSTANCES_IGNORE_NEW));
  CHECK(wuacom::Get(lSettings.Get(), &ITaskSettings::get_ExecutionTimeLimit) == L"PT0S");
  lScheduler.RemoveTestFolder();
}

// A Win32 error inside an HRESULT comes back as that error, any other HRESULT as it is.
TEST_CASE(TheSchedulersCodesComeBackAsTheCoreGivesThem) {
  wuacom::TComApartment lApartment(wuacom::TComApartment::amSingleThreaded);
  TScheduler lScheduler;
  lScheduler.RemoveTestFolder();
  auto lTasks = MakeWindowsTasks(TestFolder);
  TTaskProgram lProgram;
  TTaskRunStatus lStatus;
  // Without the folder, and then without the task.
  for (int lRound = 0; lRound < 2; ++lRound) {
    CHECK_EQ(lTasks->Program(L"missing", lProgram), std::uint32_t(ERROR_FILE_NOT_FOUND));
    CHECK_EQ(lTasks->Run(L"missing"), std::uint32_t(ERROR_FILE_NOT_FOUND));
    CHECK_EQ(lTasks->Status(L"missing", lStatus), std::uint32_t(ERROR_FILE_NOT_FOUND));
    CHECK_EQ(lTasks->Stop(L"missing"), std::uint32_t(ERROR_FILE_NOT_FOUND));
    CHECK_EQ(lTasks->Remove(L"missing"), std::uint32_t(ERROR_FILE_NOT_FOUND));
    CHECK_EQ(lTasks->Register(L"run", CommandLine), 0u);
  }
  // Only a task of the folder can be named.
  for (const wchar_t* lName : {L"", L".", L"..", L"..\\run", L"sub\\run", L"sub/run"}) {
    CHECK_EQ(lTasks->Register(lName, CommandLine), std::uint32_t(ERROR_INVALID_PARAMETER));
    CHECK_EQ(lTasks->Remove(lName), std::uint32_t(ERROR_INVALID_PARAMETER));
  }
  // What Wine's scheduler doesn't do.
  CHECK_EQ(lTasks->Run(L"run"), std::uint32_t(E_NOTIMPL));
  CHECK_EQ(lTasks->Stop(L"run"), std::uint32_t(E_NOTIMPL));
  CHECK_EQ(lTasks->Status(L"run", lStatus), std::uint32_t(E_NOTIMPL));
  CHECK_EQ(lTasks->Program(L"run", lProgram), std::uint32_t(E_NOTIMPL));
  std::vector<std::wstring> lNames;
  CHECK_EQ(lTasks->Names(lNames), std::uint32_t(E_NOTIMPL));
  lScheduler.RemoveTestFolder();
}
