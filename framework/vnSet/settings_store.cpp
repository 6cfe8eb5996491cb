#include "framework/vnSet/settings_store.h"

#include <cstring>
#include <filesystem>

#include "framework/vnSet/key_path.h"
#include "winplat/machine.h"

namespace vnset {
namespace {

using vnsqlite::Database;
using vnsqlite::Statement;
using vnsqlite::Transaction;

constexpr char kSchema[] =
    "PRAGMA foreign_keys=ON;"
    "CREATE TABLE IF NOT EXISTS users("
    "  folded TEXT PRIMARY KEY, name TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY, scope TEXT NOT NULL, folded TEXT NOT NULL,"
    "  name TEXT NOT NULL, parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,"
    "  UNIQUE(scope, folded));"
    "CREATE INDEX IF NOT EXISTS keys_parent ON keys(parent);"
    "CREATE TABLE IF NOT EXISTS vals("
    "  id INTEGER PRIMARY KEY, key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
    "  folded TEXT NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
    "  UNIQUE(key, folded));";

// The stored bytes of a value.
std::vector<uint8_t> Encode(const SettingsValue& value) {
  switch (value.type) {
    case SettingsValue::Type::kString: {
      std::vector<uint8_t> bytes(value.text.size() * sizeof(char16_t));
      if (!bytes.empty()) std::memcpy(bytes.data(), value.text.data(), bytes.size());
      return bytes;
    }
    case SettingsValue::Type::kDword: {
      std::vector<uint8_t> bytes(sizeof(value.dword));
      std::memcpy(bytes.data(), &value.dword, bytes.size());
      return bytes;
    }
    case SettingsValue::Type::kBinary:
      return value.bytes;
  }
  return {};
}

// A value from its stored name, type and bytes.
SettingsValue Decode(std::u16string name, int64_t type, const std::vector<uint8_t>& bytes) {
  SettingsValue value;
  value.name = std::move(name);
  value.type = static_cast<SettingsValue::Type>(type);
  switch (value.type) {
    case SettingsValue::Type::kString:
      value.text.resize(bytes.size() / sizeof(char16_t));
      if (!value.text.empty()) std::memcpy(value.text.data(), bytes.data(), value.text.size() * 2);
      break;
    case SettingsValue::Type::kDword:
      if (bytes.size() == sizeof(value.dword)) std::memcpy(&value.dword, bytes.data(), 4);
      break;
    case SettingsValue::Type::kBinary:
      value.bytes = bytes;
      break;
  }
  return value;
}

// The normal key up to and with element `count` of `elements`.
std::u16string Prefix(const std::vector<std::u16string>& elements, size_t count) {
  std::u16string prefix;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) prefix.push_back(u'\\');
    prefix.append(elements[i]);
  }
  return prefix;
}

}  // namespace

std::shared_ptr<SettingsStore> SettingsStore::OpenMachineStore() {
  const std::filesystem::path root = winplat::MachineFolder(".");
  if (root.empty()) return nullptr;
  auto database =
      Database::Open((root / "settings.db").string(), Database::Threading::kSerialized);
  if (!database || !database->Execute(kSchema)) return nullptr;
  return std::make_shared<SettingsStore>(std::move(database));
}

SettingsStore::SettingsStore(std::unique_ptr<Database> database) : database_(std::move(database)) {}

int64_t SettingsStore::FindKey(std::u16string_view scope, std::u16string_view key) {
  Statement find(*database_, "SELECT id FROM keys WHERE scope = ?1 AND folded = ?2");
  find.Bind(1, scope).Bind(2, Fold(key));
  if (find.StepRow()) return find.Integer(0);
  return find.Succeeded() ? 0 : -1;
}

int64_t SettingsStore::CreateKey(std::u16string_view scope, std::u16string_view key) {
  const std::vector<std::u16string> elements = KeyElements(key);
  int64_t parent = 0;
  for (size_t count = 1; count <= elements.size(); ++count) {
    const std::u16string path = Prefix(elements, count);
    Statement insert(*database_,
                     "INSERT INTO keys(scope, folded, name, parent) VALUES(?1, ?2, ?3, ?4) "
                     "ON CONFLICT(scope, folded) DO NOTHING");
    insert.Bind(1, scope).Bind(2, Fold(path)).Bind(3, elements[count - 1]);
    if (parent == 0) {
      insert.BindNull(4);
    } else {
      insert.Bind(4, parent);
    }
    if (!insert.Run()) return -1;
    parent = FindKey(scope, path);
    if (parent <= 0) return -1;
  }
  return parent;
}

bool SettingsStore::ApplyChange(int64_t id, const SettingsChange& change) {
  switch (change.kind) {
    case SettingsChange::Kind::kPut: {
      Statement put(*database_,
                    "INSERT INTO vals(key, folded, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                    "ON CONFLICT(key, folded) DO UPDATE SET "
                    "name = excluded.name, type = excluded.type, data = excluded.data");
      put.Bind(1, id).Bind(2, Fold(change.value.name)).Bind(3, change.value.name);
      put.Bind(4, static_cast<int64_t>(change.value.type)).BindBlob(5, Encode(change.value));
      return put.Run();
    }
    case SettingsChange::Kind::kDelete: {
      Statement remove(*database_, "DELETE FROM vals WHERE key = ?1 AND folded = ?2");
      remove.Bind(1, id).Bind(2, Fold(change.value.name));
      return remove.Run();
    }
    case SettingsChange::Kind::kClear: {
      Statement values(*database_, "DELETE FROM vals WHERE key = ?1");
      Statement subkeys(*database_, "DELETE FROM keys WHERE parent = ?1");
      values.Bind(1, id);
      subkeys.Bind(1, id);
      return values.Run() && subkeys.Run();
    }
  }
  return false;
}

