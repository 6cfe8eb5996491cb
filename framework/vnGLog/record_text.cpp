/*
 * Renders a value array as one line of text by recursion: ArrayText walks the elements,
 * ElementText picks the form by type code, and ObjectText leads back into ArrayText when an object
 * turns out to be another array. The depth is passed along as a parameter, so no state outlives a
 * call. A part past a limit becomes a marker and the rest of the record is still written.
 */
#include "framework/vnGLog/record_text.h"

#include <vector>

#include "frame/ref_ptr.h"
#include "winplat/format.h"
#include "winplat/text.h"

namespace vnglog {
namespace {

constexpr char kElided[] = "<...>";

std::string Quoted(std::u16string_view text) {
  std::u16string escaped;
  for (const char16_t c : text) {
    switch (c) {
      case u'"':
        escaped += u"\\\"";
        break;
      case u'\\':
        escaped += u"\\\\";
        break;
      case u'\n':
        escaped += u"\\n";
        break;
      case u'\r':
        escaped += u"\\r";
        break;
      case u'\t':
        escaped += u"\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          escaped += winplat::FormatW(u"\\u%04X", static_cast<uint32_t>(c));
        } else {
          escaped.push_back(c);
        }
    }
  }
  return '"' + winplat::WideToUtf8(escaped) + '"';
}

// The string of element `index`, read into a buffer that grows up to kMaxStringChars.
std::string StringText(IValueArray* array, uint32_t index) {
  // The size doubles from 256 and lands exactly on 65536 after eight steps; a refusal at that size
  // gives the marker.
  for (uint32_t chars = 256;; chars *= 2) {
    std::vector<char16_t> buffer(chars);
    if (array->GetString(index, buffer.data(), chars)) return Quoted(buffer.data());
    if (chars >= kMaxStringChars) return kElided;
  }
}

std::string ArrayText(IValueArray* array, int depth);

std::string ObjectText(IValueArray* array, uint32_t index, int depth) {
  CRefPtr<ITalBase> object;
  if (!array->GetObject(index, object.Receive()) || !object) return "<object>";
  CRefPtr<IValueArray> nested;
  if (object->QueryInterface(&IID_ValueArray, nested.ReceiveAny()) < 0 || !nested) {
    return "<object>";
  }
  return ArrayText(nested.Get(), depth + 1);
}

std::string ElementText(IValueArray* array, uint32_t index, int depth) {
  uint32_t dword = 0;
  switch (array->GetValueType(index)) {
    case kValueEmpty:
      return "-";
    case kValueBool:
      // A failed read shows as false here, while a DWORD that cannot be read shows as the marker.
      return array->GetDword(index, &dword) && dword != 0 ? "true" : "false";
    case kValueDword:
      return array->GetDword(index, &dword) ? std::to_string(dword) : kElided;
    case kValueString:
      return StringText(array, index);
    case kValueObject:
      return ObjectText(array, index, depth);
    default:
      return kElided;
  }
}

std::string ArrayText(IValueArray* array, int depth) {
  // The record itself is depth 0, so depth 8 is still written and depth 9 is not. This also ends
  // the recursion for an array that contains itself.
  if (depth > kMaxDepth) return kElided;
  std::string text = "[";
  const uint32_t count = array->GetCount();
  for (uint32_t index = 0; index < count; ++index) {
    if (index > 0) text += ", ";
    text += ElementText(array, index, depth);
  }
  return text + "]";
}

}  // namespace

std::string RecordText(IValueArray* record) { return ArrayText(record, 0); }

}  // namespace vnglog
