#include "frame/managed_loader.h"

#include "frame/process_statics.h"
#include "frame/shared_managed_loader.h"

vnLib::IManagedLoader* CTalInterfaceManagedLoader::GetSharedLoader() {
  return vnTal::SharedManagedLoader().Get();
}
