// COM object creation as the system offers it to in-process servers: interfaces named by
// IID, classes found through the machine's registry (HKLM\SOFTWARE\Classes: a ProgID's
// "CLSID" key, a class's "InprocServer32" module), the server module loaded once per
// process and asked for its class factory through "DllGetClassObject". Also the results
// of COM and of certificate verification, with their message texts. Any thread may call;
// the objects made are as thread-safe as their servers make them.
#pragma once

#include <string>
#include <utility>

#include "winplat/api.h"
#include "winplat/types.h"

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

// The base of every COM interface: interface lookup and reference counting. Objects are
// destroyed by their last Release, never through an interface pointer.
class IUnknown {
 public:
  // Stores the interface iid names in *out with one added reference; E_NOINTERFACE (and
  // *out null) when the object has none.
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  // Adds one reference; returns the new count.
  virtual ULONG AddRef() = 0;
  // Gives back one reference; returns the new count, 0 once the object is gone.
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

// Makes the objects of one class.
class IClassFactory : public IUnknown {
 public:
  // Makes a new object and stores its interface iid in *out; outer must be null.
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;
  // Keeps the server loaded (lock TRUE) or lets it go; nothing unloads servers here.
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

inline constexpr IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Server contexts of CoCreateInstance; only in-process servers exist here.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_ALL =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// The class factory export of an in-process server module.
using DllGetClassObjectProc = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);
constexpr char kDllGetClassObjectName[] = "DllGetClassObject";

// Results of COM.
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9);

// Results of signed-message and certificate verification.
constexpr HRESULT NTE_BAD_SIGNATURE = static_cast<HRESULT>(0x80090006);
constexpr HRESULT CRYPT_E_INVALID_MSG_TYPE = static_cast<HRESULT>(0x80091004);
constexpr HRESULT CRYPT_E_SIGNER_NOT_FOUND = static_cast<HRESULT>(0x8009100E);
constexpr HRESULT CRYPT_E_ASN1_BADTAG = static_cast<HRESULT>(0x8009310B);
constexpr HRESULT TRUST_E_CERT_SIGNATURE = static_cast<HRESULT>(0x80096004);
constexpr HRESULT CERT_E_EXPIRED = static_cast<HRESULT>(0x800B0101);
constexpr HRESULT CERT_E_UNTRUSTEDROOT = static_cast<HRESULT>(0x800B0109);
constexpr HRESULT CERT_E_CHAINING = static_cast<HRESULT>(0x800B010A);

// The class registered for progId (the default value of its "CLSID" key);
// CO_E_CLASSSTRING when there is none or it is no GUID.
WINPLAT_API HRESULT CLSIDFromProgID(const WCHAR* progId, CLSID* clsid);

// Makes one object of the class and stores its interface iid in *out. The class's
// "InprocServer32" module is loaded (once per process) and asked for its factory:
// REGDB_E_CLASSNOTREG when the class has no in-process server in context, the module's
// load error as an HRESULT when it cannot be loaded, CO_E_ERRORINDLL when it has no
// factory export, else what the factory answers.
WINPLAT_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                                     void** out);

// Puts an object into its running state; in-process objects always are (S_OK).
WINPLAT_API HRESULT OleRun(IUnknown* object);

namespace winplat {

// The system's message text for a COM or certificate-verification result (the results
// above and the common E_ ones), or "Unknown error 0x" and its eight hex digits.
WINPLAT_API std::u16string ResultMessageText(HRESULT result);

// Holds one reference to a COM interface and gives it back when destroyed.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over the one reference the caller holds to adopted.
  explicit ComPtr(Interface* adopted) : pointer_(adopted) {}
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset();
      pointer_ = std::exchange(other.pointer_, nullptr);
    }
    return *this;
  }
  ~ComPtr() { reset(); }

  // Gives back the reference held, if any.
  void reset() {
    if (pointer_ != nullptr) std::exchange(pointer_, nullptr)->Release();
  }
  // The interface, or null.
  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // Empties the holder and returns where an out parameter stores the new reference.
  Interface** out() {
    reset();
    return &pointer_;
  }
  // out() for calls that take a void** (QueryInterface, CoCreateInstance).
  void** outVoid() { return reinterpret_cast<void**>(out()); }

 private:
  Interface* pointer_ = nullptr;
};

}  // namespace winplat
