// The rules-file step of a definitions run: the ten XML rule files of the definitions
// folder are compiled into a temporary file of the data folder, which then replaces the
// rules file hppw.dat under the cross-process lock "LockGKRXConfig"; the new file is
// announced through "NewGKRXConfig" and the compile's rule counts go to the settings
// store. Runs on the definitions job thread; two steps in one process must not overlap.
#pragma once

#include "rules/packages/gkrx_config.h"
#include "winplat/types.h"

// The rules file in the data folder.
inline constexpr char16_t kRulesFileName[] = u"hppw.dat";

// Rebuilds hppw.dat of `dataFolder` from the rule files of `defsFolder`; `abort` (the job
// thread's exit event) ends the wait for the lock. S_OK; E_OUTOFMEMORY when the package
// manager cannot be made or the announcement event does not exist; E_UNEXPECTED when
// the compile, the lock or the replacement fails; the statistics' failure otherwise.
// hppw.dat is replaced whole or stays as it was, and the temporary file never stays.
HRESULT UpdateRulesFile(const char16_t* defsFolder, const char16_t* dataFolder, HANDLE abort);

// Writes the URL-rule and host-name-rule counts of the last compile as
// "AntiPhishingConfigNumURLRules" and "AntiPhishingConfigNumHostnameRules" of
// "Dynamic\QTA\Settings\Statistics": S_OK or E_FAIL.
HRESULT WriteRuleStatistics(rules::IGKRXConfig& config);
