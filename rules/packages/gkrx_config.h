// The rules package manager: the one object through which the rest of the system works
// with the site-analysis rules. It compiles the rule files of a definitions folder into a
// rules file, builds and loads rules packages, and offers the two named objects that
// coordinate replacing the rules file with the product's other processes: the mutex
// "LockGKRXConfig" and the announcement event "NewGKRXConfig". An object belongs to one
// thread at a time; the rule counts it reports are process-wide, so compiles within one
// process run one after the other.

#ifndef RULES_PACKAGES_GKRX_CONFIG_H_
#define RULES_PACKAGES_GKRX_CONFIG_H_

#include <cstdint>
#include <string>

#include "frame/ref_ptr.h"
#include "rules/configuration.h"
#include "rules/indicators.h"
#include "rules/rules_cipher.h"
#include "vnLib/SyncObjects.h"
#include "winplat/types.h"

namespace rules {

// Folder and file names are wide (UTF-16) and may be null. `errorText` is overwritten
// when an operation reports its failure in words and left as it was otherwise.
class IGKRXConfig {
 public:
  virtual ~IGKRXConfig() = default;

  // Builds the package outputFolder/packageName: a cabinet holding packed2.dat, the
  // bundle of the ten rule files of inputFolder.
  virtual bool CreateGKRXPackage(const char16_t* inputFolder, const char16_t* outputFolder,
                                 const char16_t* packageName, std::u16string& errorText) = 0;
  // Compiles the ten rule files of inputFolder into the rules file outputFolder/outputName;
  // the readers pause sleepMs (none when negative) before every (linesPerSleep + 1)-th line.
  virtual bool Compile(const char16_t* inputFolder, const char16_t* outputFolder,
                       const char16_t* outputName, std::u16string& errorText, int32_t sleepMs,
                       int32_t linesPerSleep) = 0;
  // Loads a compiled rules file, or a package when the path ends with ".zip".
  virtual bool Load(const char16_t* path, std::u16string& errorText, int32_t sleepMs,
                    int32_t linesPerSleep) = 0;
  // Writes the records as the rules file outputFolder/outputName.
  virtual bool SaveBinary(const char16_t* outputFolder, const char16_t* outputName,
                          std::u16string& errorText) = 0;
  // Announces a new rules file: sets, then at once resets, "NewGKRXConfig".
  virtual void Pulse() = 0;
  // take: acquires "LockGKRXConfig", waiting in 500 ms slices and giving up when `abort`
  // is signalled; otherwise releases it.
  virtual bool Lock(HANDLE abort, bool take) = 0;
  // The URL-rule and host-name-rule counts of the last successful compile in the process.
  virtual bool GetCounts(uint32_t& urlRules, uint32_t& hostnameRules) = 0;
};

class GKRXConfig final : public IGKRXConfig {
 public:
  // Prepares the cipher; no records and no named objects yet.
  GKRXConfig();
  // Closes the event and the mutex (releasing a lock still held), then drops the records.
  ~GKRXConfig() override;
  GKRXConfig(const GKRXConfig&) = delete;
  GKRXConfig& operator=(const GKRXConfig&) = delete;

  // Opens the existing event "NewGKRXConfig" (E_FAIL when there is none) and makes the
  // records (E_OUTOFMEMORY). Compile, Load, SaveBinary and Pulse need it to succeed.
  HRESULT Init();

  bool CreateGKRXPackage(const char16_t* inputFolder, const char16_t* outputFolder,
                         const char16_t* packageName, std::u16string& errorText) override;
  bool Compile(const char16_t* inputFolder, const char16_t* outputFolder,
               const char16_t* outputName, std::u16string& errorText, int32_t sleepMs,
               int32_t linesPerSleep) override;
  bool Load(const char16_t* path, std::u16string& errorText, int32_t sleepMs,
            int32_t linesPerSleep) override;
  bool SaveBinary(const char16_t* outputFolder, const char16_t* outputName,
                  std::u16string& errorText) override;
  void Pulse() override;
  bool Lock(HANDLE abort, bool take) override;
  bool GetCounts(uint32_t& urlRules, uint32_t& hostnameRules) override;

 private:
  // Acquires the mutex; false, holding nothing, when `abort` ends the wait.
  bool TakeLock(HANDLE abort);

  CipherSetUp cipherSetUp_;
  CRefPtr<Configuration> configuration_;
  IndicatorsData indicators_;
  vnLib::CEvent configEvent_;
  // Holds a handle only between a take and the matching give-back.
  vnLib::CMutex configLock_;
};

}  // namespace rules

#endif  // RULES_PACKAGES_GKRX_CONFIG_H_
