#include "rules/packages/package_loader.h"

#include <exception>
#include <string_view>
#include <vector>

#include "frame/trace.h"
#include "rules/io/file_paths.h"
#include "rules/io/memory_file.h"
#include "rules/io/record_encoding.h"
#include "rules/io/rule_dispatch.h"
#include "rules/io/rule_files.h"
#include "rules/packages/cabinet_extractor.h"
#include "rules/packages/rule_bundle.h"
#include "rules/packages/scoped_temp_folder.h"
#include "rules/scoped_execution_timer.h"
#include "rules/text_helpers.h"
#include "winplat/text.h"

VN_TRACE_UNIT(0x6b82f0c3, 0xa4d1, 0x4e96, 0x8d, 0x27, 0xc1, 0x5e, 0x93, 0x0a, 0x7f, 0xb8);

namespace rules {
namespace {

constexpr std::string_view kPackageEnding = ".zip";

bool IsPackagePath(const std::string& path) {
  return path.size() >= kPackageEnding.size() &&
         ToLowerCopy(std::string_view(path).substr(path.size() - kPackageEnding.size())) ==
             kPackageEnding;
}

// Reads a compiled rules file into the records as they are.
bool ReadCompiledFile(const std::string& path, Configuration& configuration,
                      IndicatorsData& indicators) {
  MemoryFile file;
  if (!file.LoadFile(path)) {
    VN_TRACE_ERROR(10, "ReadCompiledFile: MemoryFile::LoadFile failed", path);
    return false;
  }
  if (!Read(file, configuration)) {
    VN_TRACE_ERROR(11, "ReadCompiledFile: Configuration::Read failed", path);
    return false;
  }
  if (!Read(file, indicators)) {
    VN_TRACE_ERROR(12, "ReadCompiledFile: IndicatorsData::Read failed", path);
    return false;
  }
  return true;
}

// Extracts the package into a private folder and unpacks what it carries into fresh
// records, which replace the caller's once everything was read.
bool LoadPackage(const std::string& path, CRefPtr<Configuration>& configuration,
                 IndicatorsData& indicators, ReadPacing pacing) {
  const ScopedTempFolder folder;
  if (!folder.IsMade()) return false;
  if (!CabExtract(folder.Path(), path)) {
    VN_TRACE_ERROR(13, "LoadRulesFromPath: CabExtract failed", path);
    return false;
  }
  // The bundle is preferred.
  std::string extracted = JoinPath(folder.Path(), kBundleFileName);
  if (!IsRegularFile(extracted)) extracted = JoinPath(folder.Path(), kCompiledFileName);
  if (!IsRegularFile(extracted)) {
    VN_TRACE_ERROR(14, "LoadRulesFromPath: the package holds no rules", path);
    return false;
  }
  Configuration* made = nullptr;
  if (CreateConfiguration(&made) != S_OK) {
    VN_TRACE_ERROR(15, "LoadRulesFromPath: out of memory", path);
    return false;
  }
  CRefPtr<Configuration> fresh;
  fresh.Assign(made);
  made->Release();
  IndicatorsData freshIndicators;
  if (!Unpack(extracted, *fresh.Get(), freshIndicators, pacing)) return false;
  configuration.Assign(fresh.Get());
  indicators = std::move(freshIndicators);
  return true;
}

}  // namespace

bool LoadConfigFile(CRefPtr<Configuration>& configuration, const std::u16string& path,
                    IndicatorsData& indicators, ReadPacing pacing) {
  CScopedExecutionTimer timer(u"LoadConfigFile");
  if (!FileExists(path)) {
    VN_TRACE_ERROR(16, "LoadConfigFile: no such file", path);
    return false;
  }
  const bool loaded =
      LoadRulesFromPath(winplat::WideToUtf8(path), configuration, indicators, pacing);
  if (loaded) {
    VN_TRACE_INFO(17, "LoadConfigFile: loaded", path);
  } else {
    VN_TRACE_INFO(18, "LoadConfigFile: not loaded", path);
  }
  return loaded;
}

bool LoadRulesFromPath(const std::string& path, CRefPtr<Configuration>& configuration,
                       IndicatorsData& indicators, ReadPacing pacing) {
  if (!configuration) {
    VN_TRACE_ERROR(19, "LoadRulesFromPath: no records", path);
    return false;
  }
  if (!FileExists(path)) {
    VN_TRACE_ERROR(20, "LoadRulesFromPath: no such file", path);
    return false;
  }
  if (!IsPackagePath(path)) return ReadCompiledFile(path, *configuration.Get(), indicators);
  return LoadPackage(path, configuration, indicators, pacing);
}

bool Unpack(const std::string& path, Configuration& configuration, IndicatorsData& indicators,
            ReadPacing pacing) {
  CScopedExecutionTimer timer(u"Unpack");
  if (path.empty()) return false;
  try {
    if (FileNameOf(path).find("3.") != std::string::npos) {
      return ReadCompiledFile(path, configuration, indicators) &&
             configuration.InitFastTagsSearching();
    }
    std::vector<BundleFile> files;
    if (!ReadBundleFile(path, files)) {
      VN_TRACE_ERROR(21, "Unpack: cannot read the bundle", path);
      return false;
    }
    if (!ReadRuleBundle(files, configuration, indicators, pacing)) {
      VN_TRACE_ERROR(22, "Unpack: ReadRuleBundle failed", path);
      return false;
    }
    return configuration.InitFastTagsSearching();
  } catch (const std::exception& exception) {
    VN_TRACE_ERROR(23, "Unpack: exception", path, exception.what());
    return false;
  }
}

}  // namespace rules