VNRESULT SettingsStore::ReadKey(std::u16string_view user, std::u16string_view key,
                                std::vector<SettingsValue>* values) {
  if (key.empty()) return VN_E_INVALIDARG;
  std::lock_guard<std::mutex> hold(lock_);
  Transaction snapshot(*database_, Transaction::Kind::kRead);
  if (!snapshot.IsActive()) return VN_E_FAIL;
  const int64_t id = FindKey(Fold(user), key);
  if (id < 0) return VN_E_FAIL;
  if (id == 0) return VN_E_SETTINGS_NOT_FOUND;
  Statement read(*database_, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id");
  read.Bind(1, id);
  std::vector<SettingsValue> found;
  while (read.StepRow()) {
    found.push_back(Decode(read.WideText(0), read.Integer(1), read.Blob(2)));
  }
  if (!read.Succeeded()) return VN_E_FAIL;
  *values = std::move(found);
  return VN_OK;
}

VNRESULT SettingsStore::ListSubKeys(std::u16string_view user, std::u16string_view key,
                                    std::vector<std::u16string>* names) {
  std::lock_guard<std::mutex> hold(lock_);
  Transaction snapshot(*database_, Transaction::Kind::kRead);
  if (!snapshot.IsActive()) return VN_E_FAIL;
  const std::u16string scope = Fold(user);
  int64_t id = 0;
  if (!key.empty()) {
    id = FindKey(scope, key);
    if (id < 0) return VN_E_FAIL;
    if (id == 0) return VN_E_SETTINGS_NOT_FOUND;
  }
  Statement list(*database_, id == 0 ? "SELECT name FROM keys WHERE scope = ?1 AND parent IS NULL "
                                       "ORDER BY folded"
                                     : "SELECT name FROM keys WHERE scope = ?1 AND parent = ?2 "
                                       "ORDER BY folded");
  list.Bind(1, scope);
  if (id != 0) list.Bind(2, id);
  std::vector<std::u16string> found;
  while (list.StepRow()) found.push_back(list.WideText(0));
  if (!list.Succeeded()) return VN_E_FAIL;
  *names = std::move(found);
  return VN_OK;
}

VNRESULT SettingsStore::Apply(std::u16string_view user, std::u16string_view key,
                              const std::vector<SettingsChange>& changes) {
  if (key.empty()) return VN_E_INVALIDARG;
  std::lock_guard<std::mutex> hold(lock_);
  Transaction transaction(*database_, Transaction::Kind::kWrite);
  if (!transaction.IsActive()) return VN_E_FAIL;
  const int64_t id = CreateKey(Fold(user), key);
  if (id <= 0) return VN_E_FAIL;
  for (const SettingsChange& change : changes) {
    if (!ApplyChange(id, change)) return VN_E_FAIL;
  }
  return transaction.Commit() ? VN_OK : VN_E_FAIL;
}

VNRESULT SettingsStore::DeleteKey(std::u16string_view user, std::u16string_view key) {
  if (key.empty()) return VN_E_INVALIDARG;
  std::lock_guard<std::mutex> hold(lock_);
  Transaction transaction(*database_, Transaction::Kind::kWrite);
  if (!transaction.IsActive()) return VN_E_FAIL;
  const int64_t id = FindKey(Fold(user), key);
  if (id < 0) return VN_E_FAIL;
  if (id == 0) return VN_E_SETTINGS_NOT_FOUND;
  Statement remove(*database_, "DELETE FROM keys WHERE id = ?1");
  remove.Bind(1, id);
  if (!remove.Run()) return VN_E_FAIL;
  return transaction.Commit() ? VN_OK : VN_E_FAIL;
}

VNRESULT SettingsStore::AddUser(std::u16string_view user) {
  if (user.empty()) return VN_E_INVALIDARG;
  std::lock_guard<std::mutex> hold(lock_);
  Statement add(*database_,
                "INSERT INTO users(folded, name) VALUES(?1, ?2) ON CONFLICT DO NOTHING");
  add.Bind(1, Fold(user)).Bind(2, user);
  return add.Run() ? VN_OK : VN_E_FAIL;
}

VNRESULT SettingsStore::FindUser(std::u16string_view user) {
  if (user.empty()) return VN_E_INVALIDARG;
  std::lock_guard<std::mutex> hold(lock_);
  Statement find(*database_, "SELECT 1 FROM users WHERE folded = ?1");
  find.Bind(1, Fold(user));
  if (find.StepRow()) return VN_OK;
  return find.Succeeded() ? VN_E_SETTINGS_NOT_FOUND : VN_E_FAIL;
}

}  // namespace vnset
