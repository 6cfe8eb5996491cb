// The indicator records of Indicators.xml: IndicatorsData holds the indicators, each an
// on and off weight with a rule of expressions. The integer codes are stored for other
// components and never interpreted here. Plain values; one thread at a time.

#ifndef RULES_INDICATORS_H_
#define RULES_INDICATORS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace rules {

struct Weight {
  float Value = 2.0f;
};

struct RuleCategory {
  int32_t Code = 8;
};

struct ExpressionField {
  int32_t Code = 0;
};

struct ExpressionMethod {
  int32_t Code = 0;
};

struct ExpressionValue {
  int32_t ValueType = 2;
  // The tag's text, entity-decoded and lower-cased.
  std::u16string Value;
  // `Value` split at ','.
  std::vector<std::u16string> Values;
};

struct IndicatorExpression {
  ExpressionField FieldID;
  ExpressionMethod MethodID;
  ExpressionValue Value;
};

struct IndicatorRule {
  int32_t OperatorID = 0;
  std::vector<IndicatorExpression> Expressions;
  int32_t TDPriority = 0;
  RuleCategory Category;
};

struct Indicator {
  Weight OnWeight;
  Weight OffWeight;
  IndicatorRule Rule;
};

struct IndicatorsData {
  std::vector<Indicator> Indicators;
};

}  // namespace rules

#endif  // RULES_INDICATORS_H_
