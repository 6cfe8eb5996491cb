#include "frame/vn_result.h"

#include "winplat/types.h"

HRESULT HResultFromVnResult(VNRESULT result) {
  if (result >= 0) return result == VN_OK_FALSE ? S_FALSE : S_OK;
  switch (result) {
    case VN_E_NOINTERFACE: return E_NOINTERFACE;
    case VN_E_OUTOFMEMORY: return E_OUTOFMEMORY;
    case VN_E_NOTIMPL: return E_NOTIMPL;
    case VN_E_INVALIDARG: return E_INVALIDARG;
    case VN_E_ACCESSDENIED: return E_ACCESSDENIED;
    case VN_E_FAIL: return E_FAIL;
    default: return E_UNEXPECTED;
  }
}
