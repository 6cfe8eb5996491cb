#include <array>

#include "rules/io/encoding_lists.h"
#include "rules/io/encoding_primitives.h"
#include "rules/io/record_encoding.h"
#include "rules/io/step_trace.h"
#include "rules/scoped_execution_timer.h"

namespace rules {
namespace {

using record_version::kOther;

bool WriteExtraTexts(MemoryFile& file, const std::array<std::u16string, 7>& texts) {
  for (const std::u16string& text : texts) {
    if (!WriteWideString(file, text)) return false;
  }
  return true;
}

bool ReadExtraTexts(MemoryFile& file, std::array<std::u16string, 7>& texts) {
  for (std::u16string& text : texts) {
    if (!ReadWideString(file, text)) return false;
  }
  return true;
}

}  // namespace

bool WriteRulesStream(const Configuration& configuration, const IndicatorsData& indicators,
                      MemoryFile& file) {
  // A counting pass first, so the stream is written into room of its exact size rather
  // than a buffer grown by doubling (up to twice the stream, and three times while it
  // moves). Its failures are left to the real pass to report.
  MemoryFile sizing = MemoryFile::ForSizing();
  bool sized = false;
  {
    ScopedQuietSteps quiet;
    sized = Write(configuration, sizing) && Write(indicators, sizing);
  }
  // Without the room the writes below grow the buffer themselves.
  if (sized) file.Reserve(sizing.BytesWritten());
  return Write(configuration, file) && Write(indicators, file);
}

bool ReadRulesStream(MemoryFile& file, Configuration& configuration, IndicatorsData& indicators) {
  return Read(file, configuration) && Read(file, indicators);
}

bool Write(const Configuration& record, MemoryFile& file) {
  StepTrace step("Configuration::Write");
  return step(WriteByte(file, record_version::kConfiguration)) &&
         step(Write(record.Resources, file)) && step(Write(record.SafeListLocations, file)) &&
         step(Write(record.IdentifierLocations, file)) &&
         step(Write(record.SearchServiceLocations, file)) &&
         step(Write(record.PopularSiteLocations, file)) &&
         step(Write(record.WebHostingLocations, file)) &&
         step(Write(record.SafeListExceptionLocations, file)) &&
         step(Write(record.TrustedDomainLocations, file)) &&
         step(WriteVectorClass(file, record.ProxyPatterns)) &&
         step(Write(record.UrlAnalysis, file)) &&
         step(WriteMapClass(file, record.TrustedDomains)) &&
         step(WriteExtraTexts(file, record.ExtraTexts)) &&
         step(WriteFlag(file, record.ExtraFlag)) && step(Write(record.TTSearch, file)) &&
         step(Write(record.UTSearch, file)) && step(Write(record.CTSearch, file));
}

bool Read(MemoryFile& file, Configuration& record) {
  CScopedExecutionTimer timer(u"Loading Configuration");
  StepTrace step("Configuration::Read");
  return step(ReadVersion(file, record_version::kConfiguration)) &&
         step(Read(file, record.Resources)) && step(Read(file, record.SafeListLocations)) &&
         step(Read(file, record.IdentifierLocations)) &&
         step(Read(file, record.SearchServiceLocations)) &&
         step(Read(file, record.PopularSiteLocations)) &&
         step(Read(file, record.WebHostingLocations)) &&
         step(Read(file, record.SafeListExceptionLocations)) &&
         step(Read(file, record.TrustedDomainLocations)) &&
         step(ReadVectorClass(file, record.ProxyPatterns)) &&
         step(Read(file, record.UrlAnalysis)) && step(ReadMapClass(file, record.TrustedDomains)) &&
         step(ReadExtraTexts(file, record.ExtraTexts)) && step(ReadFlag(file, record.ExtraFlag)) &&
         step(Read(file, record.TTSearch)) && step(Read(file, record.UTSearch)) &&
         step(Read(file, record.CTSearch));
}

bool Write(const Resources& record, MemoryFile& file) {
  StepTrace step("Resources::Write");
  return step(WriteByte(file, kOther)) && step(WriteWideString(file, record.Server)) &&
         step(WriteWideString(file, record.ConfigFile)) &&
         step(WriteInt32(file, record.DownloadFrequency)) &&
         step(WriteInt32(file, record.RegistrationFrequency)) &&
         step(WriteWideString(file, record.Group)) &&
         step(WriteWideString(file, record.RegistrationURL)) &&
         step(WriteWideString(file, record.Upgrade)) &&
         step(WriteVectorElement(file, record.QTAEBrands)) &&
         step(WriteVectorElement(file, record.QTAEBrandIDs));
}

bool Read(MemoryFile& file, Resources& record) {
  CScopedExecutionTimer timer(u"Loading Resources");
  StepTrace step("Resources::Read");
  return ReadVersion(file, kOther) && step(ReadWideString(file, record.Server)) &&
         step(ReadWideString(file, record.ConfigFile)) &&
         step(ReadInt32(file, record.DownloadFrequency)) &&
         step(ReadInt32(file, record.RegistrationFrequency)) &&
         step(ReadWideString(file, record.Group)) &&
         step(ReadWideString(file, record.RegistrationURL)) &&
         step(ReadWideString(file, record.Upgrade)) &&
         step(ReadVectorElement(file, record.QTAEBrands)) &&
         step(ReadVectorElement(file, record.QTAEBrandIDs));
}

bool Write(const ProxyPattern& record, MemoryFile& file) {
  StepTrace step("ProxyPattern::Write");
  return step(WriteByte(file, kOther)) && step(WriteWideString(file, record.StartsWith)) &&
         step(WriteWideString(file, record.UrlIsValueOfKey)) &&
         step(WriteFlag(file, record.SkipNumericOptions)) &&
         step(WriteFlag(file, record.CompleteScheme));
}

bool Read(MemoryFile& file, ProxyPattern& record) {
  StepTrace step("ProxyPattern::Read");
  return ReadVersion(file, kOther) && step(ReadWideString(file, record.StartsWith)) &&
         step(ReadWideString(file, record.UrlIsValueOfKey)) &&
         step(ReadFlag(file, record.SkipNumericOptions)) &&
         step(ReadFlag(file, record.CompleteScheme));
}

}  // namespace rules
