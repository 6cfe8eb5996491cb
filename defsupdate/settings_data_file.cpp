/*
 * Turns the sections gathered by the parser into writes to the settings store. OnSection only
 * copies into sections_; ReplaceKey then empties the given key and writes the copies in file
 * order. Call ReplaceKey only after Parse has returned true: a stopped parse leaves the earlier
 * sections in sections_, and nothing here clears them.
 */
#include "defsupdate/settings_data_file.h"

#include "frame/trace.h"

// {5E7A1C94-D3B8-4F60-92AE-0C6B84F13D27}
VN_TRACE_UNIT(0x5E7A1C94, 0xD3B8, 0x4F60, 0x92, 0xAE, 0x0C, 0x6B, 0x84, 0xF1, 0x3D, 0x27)

namespace QTARNE {
namespace {

using vnSettings::ISettings;

// Stores `value` in `settings`; a value of type kNone stores nothing.
VNRESULT PutValue(ISettings* settings, const CVNSettingsValue& value) {
  const char16_t* name = value.name().c_str();
  switch (value.type()) {
    case CVNSettingsValue::kString:
      return settings->PutString(name, value.text().c_str());
    case CVNSettingsValue::kDword:
      return settings->PutDword(name, value.dword());
    case CVNSettingsValue::kBinary:
      return settings->PutBinary(name, value.bytes().data(), value.byteCount());
    case CVNSettingsValue::kNone:
      break;
  }
  return VN_OK;
}

}  // namespace

CvnSettingsDataFile::CvnSettingsDataFile(vnSettings::ISettingsManager6* manager) {
  manager_.Assign(manager);
}

bool CvnSettingsDataFile::OnSection(const std::u16string& name,
                                    const std::vector<CVNSettingsValue>& values) {
  // The name is later passed on as c_str(), which would end at the NUL and name a different key.
  if (!manager_ || name.find(u'\0') != std::u16string::npos) return false;
  sections_.push_back({name, values});
  return true;
}

bool CvnSettingsDataFile::ReplaceKey(const char* key) {
  if (!manager_ || key == nullptr || !EmptyKey(key)) return false;
  for (const Section& section : sections_) {
    if (!WriteSection(section)) return false;
  }
  return true;
}

bool CvnSettingsDataFile::EmptyKey(const char* key) {
  CRefPtr<ISettings> settings;
  const VNRESULT found = manager_->GetSettingsA(key, settings.Receive());
  // Only this code means there is nothing to clear; another failure stops ReplaceKey before a
  // section is written.
  if (found == VN_E_SETTINGS_NOT_FOUND) return true;
  if (found < 0 || !settings) {
    VN_TRACE_ERROR(10, key, found);
    return false;
  }
  CRefPtr<vnSettings::ISettingsReset> reset;
  if (settings->QueryInterface(&vnSettings::IID_SettingsReset, reset.ReceiveAny()) < 0 ||
      !reset) {
    VN_TRACE_ERROR(11, key);
    return false;
  }
  const VNRESULT cleared = reset->Clear();
  // The cleared object still has to be handed back through PutSettings. A failed Clear skips that
  // and supplies the code to trace.
  const VNRESULT stored = cleared < 0 ? cleared : manager_->PutSettings(reset.Get(), 1);
  if (stored < 0) {
    VN_TRACE_ERROR(12, key, stored);
    return false;
  }
  return true;
}

bool CvnSettingsDataFile::WriteSection(const Section& section) {
  CRefPtr<ISettings> settings;
  VNRESULT result = manager_->CreateSettings(section.name.c_str(), settings.Receive());
  // Success without an object becomes a failure here, so the steps below never use a null pointer.
  if (result >= 0 && !settings) result = VN_E_FAIL;
  // The test of result ends the loop at the first refused value, and PutSettings is then skipped
  // for the whole section.
  for (auto value = section.values.begin(); result >= 0 && value != section.values.end();
       ++value) {
    result = PutValue(settings.Get(), *value);
  }
  if (result >= 0) result = manager_->PutSettings(settings.Get());
  if (result < 0) {
    VN_TRACE_ERROR(13, section.name, result);
    return false;
  }
  return true;
}

}  // namespace QTARNE
