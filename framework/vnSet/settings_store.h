// The settings store of one machine root: the machine-wide store and one store per
// registered user, each a tree of keys holding named values, kept in the SQLite database
// "<root>/settings.db" (WAL) that every process of the machine shares. Every change is
// one transaction, so a change is stored whole or not at all. Results are VNRESULTs:
// VN_OK, VN_E_SETTINGS_NOT_FOUND, VN_E_INVALIDARG for a bad key, VN_E_FAIL when the
// database fails. Keys are normal paths (key_path.h); user "" names the machine-wide
// store. The store locks its connection, so any thread may call it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "VnResult.h"
#include "framework/vnSet/settings_value.h"
#include "vnsqlite/database.h"

namespace vnset {

class SettingsStore {
 public:
  // Opens the store of the current machine root, creating its database when missing;
  // null when it cannot be opened.
  static std::shared_ptr<SettingsStore> OpenMachineStore();

  // The values of `key` in creation order; VN_E_SETTINGS_NOT_FOUND when it is missing.
  VNRESULT ReadKey(std::u16string_view user, std::u16string_view key,
                   std::vector<SettingsValue>* values);
  // The names of the subkeys of `key` ("" the top) in name order.
  VNRESULT ListSubKeys(std::u16string_view user, std::u16string_view key,
                       std::vector<std::u16string>* names);
  // Creates `key` and its parents as needed, then applies `changes` in order.
  VNRESULT Apply(std::u16string_view user, std::u16string_view key,
                 const std::vector<SettingsChange>& changes);
  // Deletes `key` with its values and subkeys.
  VNRESULT DeleteKey(std::u16string_view user, std::u16string_view key);
  // Registers `user` (VN_OK also when registered).
  VNRESULT AddUser(std::u16string_view user);
  // VN_OK when `user` is registered, VN_E_SETTINGS_NOT_FOUND otherwise.
  VNRESULT FindUser(std::u16string_view user);

  explicit SettingsStore(std::unique_ptr<vnsqlite::Database> database);

 private:
  // The id of `key`, 0 when it is missing, -1 on failure; lock_ is held.
  int64_t FindKey(std::u16string_view scope, std::u16string_view key);
  // The id of `key`, created with its parents; -1 on failure. lock_ is held.
  int64_t CreateKey(std::u16string_view scope, std::u16string_view key);
  // Applies one change to key `id`; lock_ is held.
  bool ApplyChange(int64_t id, const SettingsChange& change);

  std::mutex lock_;
  std::unique_ptr<vnsqlite::Database> database_;  // guarded by lock_
};

}  // namespace vnset
