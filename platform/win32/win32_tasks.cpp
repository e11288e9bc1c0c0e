#include "win32_tasks.h"
#include "win32_system.h"
#include "wua/com/com_values.h"

#include <windows.h>

#include <taskschd.h>

namespace win32 {

namespace {

using wuacom::Check;
using wuacom::EComError;
using wuacom::Get;
using wuacom::GetObject;
using wuacom::TBstr;

// The system account (S-1-5-18), by the name the scheduler knows it by in every language.
const std::wstring SystemAccount = L"SYSTEM";

// The Win32 error an HRESULT carries, or the HRESULT itself.
std::uint32_t Code(HRESULT aResult) {
  if (SUCCEEDED(aResult))
    return ERROR_SUCCESS;
  return HRESULT_FACILITY(aResult) == FACILITY_WIN32 ? HRESULT_CODE(aResult)
                                                     : std::uint32_t(aResult);
}

template <class TCall> std::uint32_t Guarded(TCall aCall) {
  try {
    aCall();
    return ERROR_SUCCESS;
  } catch (const EComError& lError) {
    return Code(lError.Code());
  }
}

bool IsMissing(HRESULT aResult) {
  return aResult == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
         aResult == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

// One task of the folder, never a path into another folder.
TBstr TaskName(const std::wstring& aName) {
  if (aName.empty() || aName == L"." || aName == L".." ||
      aName.find_first_of(L"\\/") != std::wstring::npos)
    throw EComError(E_INVALIDARG);
  return TBstr(aName);
}

// A VARIANT for an argument left out, or one holding text or a number; cleared when it goes.
class TVariant {
public:
  TVariant() { VariantInit(&FValue); }
  explicit TVariant(const std::wstring& aText) : TVariant() {
    FValue.vt = VT_BSTR;
    FValue.bstrVal = SysAllocStringLen(aText.data(), UINT(aText.size()));
    if (!FValue.bstrVal)
      throw EComError(E_OUTOFMEMORY);
  }
  explicit TVariant(LONG aNumber) : TVariant() {
    FValue.vt = VT_I4;
    FValue.lVal = aNumber;
  }
  TVariant(const TVariant&) = delete;
  TVariant& operator=(const TVariant&) = delete;
  ~TVariant() { VariantClear(&FValue); }
  const VARIANT& Get() const { return FValue; }

private:
  VARIANT FValue;
};

// A setting that a scheduler may not keep (Wine's keeps neither the logon type nor the run level
// of a principal): the registration names the account and its logon type again, and the system
// account's token is never a filtered one, so the task is the same without it.
void CheckUnlessMissing(HRESULT aResult) {
  if (aResult != E_NOTIMPL)
    Check(aResult);
}

void RunAsSystem(IPrincipal* aPrincipal) {
  Check(aPrincipal->put_UserId(TBstr(SystemAccount).Get()));
  CheckUnlessMissing(aPrincipal->put_LogonType(TASK_LOGON_SERVICE_ACCOUNT));
  CheckUnlessMissing(aPrincipal->put_RunLevel(TASK_RUNLEVEL_HIGHEST));
}

// Started only when asked, on batteries too, once at a time; no time limit of its own, as the
// caller waits with its own and stops the task itself.
void RunWhenAsked(ITaskSettings* aSettings) {
  Check(aSettings->put_AllowDemandStart(VARIANT_TRUE));
  Check(aSettings->put_DisallowStartIfOnBatteries(VARIANT_FALSE));
  Check(aSettings->put_StopIfGoingOnBatteries(VARIANT_FALSE));
  Check(aSettings->put_MultipleInstances(TASK_INSTANCES_IGNORE_NEW));
  Check(aSettings->put_ExecutionTimeLimit(TBstr(L"PT0S").Get()));
}

TComPtr<IExecAction> ExecAction(const TComPtr<IAction>& aAction) {
  TComPtr<IExecAction> lExec = aAction.Query<IExecAction>();
  if (!lExec)
    throw EComError(E_NOINTERFACE);
  return lExec;
}

void AddProgram(IActionCollection* aActions, const TTaskProgram& aProgram) {
  TComPtr<IAction> lAction;
  Check(aActions->Create(TASK_ACTION_EXEC, lAction.Out()));
  const TComPtr<IExecAction> lExec = ExecAction(lAction);
  Check(lExec->put_Path(TBstr(aProgram.Path).Get()));
  Check(lExec->put_Arguments(TBstr(JoinArguments(aProgram.Arguments)).Get()));
  Check(lExec->put_WorkingDirectory(TBstr(aProgram.WorkingFolder).Get()));
}

TTaskProgram ReadProgram(IRegisteredTask* aTask) {
  const auto lDefinition = GetObject(aTask, &IRegisteredTask::get_Definition);
  const auto lActions = GetObject(lDefinition.Get(), &ITaskDefinition::get_Actions);
  TComPtr<IAction> lAction;
  Check(lActions->get_Item(1, lAction.Out())); // counted from 1
  const TComPtr<IExecAction> lExec = ExecAction(lAction);
  return {Get(lExec.Get(), &IExecAction::get_Path),
          SplitArguments(Get(lExec.Get(), &IExecAction::get_Arguments)),
          Get(lExec.Get(), &IExecAction::get_WorkingDirectory)};
}

TTaskRunState RunState(TASK_STATE aState) {
  return aState <= TASK_STATE_RUNNING ? TTaskRunState(aState) : TTaskRunState::Unknown;
}

// The scheduler's own codes for a task whose run hasn't ended yet are no exit code.
std::optional<std::uint32_t> LastResult(LONG aResult) {
  if (aResult == SCHED_S_TASK_HAS_NOT_RUN || aResult == SCHED_S_TASK_RUNNING)
    return std::nullopt;
  return std::uint32_t(aResult);
}

class TWindowsTasks : public TTasks {
public:
  explicit TWindowsTasks(std::wstring aFolder) : FFolder(std::move(aFolder)) {}

  std::uint32_t Register(const std::wstring& aName, const TTaskProgram& aProgram) override {
    return Guarded([&] {
      const TBstr lName = TaskName(aName);
      const TComPtr<ITaskDefinition> lDefinition = Definition(aProgram);
      TComPtr<IRegisteredTask> lTask;
      Check(MadeFolder()->RegisterTaskDefinition(
          lName.Get(), lDefinition.Get(), TASK_CREATE_OR_UPDATE, TVariant(SystemAccount).Get(),
          TVariant().Get(), TASK_LOGON_SERVICE_ACCOUNT, TVariant().Get(), lTask.Out()));
    });
  }

  std::uint32_t Program(const std::wstring& aName, TTaskProgram& aProgram) override {
    return Guarded([&] { aProgram = ReadProgram(Task(aName).Get()); });
  }

  std::uint32_t Run(const std::wstring& aName) override {
    return Guarded([&] {
      TComPtr<IRunningTask> lRunning;
      Check(Task(aName)->Run(TVariant().Get(), lRunning.Out()));
    });
  }

  std::uint32_t Status(const std::wstring& aName, TTaskRunStatus& aStatus) override {
    return Guarded([&] {
      const TComPtr<IRegisteredTask> lTask = Task(aName);
      TASK_STATE lState = TASK_STATE_UNKNOWN;
      Check(lTask->get_State(&lState));
      LONG lResult = 0;
      Check(lTask->get_LastTaskResult(&lResult));
      aStatus = {RunState(lState), LastResult(lResult)};
    });
  }

  std::uint32_t Stop(const std::wstring& aName) override {
    return Guarded([&] { Check(Task(aName)->Stop(0)); });
  }

  std::uint32_t Remove(const std::wstring& aName) override {
    return Guarded([&] {
      const TBstr lName = TaskName(aName);
      Check(ExistingFolder()->DeleteTask(lName.Get(), 0));
    });
  }

  std::uint32_t Names(std::vector<std::wstring>& aNames) override {
    return Guarded([&] {
      aNames.clear();
      if (const TComPtr<ITaskFolder> lFolder = Folder())
        aNames = TaskNames(lFolder.Get());
    });
  }

private:
  std::wstring FFolder;
  TComPtr<ITaskService> FService;

  ITaskService* Service() {
    if (!FService) {
      TComPtr<ITaskService> lService;
      Check(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                             __uuidof(ITaskService), reinterpret_cast<void**>(lService.Out())));
      Check(lService->Connect(TVariant().Get(), TVariant().Get(), TVariant().Get(),
                              TVariant().Get()));
      FService = lService;
    }
    return FService.Get();
  }

  // The program's folder; nothing when it doesn't exist.
  TComPtr<ITaskFolder> Folder() {
    TComPtr<ITaskFolder> lFolder;
    const HRESULT lResult = Service()->GetFolder(TBstr(FFolder).Get(), lFolder.Out());
    if (IsMissing(lResult))
      return {};
    Check(lResult);
    return lFolder;
  }

  // Without the folder there is no task in it.
  TComPtr<ITaskFolder> ExistingFolder() {
    TComPtr<ITaskFolder> lFolder = Folder();
    if (!lFolder)
      throw EComError(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    return lFolder;
  }

  // Made in the root when missing (or by another caller meanwhile).
  TComPtr<ITaskFolder> MadeFolder() {
    if (TComPtr<ITaskFolder> lFolder = Folder())
      return lFolder;
    TComPtr<ITaskFolder> lRoot;
    Check(Service()->GetFolder(TBstr(L"\\").Get(), lRoot.Out()));
    TComPtr<ITaskFolder> lFolder;
    const HRESULT lResult =
        lRoot->CreateFolder(TBstr(FFolder).Get(), TVariant().Get(), lFolder.Out());
    if (lResult == HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS))
      return ExistingFolder();
    Check(lResult);
    return lFolder;
  }

  TComPtr<IRegisteredTask> Task(const std::wstring& aName) {
    const TBstr lName = TaskName(aName);
    TComPtr<IRegisteredTask> lTask;
    Check(ExistingFolder()->GetTask(lName.Get(), lTask.Out()));
    return lTask;
  }

  TComPtr<ITaskDefinition> Definition(const TTaskProgram& aProgram) {
    TComPtr<ITaskDefinition> lDefinition;
    Check(Service()->NewTask(0, lDefinition.Out()));
    RunAsSystem(GetObject(lDefinition.Get(), &ITaskDefinition::get_Principal).Get());
    RunWhenAsked(GetObject(lDefinition.Get(), &ITaskDefinition::get_Settings).Get());
    AddProgram(GetObject(lDefinition.Get(), &ITaskDefinition::get_Actions).Get(), aProgram);
    return lDefinition;
  }

  static std::vector<std::wstring> TaskNames(ITaskFolder* aFolder) {
    TComPtr<IRegisteredTaskCollection> lTasks;
    Check(aFolder->GetTasks(TASK_ENUM_HIDDEN, lTasks.Out()));
    std::vector<std::wstring> lNames;
    const std::int32_t lCount = Get(lTasks.Get(), &IRegisteredTaskCollection::get_Count);
    for (LONG lIndex = 1; lIndex <= lCount; ++lIndex) { // counted from 1
      TComPtr<IRegisteredTask> lTask;
      Check(lTasks->get_Item(TVariant(lIndex).Get(), lTask.Out()));
      lNames.push_back(Get(lTask.Get(), &IRegisteredTask::get_Name));
    }
    return lNames;
  }
};

} // namespace

std::unique_ptr<TTasks> MakeWindowsTasks(const std::wstring& aFolder) {
  return std::make_unique<TWindowsTasks>(aFolder);
}

} // namespace win32
