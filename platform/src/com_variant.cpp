// VARIANTs of the types the COM stand-ins exchange.
#include "winplat/automation.h"

void VariantInit(VARIANT* value) {
  value->vt = VT_EMPTY;
  value->punkVal = nullptr;
}

HRESULT VariantClear(VARIANT* value) {
  if (value == nullptr) return E_INVALIDARG;
  if (value->vt == VT_UNKNOWN && value->punkVal != nullptr) value->punkVal->Release();
  VariantInit(value);
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, uint16_t /*flags*/,
                          VARTYPE type) {
  if (destination == nullptr || source == nullptr) return E_INVALIDARG;
  if (source->vt != type) return DISP_E_TYPEMISMATCH;
  if (destination == source) return S_OK;
  VARIANT copy = *source;
  if (copy.vt == VT_UNKNOWN && copy.punkVal != nullptr) copy.punkVal->AddRef();
  VariantClear(destination);
  *destination = copy;
  return S_OK;
}
