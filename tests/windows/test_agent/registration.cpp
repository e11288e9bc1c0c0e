#include "test_agent/registration.h"

#include <objbase.h>

#include <string>

namespace testagent {

namespace {

bool UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::wstring ThisLibrary() {
  HMODULE lModule = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisLibrary), &lModule);
  wchar_t lPath[MAX_PATH];
  const DWORD lLength = GetModuleFileNameW(lModule, lPath, MAX_PATH);
  return std::wstring(lPath, lLength);
}

std::wstring ServerKey(const CLSID& aClass) {
  wchar_t lClass[40];
  StringFromGUID2(aClass, lClass, 40);
  return std::wstring(L"CLSID\\") + lClass + L"\\InprocServer32";
}

LSTATUS SetText(HKEY aKey, const wchar_t* aName, const std::wstring& aValue) {
  return RegSetValueExW(aKey, aName, 0, REG_SZ, reinterpret_cast<const BYTE*>(aValue.c_str()),
                        DWORD((aValue.size() + 1) * sizeof(wchar_t)));
}

LSTATUS Register(const CLSID& aClass, const std::wstring& aLibrary) {
  HKEY lKey = nullptr;
  LSTATUS lStatus = RegCreateKeyExW(HKEY_CLASSES_ROOT, ServerKey(aClass).c_str(), 0, nullptr, 0,
                                    KEY_SET_VALUE, nullptr, &lKey, nullptr);
  if (lStatus != ERROR_SUCCESS)
    return lStatus;
  lStatus = SetText(lKey, nullptr, aLibrary);
  if (lStatus == ERROR_SUCCESS)
    lStatus = SetText(lKey, L"ThreadingModel", L"Both");
  RegCloseKey(lKey);
  return lStatus;
}

bool ServedBy(const CLSID& aClass, const std::wstring& aLibrary) {
  wchar_t lServer[MAX_PATH];
  DWORD lSize = sizeof(lServer);
  return RegGetValueW(HKEY_CLASSES_ROOT, ServerKey(aClass).c_str(), nullptr, RRF_RT_REG_SZ, nullptr,
                      lServer, &lSize) == ERROR_SUCCESS &&
         lstrcmpiW(lServer, aLibrary.c_str()) == 0;
}

HRESULT RegisterSystemAgent() {
  HMODULE lLibrary = LoadLibraryW(L"wuapi.dll");
  if (!lLibrary)
    return HRESULT_FROM_WIN32(GetLastError());
  using TRegister = HRESULT(STDAPICALLTYPE*)();
  const auto lRegister = reinterpret_cast<TRegister>(
      reinterpret_cast<void*>(GetProcAddress(lLibrary, "DllRegisterServer")));
  const HRESULT lResult = lRegister ? lRegister() : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  FreeLibrary(lLibrary);
  return lResult;
}

} // namespace

HRESULT RegisterClasses(const std::vector<CLSID>& aClasses) {
  if (!UnderWine())
    return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
  const std::wstring lLibrary = ThisLibrary();
  for (const CLSID& lClass : aClasses)
    if (const LSTATUS lStatus = Register(lClass, lLibrary); lStatus != ERROR_SUCCESS)
      return HRESULT_FROM_WIN32(lStatus);
  return S_OK;
}

HRESULT UnregisterClasses(const std::vector<CLSID>& aClasses) {
  if (!UnderWine())
    return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
  const std::wstring lLibrary = ThisLibrary();
  for (const CLSID& lClass : aClasses)
    if (ServedBy(lClass, lLibrary))
      if (const LSTATUS lStatus = RegDeleteTreeW(HKEY_CLASSES_ROOT, ServerKey(lClass).c_str());
          lStatus != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(lStatus);
  return RegisterSystemAgent();
}

} // namespace testagent
