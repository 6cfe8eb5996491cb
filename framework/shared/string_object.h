// The framework's string object (vnLib::IStringObject), made by the core module's
// CreateStringObject and by the settings manager's GetStringObject. It locks its own
// text, so any thread may call it; the text pointer it hands out stays valid until the
// next SetString.
#pragma once

#include <mutex>
#include <string>

#include "frame/object_base.h"
#include "vnLib/Values.h"

namespace vnframework {

class CStringObject : public CTalObject<vnLib::IStringObject, vnLib::IID_StringObject> {
 public:
  // A new object holding a copy of `text` (null: empty) with one reference for the
  // caller; null when memory ran out.
  static vnLib::IStringObject* Create(const char16_t* text) noexcept;

  const char16_t* GetString() override;
  uint32_t GetLength() override;
  bool SetString(const char16_t* text) override;

 private:
  std::mutex lock_;
  std::u16string text_;  // guarded by lock_
};

}  // namespace vnframework
