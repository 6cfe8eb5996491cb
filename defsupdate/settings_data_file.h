// QTARNE::CvnSettingsDataFile imports a settings data file into the settings store: the
// parse collects every section first, and only then ReplaceKey empties the key the file
// replaces and writes the sections, each into the key it names. So a file that cannot be
// read whole changes nothing. One thread at a time.
#pragma once

#include <string>
#include <vector>

#include "defsupdate/vns_settings_file_parser.h"
#include "frame/ref_ptr.h"
#include "vnSettings/ISettingsManager.h"

namespace QTARNE {

class CvnSettingsDataFile : public CVNSettingsFileParser {
 public:
  // Works through `manager`, holding a reference to it.
  explicit CvnSettingsDataFile(vnSettings::ISettingsManager6* manager);

  // Empties `key` (looked up by its narrow form; a key that does not exist counts as
  // empty), then writes each section parsed, stored one by one. False at the first step
  // the settings manager refuses; the sections before it stay written.
  bool ReplaceKey(const char* key);

 protected:
  // Keeps the section for ReplaceKey; false without a manager or for a name holding a NUL.
  bool OnSection(const std::u16string& name,
                 const std::vector<CVNSettingsValue>& values) override;

 private:
  struct Section {
    std::u16string name;
    std::vector<CVNSettingsValue> values;
  };

  bool EmptyKey(const char* key);
  bool WriteSection(const Section& section);

  CRefPtr<vnSettings::ISettingsManager6> manager_;
  std::vector<Section> sections_;
};

}  // namespace QTARNE
