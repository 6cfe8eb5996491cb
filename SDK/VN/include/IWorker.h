// vnJobMgr::IWorker is the interface through which the framework's job manager runs a
// background job: it hands the worker a job object, starts one run and may stop it. The
// owner operations stand in this interface's own table. Host threads call it.
#pragma once

#include <cstdint>

#include "ITalBase.h"
#include "ITalOwner.h"
#include "winplat/types.h"

namespace vnJobMgr {

class IJob;

// {3337777B-3DC7-4654-8510-9B7F8E6D2686}
inline constexpr _TALGUID IID_Worker = {
    0x3337777B, 0x3DC7, 0x4654, {0x85, 0x10, 0x9B, 0x7F, 0x8E, 0x6D, 0x26, 0x86}};

class IWorker : public ITalBase {
 public:
  // Slot 3. Keeps `job` for the runs to come.
  virtual HRESULT Create(IJob* job) = 0;
  // Slot 4. Ends a run in progress and drops the job.
  virtual HRESULT Stop() = 0;
  // Slot 5. Starts one run on the worker's thread.
  virtual HRESULT Start() = 0;
  // Slots 6 to 9. Notifications of the job manager.
  virtual HRESULT Complete(uint32_t value) = 0;
  virtual HRESULT Notify7(uint32_t value) = 0;
  virtual HRESULT Notify8(uint32_t value) = 0;
  virtual HRESULT OnClientCommand(uint32_t command, uint32_t param1, uint32_t param2) = 0;
  // Slot 10. The owner object, without an added reference.
  virtual ITalOwner* GetOwner() = 0;
  // Slot 11. Stores the owner without taking its module lock.
  virtual VNRESULT SetOwner(ITalOwner* owner) = 0;
  // Slot 12. Takes the owner's module lock, then stores it.
  virtual VNRESULT LockAndSetOwner(ITalOwner* owner) = 0;

 protected:
  ~IWorker() = default;
};

}  // namespace vnJobMgr
