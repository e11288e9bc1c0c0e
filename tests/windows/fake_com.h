#pragma once

// The plumbing of the tests' fake agent objects: reference counting, QueryInterface over the
// interfaces a fake answers, an IDispatch that answers nothing, values handed out as the agent
// hands them out, class factories and their registration over a real class id.

#include "wua/com/com_ptr.h"
#include "wua/com/wuapi_later.h"

#include <atomic>
#include <functional>
#include <string>
#include <type_traits>

namespace fake {

// The agent's codes the fakes answer with.
constexpr HRESULT WU_E_INVALIDINDEX = HRESULT(0x80240007);
constexpr HRESULT WU_E_INVALID_OPERATION = HRESULT(0x80240016);
constexpr HRESULT WU_E_NO_UPDATE = HRESULT(0x80240024);
constexpr HRESULT WU_E_NOT_SUPPORTED = HRESULT(0x80240037);
constexpr HRESULT WU_E_DS_UNKNOWNSERVICE = HRESULT(0x80248014);

// A COM object answering the interfaces listed: TFirst first, for IUnknown and IDispatch.
// Answers(aId) lets a fake leave out an interface it lists, as an old agent would.
template <class TFirst, class... TOthers> class TObject : public TFirst, public TOthers... {
public:
  virtual ~TObject() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID aId, void** aObject) override {
    if (!aObject)
      return E_POINTER;
    *aObject = nullptr;
    if (IsEqualIID(aId, IID_IUnknown))
      *aObject = static_cast<IUnknown*>(static_cast<TFirst*>(this));
    else if constexpr (std::is_base_of_v<IDispatch, TFirst>) {
      if (IsEqualIID(aId, IID_IDispatch))
        *aObject = static_cast<IDispatch*>(static_cast<TFirst*>(this));
    }
    if (!*aObject && Answers(aId)) {
      Find<TFirst, TOthers...>(aId, aObject);
      if (!*aObject)
        *aObject = Chain(aId);
    }
    if (!*aObject)
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG lLeft = --FReferences;
    if (lLeft == 0)
      delete this;
    return lLeft;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) {
    return E_NOTIMPL;
  }

protected:
  virtual bool Answers(REFIID) { return true; }
  // The interfaces a listed one extends (IUpdate of IUpdate5), which aren't bases of their own.
  virtual void* Chain(REFIID) { return nullptr; }

private:
  template <class TInterface, class... TRest> void Find(REFIID aId, void** aObject) {
    if (IsEqualIID(aId, __uuidof(TInterface)))
      *aObject = static_cast<TInterface*>(this);
    else if constexpr (sizeof...(TRest) > 0)
      Find<TRest...>(aId, aObject);
  }

  std::atomic<ULONG> FReferences{1};
};

// A new fake, owned by the pointer.
template <class TFake, class... TArguments> TComPtr<TFake> Make(TArguments&&... aArguments) {
  return TComPtr<TFake>(new TFake(std::forward<TArguments>(aArguments)...));
}

// Hands a value out as the agent does: a new BSTR, a new reference.
inline HRESULT Give(BSTR* aOut, const std::wstring& aValue) {
  *aOut = SysAllocStringLen(aValue.data(), UINT(aValue.size()));
  return S_OK;
}
inline HRESULT Give(VARIANT_BOOL* aOut, bool aValue) {
  *aOut = aValue ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
template <class TValue, class TFrom>
requires(std::is_arithmetic_v<TValue> || std::is_enum_v<TValue>) HRESULT
    Give(TValue* aOut, TFrom aValue) {
  *aOut = TValue(aValue);
  return S_OK;
}
inline HRESULT Give(DECIMAL* aOut, std::uint64_t aValue) {
  *aOut = DECIMAL{};
  aOut->Lo64 = aValue;
  return S_OK;
}
template <class TInterface, class TFake>
HRESULT Give(TInterface** aOut, const TComPtr<TFake>& aValue) {
  *aOut = aValue.Get();
  if (!*aOut)
    return E_POINTER;
  (*aOut)->AddRef();
  return S_OK;
}

// The class factory of a fake class: makes the object the function makes.
class TFactory : public TObject<IClassFactory> {
public:
  explicit TFactory(std::function<IUnknown*()> aMake) : FMake(std::move(aMake)) {}

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* aOuter, REFIID aId, void** aObject) override {
    if (aOuter)
      return CLASS_E_NOAGGREGATION;
    IUnknown* lObject = FMake();
    const HRESULT lResult = lObject->QueryInterface(aId, aObject);
    lObject->Release();
    return lResult;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
  std::function<IUnknown*()> FMake;
};

// Registers a class factory over a class id for this process while it lives: CoCreateInstance
// of that class then makes the object the function makes.
class TRegistration {
public:
  TRegistration(REFCLSID aClass, std::function<IUnknown*()> aMake);
  TRegistration(const TRegistration&) = delete;
  TRegistration& operator=(const TRegistration&) = delete;
  ~TRegistration();

private:
  DWORD FCookie = 0;
};

} // namespace fake

#define FAKE_GET(aName, aType, aValue)                                                             \
  HRESULT STDMETHODCALLTYPE aName(aType* aOut) override {                                          \
    return fake::Give(aOut, aValue);                                                               \
  }
#define FAKE_NOT_IMPLEMENTED(aName, ...)                                                           \
  HRESULT STDMETHODCALLTYPE aName(__VA_ARGS__) override {                                          \
    return E_NOTIMPL;                                                                              \
  }
