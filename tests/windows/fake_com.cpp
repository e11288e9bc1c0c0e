#include "fake_com.h"

namespace fake {

TRegistration::TRegistration(REFCLSID aClass, std::function<IUnknown*()> aMake) {
  auto lFactory = Make<TFactory>(std::move(aMake));
  if (FAILED(CoRegisterClassObject(aClass, static_cast<IClassFactory*>(lFactory.Get()),
                                   CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &FCookie)))
    throw std::runtime_error("CoRegisterClassObject failed");
}

TRegistration::~TRegistration() {
  CoRevokeClassObject(FCookie);
}

} // namespace fake
