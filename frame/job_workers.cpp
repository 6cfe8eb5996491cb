#include "frame/job_workers.h"

#include "winplat/types.h"

HRESULT CJobWorker::Create(vnJobMgr::IJob*) { return E_NOTIMPL; }

HRESULT CJobWorker::Stop() { return E_NOTIMPL; }

HRESULT CJobWorker::Start() { return E_NOTIMPL; }

HRESULT CJobWorker::Complete(uint32_t) { return E_NOTIMPL; }

HRESULT CJobWorker::Notify7(uint32_t) { return E_NOTIMPL; }

HRESULT CJobWorker::Notify8(uint32_t) { return E_NOTIMPL; }

HRESULT CJobWorker::OnClientCommand(uint32_t, uint32_t, uint32_t) { return E_NOTIMPL; }
