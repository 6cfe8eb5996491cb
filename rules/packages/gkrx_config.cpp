// The package manager's work on the records: compiling, saving, loading and packaging.

#include "rules/packages/gkrx_config.h"

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "frame/trace.h"
#include "rules/io/file_paths.h"
#include "rules/io/memory_file.h"
#include "rules/io/record_encoding.h"
#include "rules/io/rule_counts.h"
#include "rules/io/rule_dispatch.h"
#include "rules/io/scoped_file.h"
#include "rules/packages/cabinet_builder.h"
#include "rules/packages/package_loader.h"
#include "rules/packages/rule_bundle.h"
#include "rules/packages/rule_folder.h"
#include "winplat/lasterror.h"
#include "winplat/text.h"

VN_TRACE_UNIT(0x2f7c19e4, 0x58b3, 0x4a6d, 0xa2, 0x9e, 0x13, 0xc8, 0x64, 0x0f, 0xb7, 0xd5);

namespace rules {

GKRXConfig::GKRXConfig() = default;

GKRXConfig::~GKRXConfig() {
  configEvent_.Close();
  configLock_.Close();
}

// Reads the rule files into the records and saves them as the rules file. A false result comes
// with `errorText` only where the folder check or SaveBinary sets it; the other failures are just
// traced.
bool GKRXConfig::Compile(const char16_t* inputFolder, const char16_t* outputFolder,
                         const char16_t* outputName, std::u16string& errorText, int32_t sleepMs,
                         int32_t linesPerSleep) {
  if (!configuration_) {
    VN_TRACE_ERROR(10, "GKRXConfig::Compile: not initialized");
    return false;
  }
  RuleFolder folder;
  if (!CheckRuleFolder(inputFolder, outputFolder, outputName, errorText, folder)) return false;
  // The old rules file goes before the work starts, so a failed compile can't leave it behind
  // looking like the new result.
  DeleteFileAt(JoinPath(winplat::WideToUtf8(folder.outputFolder), winplat::WideToUtf8(outputName)));

  // The counts are process-wide. They start from zero for this compile, and the saved ones return
  // if it fails, so GetCounts keeps describing the last success.
  const RuleCounts before = GetRuleCounts();
  SetRuleCounts({});
  bool compiled = false;
  try {
    // Saving runs only after the rule files were read successfully. SaveBinary handles its own
    // exceptions, so the handler below serves the reading; `compiled` is then still false and the
    // counts are restored.
    compiled =
        ReadRuleFiles(folder.files, *configuration_.Get(), indicators_, {sleepMs, linesPerSleep}) &&
        SaveBinary(folder.outputFolder.c_str(), outputName, errorText);
  } catch (const std::bad_alloc&) {
    VN_TRACE_ERROR(11, "GKRXConfig::Compile: out of memory");
  }
  if (!compiled) {
    SetRuleCounts(before);
    VN_TRACE_ERROR(12, "GKRXConfig::Compile: failed", inputFolder);
  }
  return compiled;
}

bool GKRXConfig::SaveBinary(const char16_t* outputFolder, const char16_t* outputName,
                            std::u16string& errorText) {
  if (!configuration_) {
    VN_TRACE_ERROR(13, "GKRXConfig::SaveBinary: not initialized");
    return false;
  }
  if (IsMissing(outputFolder) || IsMissing(outputName)) {
    errorText = u"Missing or empty output directory";
    return false;
  }
  try {
    // The whole stream is built in memory first, so records that can't be written never touch the
    // target path.
    MemoryFile file;
    if (!WriteRulesStream(*configuration_.Get(), indicators_, file)) return false;
    return file.SaveFile(
        JoinPath(winplat::WideToUtf8(outputFolder), winplat::WideToUtf8(outputName)));
  } catch (const std::exception& exception) {
    errorText = winplat::Utf8ToWide(exception.what());
    VN_TRACE_ERROR(14, "GKRXConfig::SaveBinary: exception", exception.what());
    return false;
  }
}

bool GKRXConfig::Load(const char16_t* path, std::u16string& errorText, int32_t sleepMs,
                      int32_t linesPerSleep) {
  // A missing path and a failed load give the caller the same text.
  if (IsMissing(path) ||
      !LoadConfigFile(configuration_, path, indicators_, {sleepMs, linesPerSleep})) {
    errorText = u"Could not load file.";
    return false;
  }
  return true;
}

// Works in three steps within the output folder: write the bundle, pack it into the cabinet,
// delete the bundle. The order matters because BuildCabinet reads the bundle from disk.
bool GKRXConfig::CreateGKRXPackage(const char16_t* inputFolder, const char16_t* outputFolder,
                                   const char16_t* packageName, std::u16string& errorText) {
  RuleFolder folder;
  if (!CheckRuleFolder(inputFolder, outputFolder, packageName, errorText, folder)) return false;
  const std::string outputPath = winplat::WideToUtf8(folder.outputFolder);
  const std::string name = winplat::WideToUtf8(packageName);
  // The bundle is written beside the package and removed afterwards: a package of the
  // same name would be removed with it.
  if (name == kBundleFileName) {
    errorText = u"CreateGKRXPackage: Cannot create CAB file";
    return false;
  }
  const std::string bundlePath = JoinPath(outputPath, kBundleFileName);
  const std::string packagePath = JoinPath(outputPath, name);
  // A failed delete is only traced, since BuildCabinet renames its finished cabinet over a package
  // that is still there.
  if (!DeleteFileAt(packagePath)) {
    VN_TRACE_ERROR(15, "CreateGKRXPackage: cannot delete", packagePath, GetLastError());
  }
  if (!WriteBundle(folder.files, bundlePath)) return false;
  // The output folder is both source and target here, and the bundle is the only entry, stored
  // under kBundleFileName.
  if (!BuildCabinet(outputPath, name, outputPath, {kBundleFileName})) {
    errorText = u"CreateGKRXPackage: Cannot create CAB file";
    return false;
  }
  // The package is already complete, so a bundle that stays behind doesn't turn the result into a
  // failure.
  if (!DeleteFileAt(bundlePath)) {
    VN_TRACE_ERROR(16, "CreateGKRXPackage: cannot delete", bundlePath, GetLastError());
  }
  return true;
}

// Reads the process-wide counts and not this object's records, so it works without Init and also
// reports compiles made through other objects.
bool GKRXConfig::GetCounts(uint32_t& urlRules, uint32_t& hostnameRules) {
  const RuleCounts counts = GetRuleCounts();
  urlRules = counts.urlRules;
  hostnameRules = counts.hostnameRules;
  return true;
}

}  // namespace rules
