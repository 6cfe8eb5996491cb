// The core module's value array (IValueArray): numbered elements, each empty or holding
// a DWORD, bool, string or framework object (held with a reference). The array
// locks its own state, so any thread may call it. The test switch ValueArrayFailure
// (configuration.h) makes new arrays or the storing of objects fail.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "frame/object_base.h"
#include "vnLib/Values.h"

namespace vnLib::core::impl {

class CValueArray : public CTalObject<IValueArray, IID_ValueArray> {
 public:
  // Elements beyond this index are refused, so that a stray index cannot exhaust memory.
  static constexpr uint32_t kMaxIndex = (1u << 20) - 1;

  uint32_t GetCount() override;
  uint32_t GetValueType(uint32_t index) override;
  bool GetObject(uint32_t index, ITalBase** object) override;
  bool GetString(uint32_t index, char16_t* buffer, uint32_t chars) override;
  bool GetDword(uint32_t index, uint32_t* value) override;
  bool GetNumber(uint32_t index, int32_t* value) override;
  bool SetObject(uint32_t index, ITalBase* object) override;
  bool SetString(uint32_t index, const char16_t* text) override;
  bool SetDword(uint32_t index, uint32_t value) override;
  bool SetBool(uint32_t index, bool value) override;

 private:
  struct Releaser {
    void operator()(ITalBase* object) const { object->Release(); }
  };
  using ObjectReference = std::unique_ptr<ITalBase, Releaser>;
  struct Dword {
    uint32_t value;
  };
  using Element = std::variant<std::monostate, Dword, bool, std::u16string, ObjectReference>;

  // The element at `index`, or null beyond the end; lock_ is held.
  const Element* Find(uint32_t index) const;
  // The integer of an element, as 32 bits; false when it holds none. lock_ is held.
  bool GetInteger(uint32_t index, uint32_t* value) const;
  // Stores `element` at `index`, growing the array; false past kMaxIndex or when memory
  // ran out.
  bool Store(uint32_t index, Element element);

  std::mutex lock_;
  std::vector<Element> elements_;  // guarded by lock_
};

}  // namespace vnLib::core::impl
