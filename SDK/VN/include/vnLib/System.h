// Services of the core module about the system and the framework: the operating-system
// version test, the framework's process-wide managed loader, and the product-information
// object. Any thread may call.
#pragma once

#include <cstdint>

#include "ITalBase.h"

namespace vnLib {

class COSInfo {
 public:
  // True on Windows Vista and later (configurable in the stand-in machine).
  static bool IsVistaOrLater();
};

// {4C68B81E-81C7-4E10-BDE4-FFB8B2D58E5C}
inline constexpr _TALGUID IID_ManagedLoader = {
    0x4C68B81E, 0x81C7, 0x4E10, {0xBD, 0xE4, 0xFF, 0xB8, 0xB2, 0xD5, 0x8E, 0x5C}};

// The framework's process-wide loader of sibling modules: it opens each module once and
// keeps it loaded until the process ends, then creates objects through its factory. Any
// thread may call it. Slots the framework defines but nothing here uses keep their places
// and answer VN_E_NOTIMPL.
class IManagedLoader : public ITalBase {
 public:
  virtual VNRESULT ReservedSlot3() { return VN_E_NOTIMPL; }
  virtual VNRESULT ReservedSlot4() { return VN_E_NOTIMPL; }
  // Slot 5. Creates object `objectId` of the module at the absolute `path` and stores its
  // `iid` interface in *out with one reference. VN_E_INVALIDARG for a null argument,
  // VN_E_FILE_REJECTED for a path that is not absolute, VN_E_FILE_NOT_FOUND when the
  // module does not load, VN_E_NO_EXPORTS without GetFactory, else the factory's result.
  // Bit 0 of `flags` (callers pass 3) asks for the framework's trust check first: a module
  // its verifier does not answer as trusted, or no verifier, gives VN_E_FILE_REJECTED.
  virtual VNRESULT CreateObject(const char16_t* path, const _TALGUID* objectId, const _TALGUID* iid,
                                uint32_t flags, void** out) = 0;

 protected:
  ~IManagedLoader() = default;
};

// The managed loader with one reference for the caller, or null when the framework has
// none to offer.
IManagedLoader* GetManagedLoader();

// The framework's product-information object, held from construction to destruction.
class CProductInfoObject {
 public:
  CProductInfoObject();
  ~CProductInfoObject();
  CProductInfoObject(const CProductInfoObject&) = delete;
  CProductInfoObject& operator=(const CProductInfoObject&) = delete;

 private:
  ITalBase* object_;
};

}  // namespace vnLib
