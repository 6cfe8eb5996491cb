#include "frame/product_info.h"

#include <array>

#include "frame/managed_loader.h"
#include "frame/ref_ptr.h"
#include "frame/settings_manager_helper.h"
#include "frame/trace.h"
#include "vnLib/Paths.h"
#include "winplat/text.h"

// {3B8D5E27-A4C1-4F06-B9E2-71D04A6C83F5}
VN_TRACE_UNIT(0x3B8D5E27, 0xA4C1, 0x4F06, 0xB9, 0xE2, 0x71, 0xD0, 0x4A, 0x6C, 0x83, 0xF5)

namespace qt {
namespace {

// One edition: the identifier its install-cache folder is named by, its name, and an
// optional second name that the sibling product's layout selects; each name is marked
// when the edition turns the product's search features off by default.
struct EditionRow {
  std::u16string_view id;
  std::u16string_view edition;
  bool editionSearchOff;
  std::u16string_view secondEdition;  // empty: none
  bool secondSearchOff;
};

// Tried in this order; identifiers compare without regard to case.
constexpr EditionRow kEditions[] = {
    {u"00000000", u"Standard", false, u"", false},
    {u"0A1F3C52", u"Premium", false, u"", false},
    {u"1B7E44D0", u"Family", false, u"", false},
    {u"2C09A6E1", u"Suite", true, u"", false},
    {u"3D5B1F73", u"Partner", false, u"PartnerZPH", true},
    {u"4E62C8A4", u"Enterprise", true, u"", false},
    {u"5F3D9B15", u"Education", true, u"", false},
};

// The settings key and value of the sibling product's layout.
constexpr char16_t kLayoutKey[] = u"ZPH\\Support\\ProductInformation";
constexpr char16_t kLayoutValue[] = u"LayoutType";
// The characters read of the layout value.
constexpr uint32_t kLayoutChars = 128;

// `path` reduced to one name: everything from its last separator on is cut, then
// everything up to the separator before that. So "/x/00000000/cache" gives "00000000"
// and "/x/00000000/" gives "00000000" too; empty without two separators.
std::u16string_view EditionFolderName(std::u16string_view path) {
  const size_t last = path.rfind(u'/');
  if (last == std::u16string_view::npos) return {};
  const std::u16string_view parent = path.substr(0, last);
  const size_t before = parent.rfind(u'/');
  return before == std::u16string_view::npos ? std::u16string_view() : parent.substr(before + 1);
}

}  // namespace

const std::u16string& CProductInfo::GetEdition() {
  if (!edition_.empty()) return edition_;
  std::u16string cacheFolder;
  if (!vnLib::ExpandPathMacros(u"%INSTALLCACHEDIR%", cacheFolder)) {
    VN_TRACE_ERROR(24);
    return edition_;
  }
  const std::u16string_view id = EditionFolderName(cacheFolder);
  for (const EditionRow& row : kEditions) {
    if (!winplat::EqualsNoCase(row.id, id)) continue;
    edition_ = row.edition;
    if (!row.secondEdition.empty() && SiblingLayoutIs(row.secondEdition)) {
      edition_ = row.secondEdition;
    }
    break;
  }
  return edition_;
}

bool CProductInfo::TurnsSearchOff(std::u16string_view edition) {
  for (const EditionRow& row : kEditions) {
    if ((row.editionSearchOff && winplat::EqualsNoCase(row.edition, edition)) ||
        (row.secondSearchOff && winplat::EqualsNoCase(row.secondEdition, edition))) {
      return true;
    }
  }
  return false;
}

bool CProductInfo::SiblingLayoutIs(std::u16string_view secondName) {
  CRefPtr<vnSettings::ISettingsManager6> manager;
  vnSettings::CManagedSettingsManager6Helper creator;
  const VNRESULT created =
      creator.CreateObject(CTalInterfaceManagedLoader::GetSharedLoader(), manager.Receive());
  if (created < 0 || !manager) {
    VN_TRACE_ERROR(25, created);
    return false;
  }
  CRefPtr<vnSettings::ISettings> settings;
  const VNRESULT opened = manager->GetSettings(kLayoutKey, settings.Receive());
  if (opened < 0 || !settings) {
    VN_TRACE_ERROR(26, opened);
    return false;
  }
  std::array<char16_t, kLayoutChars> layout{};
  uint32_t chars = kLayoutChars;
  const VNRESULT read = settings->GetString(kLayoutValue, layout.data(), &chars);
  if (read != VN_OK) {
    VN_TRACE_INFO(27, kLayoutKey, kLayoutValue, read);
    return false;
  }
  layout.back() = u'\0';
  return winplat::EqualsNoCase(layout.data(), secondName);
}

}  // namespace qt
