// The module's face to the host: GetFactory hands out a new factory of one of the three
// classes the host may create, GetObjectCount the number of live framework objects.

#include <new>

#include "ITalFactory.h"
#include "frame/factory.h"
#include "frame/job_workers.h"
#include "frame/module_export.h"
#include "frame/object_count.h"
#include "frame/service_plugin.h"

namespace {

// {1CA13F2A-0FE8-4C6D-98B6-F47952AA5348}
constexpr _TALGUID kVoradaUpdWorkerId = {
    0x1CA13F2A, 0x0FE8, 0x4C6D, {0x98, 0xB6, 0xF4, 0x79, 0x52, 0xAA, 0x53, 0x48}};
// {076C977B-61BB-4940-A098-877DC2594328}
constexpr _TALGUID kDefsUpdateWorkerId = {
    0x076C977B, 0x61BB, 0x4940, {0xA0, 0x98, 0x87, 0x7D, 0xC2, 0x59, 0x43, 0x28}};

template <class T>
ITalFactory2* NewFactory() {
  return new (std::nothrow) CTalFactoryImpl<T>;
}

struct FactoryEntry {
  const _TALGUID& objectId;
  ITalFactory2* (*newFactory)();
};

// Tested in this order.
const FactoryEntry kFactories[] = {
    {vnService::IID_ServicePlugin, &NewFactory<CServicePlugInImpl>},
    {kVoradaUpdWorkerId, &NewFactory<CVoradaUpdWorker>},
    {kDefsUpdateWorkerId, &NewFactory<CDefsUpdateWorker>},
};

}  // namespace

// A new factory of the class `objectId` names, with one reference for the caller.
VN_MODULE_EXPORT VNRESULT GetFactory(const _TALGUID* objectId, ITalFactory2** out) {
  if (out == nullptr || objectId == nullptr) return VN_E_INVALIDARG;
  for (const FactoryEntry& entry : kFactories) {
    if (!IsEqualTALGUID(*objectId, entry.objectId)) continue;
    ITalFactory2* factory = entry.newFactory();
    if (factory == nullptr) return VN_E_OUTOFMEMORY;
    factory->AddRef();
    *out = factory;
    return VN_OK;
  }
  return VN_E_INVALIDARG;
}

// The module's live-object count.
VN_MODULE_EXPORT int32_t GetObjectCount() { return vnTal::ObjectCount(); }
