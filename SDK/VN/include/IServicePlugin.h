// vnService::IServicePlugin is the interface the service host drives while the product's
// service runs: Start when the service starts, Stop or Shutdown when it ends. Its IID is
// the object ID of the module's service plug-in. Host threads call it; the implementation
// serialises Start and the stops.
#pragma once

#include <cstdint>

#include "ITalBase.h"
#include "winplat/types.h"

namespace vnService {

// {A3386E26-46D7-44ED-9122-4CA5730E3710}, also the plug-in's object ID.
inline constexpr _TALGUID IID_ServicePlugin = {
    0xA3386E26, 0x46D7, 0x44ED, {0x91, 0x22, 0x4C, 0xA5, 0x73, 0x0E, 0x37, 0x10}};

class IServicePlugin : public ITalBase {
 public:
  // Slot 3. The service starts; `reserved` is not used.
  virtual HRESULT Start(uint32_t reserved) = 0;
  // Slot 4. The service stops; `reserved` is not used.
  virtual HRESULT Stop(uint32_t reserved) = 0;
  // Slot 5. The host shuts down.
  virtual HRESULT Shutdown() = 0;

 protected:
  ~IServicePlugin() = default;
};

}  // namespace vnService
