#pragma once

// The Task Scheduler, in standard C++: tasks of one task folder, each of which runs one program
// as the system account when asked. Each call answers with a Windows error code (0 when it
// worked): an HRESULT that carries a Win32 error gives that error (ERROR_FILE_NOT_FOUND for a
// task that isn't there, ERROR_ACCESS_DENIED for a caller without the rights), any other failed
// HRESULT is given as it is. The implementation includes the Windows headers; this header
// doesn't, so that the layer above can be compiled and tested anywhere against fakes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

struct TTaskProgram {
  std::wstring Path;
  std::vector<std::wstring> Arguments;
  std::wstring WorkingFolder;
};

// The scheduler's TASK_STATE, by its numbers.
enum class TTaskRunState : std::uint32_t { Unknown, Disabled, Queued, Ready, Running };

struct TTaskRunStatus {
  TTaskRunState State = TTaskRunState::Unknown;
  // The exit code of the last run that ended; nothing before one has.
  std::optional<std::uint32_t> LastResult;
};

class TTasks {
public:
  virtual ~TTasks() = default;

  // Registers aName (replacing a task of that name) to run aProgram as the system account, with
  // the highest rights, only when asked; the folder is made when it is missing. A name is one
  // task of the folder: empty names, ".", ".." and names with a path separator are refused with
  // ERROR_INVALID_PARAMETER.
  virtual std::uint32_t Register(const std::wstring& aName, const TTaskProgram& aProgram) = 0;
  // What the task runs, read back from its definition.
  virtual std::uint32_t Program(const std::wstring& aName, TTaskProgram& aProgram) = 0;
  virtual std::uint32_t Run(const std::wstring& aName) = 0;
  virtual std::uint32_t Status(const std::wstring& aName, TTaskRunStatus& aStatus) = 0;
  virtual std::uint32_t Stop(const std::wstring& aName) = 0;
  virtual std::uint32_t Remove(const std::wstring& aName) = 0;
  // The folder's tasks, hidden ones included; none when the folder doesn't exist.
  virtual std::uint32_t Names(std::vector<std::wstring>& aNames) = 0;
};

// The tasks of the local scheduler's folder aFolder (a path from its root, "\\Corvalle"). Only
// on Windows, on a thread where COM is initialised; the scheduler is reached on the first call.
std::unique_ptr<TTasks> MakeWindowsTasks(const std::wstring& aFolder);

} // namespace win32
