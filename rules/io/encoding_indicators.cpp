#include <string>
#include <vector>

#include "rules/io/encoding_lists.h"
#include "rules/io/encoding_primitives.h"
#include "rules/io/record_encoding.h"
#include "rules/io/step_trace.h"
#include "rules/scoped_execution_timer.h"
#include "rules/text_helpers.h"

namespace rules {

using record_version::kOther;

namespace {

// The records that hold just one code: their version, then the code.
bool WriteCodeRecord(const char* operation, int32_t code, MemoryFile& file) {
  StepTrace step(operation);
  return step(WriteByte(file, kOther)) && step(WriteCode(file, code));
}

bool ReadCodeRecord(const char* operation, MemoryFile& file, int32_t& code) {
  StepTrace step(operation);
  return ReadVersion(file, kOther) && step(ReadCode(file, code));
}

}  // namespace

bool Write(const IndicatorsData& record, MemoryFile& file) {
  StepTrace step("IndicatorsData::Write");
  return step(WriteByte(file, kOther)) && step(WriteVectorClass(file, record.Indicators));
}

bool Read(MemoryFile& file, IndicatorsData& record) {
  CScopedExecutionTimer timer(u"Loading IndicatorsData");
  StepTrace step("IndicatorsData::Read");
  return ReadVersion(file, kOther) && step(ReadVectorClass(file, record.Indicators));
}

bool Write(const Indicator& record, MemoryFile& file) {
  StepTrace step("Indicator::Write");
  return step(WriteByte(file, record_version::kIndicator)) && step(Write(record.OnWeight, file)) &&
         step(Write(record.OffWeight, file)) && step(Write(record.Rule, file));
}

bool Read(MemoryFile& file, Indicator& record) {
  StepTrace step("Indicator::Read");
  return ReadVersion(file, record_version::kIndicator) && step(Read(file, record.OnWeight)) &&
         step(Read(file, record.OffWeight)) && step(Read(file, record.Rule));
}

bool Write(const Weight& record, MemoryFile& file) {
  StepTrace step("Weight::Write");
  return step(WriteByte(file, kOther)) && step(WriteFloat(file, record.Value));
}

bool Read(MemoryFile& file, Weight& record) {
  StepTrace step("Weight::Read");
  return ReadVersion(file, kOther) && step(ReadFloat(file, record.Value));
}

bool Write(const IndicatorRule& record, MemoryFile& file) {
  StepTrace step("IndicatorRule::Write");
  return step(WriteByte(file, kOther)) && step(WriteCode(file, record.OperatorID)) &&
         step(WriteVectorClass(file, record.Expressions)) &&
         step(WriteInt32(file, record.TDPriority)) && step(Write(record.Category, file));
}

bool Read(MemoryFile& file, IndicatorRule& record) {
  StepTrace step("IndicatorRule::Read");
  return ReadVersion(file, kOther) && step(ReadCode(file, record.OperatorID)) &&
         step(ReadVectorClass(file, record.Expressions)) &&
         step(ReadInt32(file, record.TDPriority)) && step(Read(file, record.Category));
}

bool Write(const RuleCategory& record, MemoryFile& file) {
  return WriteCodeRecord("RuleCategory::Write", record.Code, file);
}

bool Read(MemoryFile& file, RuleCategory& record) {
  return ReadCodeRecord("RuleCategory::Read", file, record.Code);
}

bool Write(const IndicatorExpression& record, MemoryFile& file) {
  StepTrace step("IndicatorExpression::Write");
  return step(WriteByte(file, kOther)) && step(Write(record.FieldID, file)) &&
         step(Write(record.MethodID, file)) && step(Write(record.Value, file));
}

bool Read(MemoryFile& file, IndicatorExpression& record) {
  StepTrace step("IndicatorExpression::Read");
  return ReadVersion(file, kOther) && step(Read(file, record.FieldID)) &&
         step(Read(file, record.MethodID)) && step(Read(file, record.Value));
}

bool Write(const ExpressionField& record, MemoryFile& file) {
  return WriteCodeRecord("ExpressionField::Write", record.Code, file);
}

bool Read(MemoryFile& file, ExpressionField& record) {
  return ReadCodeRecord("ExpressionField::Read", file, record.Code);
}

bool Write(const ExpressionMethod& record, MemoryFile& file) {
  return WriteCodeRecord("ExpressionMethod::Write", record.Code, file);
}

bool Read(MemoryFile& file, ExpressionMethod& record) {
  return ReadCodeRecord("ExpressionMethod::Read", file, record.Code);
}

bool Write(const ExpressionValue& record, MemoryFile& file) {
  StepTrace step("ExpressionValue::Write");
  return step(WriteByte(file, record_version::kExpressionValue)) &&
         step(WriteCode(file, record.ValueType)) && step(WriteWideString(file, record.Value)) &&
         step(WriteWideStringList(file, record.Values));
}

bool Read(MemoryFile& file, ExpressionValue& record) {
  StepTrace step("ExpressionValue::Read");
  uint8_t version = 0;
  if (!ReadByte(file, version)) return false;
  if (version == record_version::kExpressionValueWithoutList) {
    if (!(step(ReadCode(file, record.ValueType)) && step(ReadWideString(file, record.Value)))) {
      return false;
    }
    record.Values.clear();
    SplitAt(record.Value, record.Values, u',');
    return true;
  }
  return version == record_version::kExpressionValue && step(ReadCode(file, record.ValueType)) &&
         step(ReadWideString(file, record.Value)) && step(ReadWideStringList(file, record.Values));
}

}  // namespace rules
