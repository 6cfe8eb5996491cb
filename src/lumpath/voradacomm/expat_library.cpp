#include "voradacomm/expat_library.h"

#include "frame/this_module.h"
#include "winplat/lasterror.h"
#include "winplat/modules.h"
#include "winplat/paths.h"

namespace lumpath {
namespace {

constexpr char16_t kParserModule[] = u"qtParse.dll";

template <typename Function>
bool Take(HMODULE module, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(GetProcAddress(module, name));
  return *function != nullptr;
}

bool TakeAll(HMODULE module, ExpatFunctions* f) {
  return Take(module, "XML_ParserCreate", &f->parserCreate) &&
         Take(module, "XML_SetUserData", &f->setUserData) &&
         Take(module, "XML_SetElementHandler", &f->setElementHandler) &&
         Take(module, "XML_SetCharacterDataHandler", &f->setCharacterDataHandler) &&
         Take(module, "XML_Parse", &f->parse) &&
         Take(module, "XML_GetErrorCode", &f->getErrorCode) &&
         Take(module, "XML_ParserFree", &f->parserFree) &&
         Take(module, "XML_GetCurrentLineNumber", &f->getCurrentLineNumber) &&
         Take(module, "XML_GetCurrentColumnNumber", &f->getCurrentColumnNumber) &&
         Take(module, "XML_GetCurrentByteIndex", &f->getCurrentByteIndex);
}

bool ThisModuleFolder(std::u16string* folder) {
  std::u16string path;
  if (vnTal::ThisModule() == nullptr || vnTal::ThisModulePath(&path) != ERROR_SUCCESS) {
    return false;
  }
  *folder = winplat::PathParent(path);
  return true;
}

}  // namespace

ExpatLibrary::ExpatLibrary(FolderFinder findFolder) : findFolder_(std::move(findFolder)) {}

ExpatLibrary::ExpatLibrary(const ExpatFunctions& functions)
    : state_(State::kLoaded), functions_(functions) {}

const ExpatFunctions* ExpatLibrary::Functions() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ == State::kNotLoaded) Load();
  return state_ == State::kLoaded ? &functions_ : nullptr;
}

void ExpatLibrary::Load() {
  std::u16string folder;
  if (!findFolder_(&folder)) return;
  const std::u16string path = winplat::PathJoin(folder, kParserModule);
  const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) return;
  state_ = TakeAll(module, &functions_) ? State::kLoaded : State::kIncomplete;
}

ExpatLibrary& ProcessExpatLibrary() {
  static ExpatLibrary library(ThisModuleFolder);
  return library;
}

}  // namespace lumpath
