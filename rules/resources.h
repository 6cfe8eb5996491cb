// The Resources record: the update-service settings read from Resources.xml. A plain
// value; one thread at a time.

#ifndef RULES_RESOURCES_H_
#define RULES_RESOURCES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace rules {

struct Resources {
  std::u16string Server;
  std::u16string ConfigFile;
  int32_t DownloadFrequency = 0;
  int32_t RegistrationFrequency = 0;
  std::u16string Group;
  std::u16string RegistrationURL;
  // The raw lines of the upgrade block, its tag lines included.
  std::u16string Upgrade;
  std::vector<std::u16string> QTAEBrands;
  std::vector<std::u16string> QTAEBrandIDs;
};

}  // namespace rules

#endif  // RULES_RESOURCES_H_
