#include <string>
#include <utility>
#include <vector>

#include "rules/io/encoding_lists.h"
#include "rules/io/encoding_primitives.h"
#include "rules/io/record_encoding.h"
#include "rules/io/step_trace.h"
#include "rules/scoped_execution_timer.h"

namespace rules {

using record_version::kOther;

bool Write(const TrustedDomainInfo& record, MemoryFile& file) {
  StepTrace step("TrustedDomainInfo::Write");
  return step(WriteByte(file, kOther)) && step(WriteFlag(file, record.NT)) &&
         step(WriteWideString(file, record.CN)) && step(WriteVectorElement(file, record.UT)) &&
         step(WriteVectorElement(file, record.TT)) && step(WriteVectorElement(file, record.DT)) &&
         step(WriteVectorElement(file, record.CT)) && step(WriteVectorClass(file, record.IPRanges));
}

bool Read(MemoryFile& file, TrustedDomainInfo& record) {
  StepTrace step("TrustedDomainInfo::Read");
  return ReadVersion(file, kOther) && step(ReadFlag(file, record.NT)) &&
         step(ReadWideString(file, record.CN)) && step(ReadVectorElement(file, record.UT)) &&
         step(ReadVectorElement(file, record.TT)) && step(ReadVectorElement(file, record.DT)) &&
         step(ReadVectorElement(file, record.CT)) && step(ReadVectorClass(file, record.IPRanges));
}

bool WriteMapClass(MemoryFile& file, const std::map<std::u16string, TrustedDomainInfo>& domains) {
  StepTrace step("WriteMapClass");
  if (!step(WriteCount(file, domains.size()))) return false;
  for (const auto& [name, info] : domains) {
    if (!(WriteWideString(file, name) && Write(info, file))) return step(false);
  }
  return true;
}

// The memory of one entry of the trusted-domain map: its node, key and record.
constexpr uint64_t kMapEntryBytes =
    sizeof(std::map<std::u16string, TrustedDomainInfo>::value_type) + 4 * sizeof(void*);

bool ReadMapClass(MemoryFile& file, std::map<std::u16string, TrustedDomainInfo>& domains) {
  CScopedExecutionTimer timer(u"Loading trustedDomainsInfo");
  StepTrace step("ReadMapClass");
  uint16_t count = 0;
  if (!step(ReadU16(file, count))) return false;
  for (uint16_t i = 0; i < count; ++i) {
    TrustedDomainInfo info;
    std::u16string name;
    if (!(file.Charge(kMapEntryBytes) && ReadWideString(file, name) && Read(file, info))) {
      return step(false);
    }
    // Entries come in key order, so each belongs at the end unless a name repeats.
    domains.insert_or_assign(domains.end(), std::move(name), std::move(info));
  }
  return true;
}

bool Write(const IPRange& record, MemoryFile& file) {
  StepTrace step("IPRange::Write");
  return step(WriteByte(file, kOther)) && step(WriteU32(file, record.Start)) &&
         step(WriteU32(file, record.End));
}

bool Read(MemoryFile& file, IPRange& record) {
  StepTrace step("IPRange::Read");
  return ReadVersion(file, kOther) && step(ReadU32(file, record.Start)) &&
         step(ReadU32(file, record.End));
}

bool Write(const FastTagSearch& record, MemoryFile& file) {
  StepTrace step("FastTagSearch::Write");
  return step(WriteByte(file, kOther)) && step(WriteVectorClass(file, record.Tags)) &&
         step(WriteWideStringList(file, record.Domains.Items()));
}

bool Read(MemoryFile& file, FastTagSearch& record) {
  CScopedExecutionTimer timer(u"Loading FastTagSearch");
  StepTrace step("FastTagSearch::Read");
  const auto readDomains = [&] {
    std::vector<std::u16string> domains;
    if (!ReadWideStringList(file, domains)) return false;
    record.Domains.Assign(std::move(domains));
    return true;
  };
  return ReadVersion(file, kOther) && step(ReadVectorClass(file, record.Tags)) &&
         step(readDomains());
}

bool Write(const FastTag& record, MemoryFile& file) {
  StepTrace step("FastTag::Write");
  return step(WriteByte(file, kOther)) && step(WriteWideString(file, record.Text)) &&
         step(WriteU16(file, record.DomainIndex));
}

bool Read(MemoryFile& file, FastTag& record) {
  StepTrace step("FastTag::Read");
  return ReadVersion(file, kOther) && step(ReadWideString(file, record.Text)) &&
         step(ReadU16(file, record.DomainIndex));
}

}  // namespace rules
