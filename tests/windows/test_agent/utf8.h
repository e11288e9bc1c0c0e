#pragma once

// UTF-8, the test agent's text outside the process (its state file, its messages).

#include <windows.h>

#include <string>

namespace testagent {

inline std::string Utf8(const std::wstring& aText) {
  const int lSize = WideCharToMultiByte(CP_UTF8, 0, aText.data(), int(aText.size()), nullptr, 0,
                                        nullptr, nullptr);
  std::string lUtf8(lSize, '\0');
  WideCharToMultiByte(CP_UTF8, 0, aText.data(), int(aText.size()), lUtf8.data(), lSize, nullptr,
                      nullptr);
  return lUtf8;
}

inline std::wstring FromUtf8(const std::string& aUtf8) {
  const int lSize = MultiByteToWideChar(CP_UTF8, 0, aUtf8.data(), int(aUtf8.size()), nullptr, 0);
  std::wstring lText(lSize, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, aUtf8.data(), int(aUtf8.size()), lText.data(), lSize);
  return lText;
}

} // namespace testagent
