#pragma once

// A fake of the real platform's Task Scheduler core (platform/win32/win32_tasks.h): tasks kept
// by name as they were handed over, one status for all, and a code every call can be made to
// fail with.

#include "platform/platform_errors.h"
#include "platform/win32/win32_tasks.h"

#include <map>

namespace win32fake {

class TFakeTasks : public win32::TTasks {
public:
  std::map<std::wstring, win32::TTaskProgram> Tasks;
  win32::TTaskRunStatus RunStatus;
  std::vector<std::wstring> Started;
  // The code of every call while it isn't ERROR_SUCCESS.
  std::uint32_t Failure = ERROR_SUCCESS;

  std::uint32_t Register(const std::wstring& aName, const win32::TTaskProgram& aProgram) override {
    if (Failure == ERROR_SUCCESS)
      Tasks[aName] = aProgram;
    return Failure;
  }
  std::uint32_t Program(const std::wstring& aName, win32::TTaskProgram& aProgram) override {
    return Answer(aName, [&](auto& aTask) { aProgram = aTask->second; });
  }
  std::uint32_t Run(const std::wstring& aName) override {
    return Answer(aName, [&](auto&) { Started.push_back(aName); });
  }
  std::uint32_t Status(const std::wstring& aName, win32::TTaskRunStatus& aStatus) override {
    return Answer(aName, [&](auto&) { aStatus = RunStatus; });
  }
  std::uint32_t Stop(const std::wstring& aName) override {
    return Answer(aName, [](auto&) {});
  }
  std::uint32_t Remove(const std::wstring& aName) override {
    return Answer(aName, [&](auto& aTask) { Tasks.erase(aTask); });
  }
  std::uint32_t Names(std::vector<std::wstring>& aNames) override {
    if (Failure == ERROR_SUCCESS)
      for (const auto& lTask : Tasks)
        aNames.push_back(lTask.first);
    return Failure;
  }

private:
  template <class TDo> std::uint32_t Answer(const std::wstring& aName, TDo aDo) {
    auto lTask = Tasks.find(aName);
    if (Failure != ERROR_SUCCESS || lTask == Tasks.end())
      return Failure != ERROR_SUCCESS ? Failure : std::uint32_t(ERROR_FILE_NOT_FOUND);
    aDo(lTask);
    return ERROR_SUCCESS;
  }
};

} // namespace win32fake
