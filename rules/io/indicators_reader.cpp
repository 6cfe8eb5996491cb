#include <optional>

#include "rules/io/rule_line.h"
#include "rules/io/rule_numbers.h"
#include "rules/io/rule_readers.h"
#include "rules/text_helpers.h"

namespace rules {
namespace {

// The indicator and expression being read; an unfinished one is dropped when the next
// begins or the file ends.
class IndicatorLines {
 public:
  explicit IndicatorLines(IndicatorsData& indicators) : indicators_(indicators) {}

  bool OnLine(const RuleLine& line) {
    const std::string_view tag = line.tag;
    const bool hasValue = !line.value.empty();
    if (tag == "<Indicator>") {
      indicator_.emplace();
    } else if (tag == "<OnWeight>" && indicator_ && hasValue) {
      indicator_->OnWeight.Value = DecimalReal(line.value);
    } else if (tag == "<OffWeight>" && indicator_ && hasValue) {
      indicator_->OffWeight.Value = DecimalReal(line.value);
    } else if (tag == "<TDPriority>" && indicator_ && hasValue) {
      indicator_->Rule.TDPriority = DecimalInteger(line.value);
    } else if (tag == "<Category>" && indicator_ && hasValue) {
      indicator_->Rule.Category.Code = DecimalInteger(line.value);
    } else if (tag == "<OperatorID>" && indicator_ && hasValue) {
      indicator_->Rule.OperatorID = DecimalInteger(line.value);
    } else if (tag == "<Expression>") {
      expression_.emplace();
    } else if (tag == "<FieldID>" && expression_ && hasValue) {
      expression_->FieldID.Code = DecimalInteger(line.value);
    } else if (tag == "<MethodID>" && expression_ && hasValue) {
      expression_->MethodID.Code = DecimalInteger(line.value);
    } else if (tag == "<ValueType>" && expression_ && hasValue) {
      expression_->Value.ValueType = DecimalInteger(line.value);
    } else if (tag == "<Value>" && expression_ && hasValue) {
      expression_->Value.Value = ToLowerCopy(DecodeText(line.value));
      SplitAt(expression_->Value.Value, expression_->Value.Values, u',');
    } else if (tag == "</Expression>" && indicator_ && expression_) {
      indicator_->Rule.Expressions.push_back(std::move(*expression_));
      expression_.reset();
    } else if (tag == "</Indicator>" && indicator_) {
      indicators_.Indicators.push_back(std::move(*indicator_));
      indicator_.reset();
    }
    return true;
  }

 private:
  IndicatorsData& indicators_;
  std::optional<Indicator> indicator_;
  std::optional<IndicatorExpression> expression_;
};

}  // namespace

bool ReadIndicators(std::string_view text, IndicatorsData& indicators) {
  return ReadLinesWith(text, ReadPacing{}, IndicatorLines(indicators));
}

}  // namespace rules
