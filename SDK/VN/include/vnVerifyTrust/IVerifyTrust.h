// The framework's cached trust verifier (object CLSID_CachedVerifyTrust in vnVrTrst.dll):
// tells whether a module file may be loaded. ICachedVerifyTrust is the object's face
// for set-up; IVerifyTrust, reached through QueryInterface, checks files. Any thread may
// call. Slots the framework defines but nothing here uses keep their places and answer
// VN_E_NOTIMPL.
#pragma once

#include <cstdint>

#include "ITalBase.h"

namespace vnVerifyTrust {

// {17C9B88B-8B72-4F4E-AC70-DE0BDF8AC9FB}, object ID and interface ID alike.
inline constexpr _TALGUID CLSID_CachedVerifyTrust = {
    0x17C9B88B, 0x8B72, 0x4F4E, {0xAC, 0x70, 0xDE, 0x0B, 0xDF, 0x8A, 0xC9, 0xFB}};
inline constexpr _TALGUID IID_CachedVerifyTrust = CLSID_CachedVerifyTrust;
// {D8F30E00-8F44-44FE-986F-F9BCBDF19F6B}
inline constexpr _TALGUID IID_VerifyTrust = {
    0xD8F30E00, 0x8F44, 0x44FE, {0x98, 0x6F, 0xF9, 0xBC, 0xBD, 0xF1, 0x9F, 0x6B}};

// The mode callers pass to Initialize.
inline constexpr uint32_t kInitializeMode = 1;
// Initialize's answer when the verifier is ready.
inline constexpr uint32_t kVerifierReady = 1;
// The checks callers ask VerifyFileTrust for.
inline constexpr uint32_t kVerifyModuleFile = 3;

// Answers of VerifyFileTrust.
inline constexpr uint32_t kFileTrusted = 0;
inline constexpr uint32_t kFileUnreadable = 2;
inline constexpr uint32_t kFileNotTrusted = 3;

class ICachedVerifyTrust : public ITalBase {
 public:
  // Slot 3. Prepares the verifier's cache; kVerifierReady when it is ready.
  virtual uint32_t Initialize(uint32_t mode) = 0;

 protected:
  ~ICachedVerifyTrust() = default;
};

class IVerifyTrust : public ITalBase {
 public:
  // Slot 3. Prepares the verifier; kVerifierReady when it can check files.
  virtual uint32_t Initialize(uint32_t mode) = 0;
  virtual VNRESULT ReservedSlot4() { return VN_E_NOTIMPL; }
  // Slot 5. Checks the file at `path`: kFileTrusted, kFileNotTrusted, or kFileUnreadable
  // when it cannot be read.
  virtual uint32_t VerifyFileTrust(const char16_t* path, uint32_t checks) = 0;

 protected:
  ~IVerifyTrust() = default;
};

}  // namespace vnVerifyTrust
