#include "framework/vnLib/value_array.h"

#include <new>
#include <sstream>
#include <string>

#include "framework/vnLib/configuration.h"
#include "framework/vnLib/operations.h"
#include "winplat/format.h"
#include "winplat/text.h"

namespace vnLib::core::impl {
namespace {

// The words of the test switch ValueArrayFailure; none when it is not set.
std::istringstream FailureSwitch() {
  const std::optional<std::u16string> value = ConfigValue(u"ValueArrayFailure");
  return std::istringstream(value ? winplat::WideToUtf8(*value) : std::string());
}

bool IsValueArray(ITalBase* object) {
  void* array = nullptr;
  if (object->QueryInterface(&IID_ValueArray, &array) < 0 || array == nullptr) return false;
  static_cast<IValueArray*>(array)->Release();
  return true;
}

// True when the switch says "CreateArrayObject".
bool CreationSwitchedOff() {
  return NoThrow(false, [] {
    std::istringstream words = FailureSwitch();
    std::string operation;
    return words >> operation && operation == "CreateArrayObject";
  });
}

// True when the switch says "SetObject N" for this element `index`, or "SetObject N
// array" and `object` is a value array.
bool StoreSwitchedOff(uint32_t index, ITalBase* object) {
  return NoThrow(false, [&] {
    std::istringstream words = FailureSwitch();
    std::string operation;
    uint32_t element = 0;
    if (!(words >> operation >> element) || operation != "SetObject" || element != index) {
      return false;
    }
    std::string kind;
    return !(words >> kind) || (kind == "array" && IsValueArray(object));
  });
}

}  // namespace

uint32_t CValueArray::GetCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return static_cast<uint32_t>(elements_.size());
}

uint32_t CValueArray::GetValueType(uint32_t index) {
  std::lock_guard<std::mutex> hold(lock_);
  const Element* element = Find(index);
  if (element == nullptr) return kValueEmpty;
  constexpr uint32_t kTypes[] = {kValueEmpty, kValueDword, kValueBool, kValueString, kValueObject};
  return kTypes[element->index()];
}

bool CValueArray::GetObject(uint32_t index, ITalBase** object) {
  if (object == nullptr) return false;
  std::lock_guard<std::mutex> hold(lock_);
  const Element* element = Find(index);
  const auto* held = element != nullptr ? std::get_if<ObjectReference>(element) : nullptr;
  if (held == nullptr) return false;
  *object = held->get();
  (*object)->AddRef();
  return true;
}

bool CValueArray::GetString(uint32_t index, char16_t* buffer, uint32_t chars) {
  if (buffer == nullptr) return false;
  std::lock_guard<std::mutex> hold(lock_);
  const Element* element = Find(index);
  const auto* text = element != nullptr ? std::get_if<std::u16string>(element) : nullptr;
  return text != nullptr && winplat::CopyToWideBuffer(*text, buffer, chars);
}

bool CValueArray::GetDword(uint32_t index, uint32_t* value) {
  if (value == nullptr) return false;
  std::lock_guard<std::mutex> hold(lock_);
  return GetInteger(index, value);
}

bool CValueArray::GetNumber(uint32_t index, int32_t* value) {
  if (value == nullptr) return false;
  std::lock_guard<std::mutex> hold(lock_);
  uint32_t bits = 0;
  if (!GetInteger(index, &bits)) return false;
  *value = static_cast<int32_t>(bits);
  return true;
}

bool CValueArray::SetObject(uint32_t index, ITalBase* object) {
  if (object == nullptr) return Store(index, std::monostate{});
  if (StoreSwitchedOff(index, object)) return false;
  object->AddRef();
  return Store(index, ObjectReference(object));
}

bool CValueArray::SetString(uint32_t index, const char16_t* text) {
  return NoThrow(false, [&] { return Store(index, std::u16string(text != nullptr ? text : u"")); });
}

bool CValueArray::SetDword(uint32_t index, uint32_t value) { return Store(index, Dword{value}); }

bool CValueArray::SetBool(uint32_t index, bool value) { return Store(index, value); }

const CValueArray::Element* CValueArray::Find(uint32_t index) const {
  return index < elements_.size() ? &elements_[index] : nullptr;
}

bool CValueArray::GetInteger(uint32_t index, uint32_t* value) const {
  const Element* element = Find(index);
  if (element == nullptr) return false;
  if (const auto* dword = std::get_if<Dword>(element)) {
    *value = dword->value;
  } else if (const auto* flag = std::get_if<bool>(element)) {
    *value = *flag ? 1 : 0;
  } else {
    return false;
  }
  return true;
}

bool CValueArray::Store(uint32_t index, Element element) {
  if (index > kMaxIndex) return false;
  std::lock_guard<std::mutex> hold(lock_);
  return NoThrow(false, [&] {
    if (index >= elements_.size()) elements_.resize(index + 1);
    elements_[index] = std::move(element);
    return true;
  });
}

IValueArray* CreateArrayObject() noexcept {
  if (CreationSwitchedOff()) return nullptr;
  auto* object = new (std::nothrow) CValueArray;
  if (object != nullptr) object->AddRef();
  return object;
}

}  // namespace vnLib::core::impl
