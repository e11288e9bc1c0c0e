#include "test_agent/state_file.h"

#include "test_agent/setup_error.h"
#include "test_agent/utf8.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testagent {

namespace {

std::string DateText(DATE aDate) {
  SYSTEMTIME lTime{};
  VariantTimeToSystemTime(aDate, &lTime);
  char lText[32];
  std::snprintf(lText, sizeof(lText), "%04u-%02u-%02uT%02u:%02u:%02uZ", lTime.wYear, lTime.wMonth,
                lTime.wDay, lTime.wHour, lTime.wMinute, lTime.wSecond);
  return lText;
}

DATE ParseDate(const std::string& aText) {
  SYSTEMTIME lTime{};
  DATE lDate = 0;
  if (std::sscanf(aText.c_str(), "%4hu-%2hu-%2huT%2hu:%2hu:%2huZ", &lTime.wYear, &lTime.wMonth,
                  &lTime.wDay, &lTime.wHour, &lTime.wMinute, &lTime.wSecond) != 6 ||
      !SystemTimeToVariantTime(&lTime, &lDate))
    throw std::invalid_argument("not a date: " + aText);
  return lDate;
}

std::string HResultText(HRESULT aHResult) {
  char lText[16];
  std::snprintf(lText, sizeof(lText), "0x%08lX", static_cast<unsigned long>(aHResult));
  return lText;
}

bool Flag(const std::string& aText) {
  if (aText != "0" && aText != "1")
    throw std::invalid_argument("not 0 or 1: " + aText);
  return aText == "1";
}

fake::TUpdateData& UpdateOf(fake::TAgentState& aState, const std::string& aUpdateID) {
  for (const auto& lUpdate : aState.Updates)
    if (Utf8(lUpdate->UpdateID) == aUpdateID)
      return *lUpdate;
  throw std::invalid_argument("no update " + aUpdateID + " in the catalogue");
}

std::vector<std::string> Fields(const std::string& aLine) {
  std::vector<std::string> lFields;
  // A line may end as Windows ends lines.
  std::istringstream lLine(aLine.ends_with('\r') ? aLine.substr(0, aLine.size() - 1) : aLine);
  for (std::string lField; std::getline(lLine, lField, '\t');)
    lFields.push_back(lField);
  return lFields;
}

void ReadRecord(fake::TAgentState& aState, const std::vector<std::string>& aFields) {
  const std::string& lKind = aFields[0];
  if (lKind == "reboot-required" && aFields.size() == 2)
    aState.RebootRequired = Flag(aFields[1]);
  else if (lKind == "update" && aFields.size() == 4) {
    fake::TUpdateData& lUpdate = UpdateOf(aState, aFields[1]);
    lUpdate.IsInstalled = Flag(aFields[2]);
    lUpdate.IsHidden = Flag(aFields[3]);
  } else if (lKind == "history" && aFields.size() == 7)
    aState.History.push_back(fake::HistoryEntry(
        UpdateOf(aState, aFields[5]), UpdateOperation(std::stoi(aFields[2])),
        OperationResultCode(std::stoi(aFields[3])), HRESULT(std::stoul(aFields[4], nullptr, 16)),
        ParseDate(aFields[1]), FromUtf8(aFields[6])));
  else
    throw std::invalid_argument("not a record of the agent's state");
}

void Write(std::ostream& aFile, const fake::TAgentState& aState) {
  aFile << "reboot-required\t" << aState.RebootRequired.load() << '\n';
  for (const auto& lUpdate : aState.Updates)
    aFile << "update\t" << Utf8(lUpdate->UpdateID) << '\t' << lUpdate->IsInstalled.load() << '\t'
          << lUpdate->IsHidden.load() << '\n';
  for (const auto& lEntry : aState.History)
    aFile << "history\t" << DateText(lEntry.Date) << '\t' << int(lEntry.Operation) << '\t'
          << int(lEntry.ResultCode) << '\t' << HResultText(lEntry.HResult) << '\t'
          << Utf8(lEntry.UpdateID) << '\t' << Utf8(lEntry.ClientApplicationID) << '\n';
}

} // namespace

void LoadState(fake::TAgentState& aState, const std::wstring& aPath) {
  const std::filesystem::path lPath(aPath);
  if (!std::filesystem::exists(lPath))
    return;
  std::ifstream lFile(lPath);
  if (!lFile)
    throw ESetup(HRESULT_FROM_WIN32(ERROR_OPEN_FAILED), Utf8(aPath) + ": can't be read");
  aState.History.clear();
  int lNumber = 0;
  for (std::string lLine; std::getline(lFile, lLine);) {
    ++lNumber;
    if (lLine.empty() || lLine == "\r")
      continue;
    try {
      ReadRecord(aState, Fields(lLine));
    } catch (const std::exception& lError) {
      throw ESetup(HRESULT_FROM_WIN32(ERROR_INVALID_DATA),
                   Utf8(aPath) + ":" + std::to_string(lNumber) + ": " + lError.what());
    }
  }
}

bool SaveState(const fake::TAgentState& aState, const std::wstring& aPath) {
  const std::wstring lNew = aPath + L".new";
  {
    std::ofstream lFile{std::filesystem::path(lNew), std::ios::binary};
    Write(lFile, aState);
    if (!lFile.flush())
      return false;
  }
  return MoveFileExW(lNew.c_str(), aPath.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

} // namespace testagent
