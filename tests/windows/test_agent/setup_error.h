#pragma once

// A setting of the test agent it can't use (its environment, its state file): the agent then
// creates none of its classes and answers Code() instead.

#include <windows.h>

#include <stdexcept>
#include <string>

namespace testagent {

class ESetup : public std::runtime_error {
public:
  ESetup(HRESULT aCode, const std::string& aWhat) : std::runtime_error(aWhat), FCode(aCode) {}
  HRESULT Code() const { return FCode; }

private:
  HRESULT FCode;
};

} // namespace testagent
