// ExpatLibrary loads the parser module qtParse.dll and takes its ten Expat functions by
// name. A use that cannot find or load the module fails and the next use tries again; a
// module that lacks one of the functions fails this and every later use without a new
// attempt. The module is never freed. The process-wide instance loads qtParse.dll from
// the folder of the module this code is linked into. Any thread; loading is serialised.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "voradacomm/expat_functions.h"

namespace lumpath {

class ExpatLibrary {
 public:
  // Finds the folder to load qtParse.dll from; false when it cannot be found.
  using FolderFinder = std::function<bool(std::u16string* folder)>;

  explicit ExpatLibrary(FolderFinder findFolder);
  // A parser given by its functions, available at once.
  explicit ExpatLibrary(const ExpatFunctions& functions);
  ExpatLibrary(const ExpatLibrary&) = delete;
  ExpatLibrary& operator=(const ExpatLibrary&) = delete;

  // The ten functions, loading the module first when needed; null when the parser is not
  // available.
  const ExpatFunctions* Functions();

 private:
  enum class State { kNotLoaded, kLoaded, kIncomplete };

  // One attempt to load the module and take its functions.
  void Load();

  std::mutex mutex_;
  FolderFinder findFolder_;
  State state_ = State::kNotLoaded;
  ExpatFunctions functions_{};
};

// The process-wide parser: qtParse.dll of this module's own folder.
ExpatLibrary& ProcessExpatLibrary();

}  // namespace lumpath
