// Fresh rule records for the targets that read into them.
#pragma once

#include <cstdlib>

#include "frame/ref_ptr.h"
#include "rules/configuration.h"
#include "rules/indicators.h"

namespace fuzz {

struct RuleRecords {
  RuleRecords() {
    rules::Configuration* made = nullptr;
    if (rules::CreateConfiguration(&made) != S_OK) std::abort();
    configuration.Assign(made);
    made->Release();
  }
  rules::Configuration& Records() { return *configuration.Get(); }

  CRefPtr<rules::Configuration> configuration;
  rules::IndicatorsData indicators;
};

}  // namespace fuzz
