// The core module's value objects: a string object, a buffer object holding a byte
// buffer, and IValueArray, the framework's array of numbered, typed values carried by
// update-engine events, log records and IPC command data. They are framework objects
// made by the core module (CreateStringObject, CreateArrayObject, CreateBufferObject),
// each handed out with one reference. Every object locks its own state, so any thread
// may call it; a text or byte pointer it hands out stays valid until the next change.
#pragma once

#include <cstdint>

#include "ITalBase.h"
#include "vnLib/ByteBuffer.h"

namespace vnLib {

// {6136A264-F8A5-4759-91B3-782DBF78A4AE}
inline constexpr _TALGUID IID_StringObject = {
    0x6136A264, 0xF8A5, 0x4759, {0x91, 0xB3, 0x78, 0x2D, 0xBF, 0x78, 0xA4, 0xAE}};
// {D0B6BF1C-83F2-4A50-A3B9-1BF710163DC5}
inline constexpr _TALGUID IID_BufferObject = {
    0xD0B6BF1C, 0x83F2, 0x4A50, {0xA3, 0xB9, 0x1B, 0xF7, 0x10, 0x16, 0x3D, 0xC5}};

class IStringObject : public ITalBase {
 public:
  // Slot 3. The text, zero-terminated.
  virtual const char16_t* GetString() = 0;
  // Slot 4. The text's length in characters.
  virtual uint32_t GetLength() = 0;
  // Slot 5. Replaces the text (null gives an empty text); false, text unchanged, when
  // memory ran out.
  virtual bool SetString(const char16_t* text) = 0;

 protected:
  ~IStringObject() = default;
};

class IBufferObject : public ITalBase {
 public:
  // Slot 3. Resizes the byte buffer (leading bytes kept, new bytes zero); false when
  // memory ran out.
  virtual bool SetSize(uint32_t bytes) = 0;
  // Slot 4. The number of bytes held.
  virtual uint32_t GetSize() = 0;
  // Slot 5. The object's byte buffer; it lives as long as the object.
  virtual CByteBuffer* GetByteBuffer() = 0;

 protected:
  ~IBufferObject() = default;
};

}  // namespace vnLib

// {9958D891-C319-4C6C-BEB9-F9BFB37EA493}
inline constexpr _TALGUID IID_ValueArray = {
    0x9958D891, 0xC319, 0x4C6C, {0xBE, 0xB9, 0xF9, 0xBF, 0xB3, 0x7E, 0xA4, 0x93}};

// Type codes of IValueArray elements.
enum ValueType : uint32_t {
  kValueEmpty = 0,
  kValueBool = 11,
  kValueObject = 13,  // a framework object, held with a reference
  kValueString = 14,
  kValueDword = 19,  // unsigned 32-bit
};

// Numbered elements (indexes 0 to 1048575), each empty or holding one typed value.
// Setting an element beyond the end grows the array with empty elements; GetDword and
// GetNumber read a DWORD or a bool (as 1 or 0). Slots the framework defines but nothing
// here uses keep their places and answer false.
class IValueArray : public ITalBase {
 public:
  // Slot 3. The number of elements (the highest index set, plus one).
  virtual uint32_t GetCount() = 0;
  virtual bool ReservedSlot4() { return false; }
  virtual bool ReservedSlot5() { return false; }
  // Slot 6. The type code of element `index`; kValueEmpty beyond the end.
  virtual uint32_t GetValueType(uint32_t index) = 0;
  virtual bool ReservedSlot7() { return false; }
  virtual bool ReservedSlot8() { return false; }
  virtual bool ReservedSlot9() { return false; }
  virtual bool ReservedSlot10() { return false; }
  virtual bool ReservedSlot11() { return false; }
  virtual bool ReservedSlot12() { return false; }
  // Slot 13. The object of element `index` with one reference for the caller.
  virtual bool GetObject(uint32_t index, ITalBase** object) = 0;
  virtual bool ReservedSlot14() { return false; }
  virtual bool ReservedSlot15() { return false; }
  virtual bool ReservedSlot16() { return false; }
  virtual bool ReservedSlot17() { return false; }
  // Slot 18. Copies the string of element `index` with its terminator into `buffer` of
  // `chars` characters; false when the element is no string or does not fit.
  virtual bool GetString(uint32_t index, char16_t* buffer, uint32_t chars) = 0;
  virtual bool ReservedSlot19() { return false; }
  virtual bool ReservedSlot20() { return false; }
  virtual bool ReservedSlot21() { return false; }
  virtual bool ReservedSlot22() { return false; }
  virtual bool ReservedSlot23() { return false; }
  virtual bool ReservedSlot24() { return false; }
  virtual bool ReservedSlot25() { return false; }
  // Slot 26. The DWORD (or bool) of element `index`.
  virtual bool GetDword(uint32_t index, uint32_t* value) = 0;
  // Slot 27. The DWORD (or bool) of element `index` as a signed 32-bit value.
  virtual bool GetNumber(uint32_t index, int32_t* value) = 0;
  virtual bool ReservedSlot28() { return false; }
  virtual bool ReservedSlot29() { return false; }
  virtual bool ReservedSlot30() { return false; }
  virtual bool ReservedSlot31() { return false; }
  virtual bool ReservedSlot32() { return false; }
  // Slot 33. Stores `object` with a reference of the array's own; null empties the element.
  virtual bool SetObject(uint32_t index, ITalBase* object) = 0;
  virtual bool ReservedSlot34() { return false; }
  virtual bool ReservedSlot35() { return false; }
  // Slot 36. Stores a copy of `text` (null stores an empty text).
  virtual bool SetString(uint32_t index, const char16_t* text) = 0;
  virtual bool ReservedSlot37() { return false; }
  virtual bool ReservedSlot38() { return false; }
  virtual bool ReservedSlot39() { return false; }
  virtual bool ReservedSlot40() { return false; }
  virtual bool ReservedSlot41() { return false; }
  virtual bool ReservedSlot42() { return false; }
  // Slot 43. Stores an unsigned 32-bit value.
  virtual bool SetDword(uint32_t index, uint32_t value) = 0;
  // Slot 44. Stores a bool.
  virtual bool SetBool(uint32_t index, bool value) = 0;

 protected:
  ~IValueArray() = default;
};

namespace vnLib {

// A new string object holding a copy of `text` (null: empty), or null when memory ran out.
IStringObject* CreateStringObject(const char16_t* text);
// A new, empty value array, or null when memory ran out.
IValueArray* CreateArrayObject();
// A new buffer object with an empty byte buffer, or null when memory ran out.
IBufferObject* CreateBufferObject();

}  // namespace vnLib
