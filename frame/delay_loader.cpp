#include "frame/delay_loader.h"

#include "vnLib/CoreApi.h"

namespace vnTal {

CDelayLoader::CDelayLoader() : bound_(vnLib::LoadCoreModule() != nullptr) {}

}  // namespace vnTal
