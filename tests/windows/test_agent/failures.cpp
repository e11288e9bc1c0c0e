#include "test_agent/failures.h"

#include "test_agent/setup_error.h"
#include "test_agent/utf8.h"

#include <regex>
#include <sstream>

namespace testagent {

std::map<fake::TOperation, HRESULT> ParseFailures(const std::wstring& aText) {
  static const std::map<std::wstring, fake::TOperation> lOperations = {
      {L"search", fake::TOperation::Search},
      {L"download", fake::TOperation::Download},
      {L"install", fake::TOperation::Installation},
      {L"uninstall", fake::TOperation::Uninstallation}};
  static const std::wregex lFailure(LR"(\s*([a-z]+)\s*=\s*0x([0-9A-Fa-f]{1,8})\s*)");
  std::map<fake::TOperation, HRESULT> lFailures;
  std::wistringstream lItems(aText);
  std::wstring lItem;
  while (std::getline(lItems, lItem, L',')) {
    std::wsmatch lMatch;
    if (!std::regex_match(lItem, lMatch, lFailure) || !lOperations.contains(lMatch[1]))
      throw ESetup(E_INVALIDARG, "CORVALLE_TEST_AGENT_FAIL: \"" + Utf8(lItem) +
                                     "\" is not operation=0xHRESULT with the operation one of "
                                     "search, download, install, uninstall");
    lFailures[lOperations.at(lMatch[1])] = HRESULT(std::stoul(lMatch[2], nullptr, 16));
  }
  return lFailures;
}

} // namespace testagent
