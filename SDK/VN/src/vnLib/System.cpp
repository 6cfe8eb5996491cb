#include "vnLib/System.h"

#include "vnLib/CoreApi.h"

namespace vnLib {

bool COSInfo::IsVistaOrLater() { return core::Api().IsVistaOrLater() != FALSE; }

IManagedLoader* GetManagedLoader() { return core::Api().GetManagedLoader(); }

CProductInfoObject::CProductInfoObject() : object_(core::Api().CreateProductInfoObject()) {}

CProductInfoObject::~CProductInfoObject() {
  if (object_ != nullptr) object_->Release();
}

}  // namespace vnLib
