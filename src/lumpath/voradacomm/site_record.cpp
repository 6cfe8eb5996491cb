/*
 * Hands a new record to a counted pointer, which ends up empty when the allocation fails.
 */
#include "voradacomm/site_record.h"

#include <new>

bool SiteRecord::Create(CRefPtr<SiteRecord>* out) {
  SiteRecord* record = new (std::nothrow) SiteRecord;
  out->Assign(record);
  return record != nullptr;
}
