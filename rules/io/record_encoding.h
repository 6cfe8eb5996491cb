// The versioned binary encoding of the rule records: every record writes its format
// version and then its fields in a fixed order, and reads back only its own version. The
// rules stream is the Configuration followed by the IndicatorsData. A failing writer or
// reader traces its name with the failing step and leaves what it did so far. One thread
// at a time per MemoryFile and records.

#ifndef RULES_IO_RECORD_ENCODING_H_
#define RULES_IO_RECORD_ENCODING_H_

#include <cstdint>
#include <map>
#include <string>

#include "rules/configuration.h"
#include "rules/indicators.h"
#include "rules/io/memory_file.h"

namespace rules {

// Format versions of the records.
namespace record_version {
inline constexpr uint8_t kConfiguration = 3;
inline constexpr uint8_t kNetLocations = 2;
inline constexpr uint8_t kIndicator = 2;
inline constexpr uint8_t kExpressionValue = 2;
// The older ExpressionValue form without its list of values.
inline constexpr uint8_t kExpressionValueWithoutList = 1;
// Every other record.
inline constexpr uint8_t kOther = 1;
}  // namespace record_version

// Writes the rules stream: the Configuration, then the IndicatorsData.
bool WriteRulesStream(const Configuration& configuration, const IndicatorsData& indicators,
                      MemoryFile& file);
// Reads the rules stream into the records as they are.
bool ReadRulesStream(MemoryFile& file, Configuration& configuration, IndicatorsData& indicators);

// Each record's writer (its version, then its fields in order) and reader (its own version
// only, then the fields; readers replace single values and name lists and append to the
// records' own string lists and record lists).
bool Write(const Configuration& record, MemoryFile& file);
bool Read(MemoryFile& file, Configuration& record);
bool Write(const Resources& record, MemoryFile& file);
bool Read(MemoryFile& file, Resources& record);
bool Write(const NetLocations& record, MemoryFile& file);
bool Read(MemoryFile& file, NetLocations& record);
bool Write(const ProxyPattern& record, MemoryFile& file);
bool Read(MemoryFile& file, ProxyPattern& record);
bool Write(const CURLAnalysisData& record, MemoryFile& file);
bool Read(MemoryFile& file, CURLAnalysisData& record);
bool Write(const TrustedDomainInfo& record, MemoryFile& file);
bool Read(MemoryFile& file, TrustedDomainInfo& record);
// The trusted domains: a 16-bit count, then each name with its record.
bool WriteMapClass(MemoryFile& file, const std::map<std::u16string, TrustedDomainInfo>& domains);
// Stores each record read under its name, replacing one stored there before; an entry
// that fails to read is discarded and fails the map.
bool ReadMapClass(MemoryFile& file, std::map<std::u16string, TrustedDomainInfo>& domains);
bool Write(const IPRange& record, MemoryFile& file);
bool Read(MemoryFile& file, IPRange& record);
bool Write(const FastTagSearch& record, MemoryFile& file);
bool Read(MemoryFile& file, FastTagSearch& record);
bool Write(const FastTag& record, MemoryFile& file);
bool Read(MemoryFile& file, FastTag& record);

bool Write(const IndicatorsData& record, MemoryFile& file);
bool Read(MemoryFile& file, IndicatorsData& record);
bool Write(const Indicator& record, MemoryFile& file);
bool Read(MemoryFile& file, Indicator& record);
bool Write(const Weight& record, MemoryFile& file);
bool Read(MemoryFile& file, Weight& record);
bool Write(const IndicatorRule& record, MemoryFile& file);
bool Read(MemoryFile& file, IndicatorRule& record);
bool Write(const RuleCategory& record, MemoryFile& file);
bool Read(MemoryFile& file, RuleCategory& record);
bool Write(const IndicatorExpression& record, MemoryFile& file);
bool Read(MemoryFile& file, IndicatorExpression& record);
bool Write(const ExpressionField& record, MemoryFile& file);
bool Read(MemoryFile& file, ExpressionField& record);
bool Write(const ExpressionMethod& record, MemoryFile& file);
bool Read(MemoryFile& file, ExpressionMethod& record);
// Writes the current version; reads it or the older one, whose values are then split
// from the value text at ','.
bool Write(const ExpressionValue& record, MemoryFile& file);
bool Read(MemoryFile& file, ExpressionValue& record);

}  // namespace rules

#endif  // RULES_IO_RECORD_ENCODING_H_
