// The registry of one machine root, kept in one SQLite database file (write-ahead log,
// one transaction per change) so that a crash never leaves half a change and every
// process of the machine sees the others' writes. Each change also leaves a row in a
// change log, from which other processes learn what to signal to their watches. Used
// under the registry's lock (one thread at a time).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry_path.h"
#include "vnsqlite/database.h"
#include "winplat/types.h"

namespace winplat::registry {

using vnsqlite::Database;
using vnsqlite::Transaction;

// Change bit of a key that was deleted (beside REG_NOTIFY_CHANGE_NAME and _LAST_SET).
constexpr DWORD kKeyDeleted = 0x80000000;

// One value as stored: its name as created, type and bytes.
struct StoredValue {
  std::u16string name;
  DWORD type = 0;
  std::vector<uint8_t> data;
};

// A key as a handle knows it: its path and the id the key had when the handle was
// opened. Ids are never reused, so a handle of a deleted key never reaches a key created
// again at its path. Id 0 stands for whichever key has the path (the root keys).
struct KeyRef {
  KeyPath path;
  int64_t id = 0;
};

// What a change touched: the folded path of the key and the change bits.
struct Change {
  std::string path;
  DWORD bits = 0;
};
using ChangeList = std::vector<Change>;

// A change of the log, numbered in commit order.
struct LoggedChange {
  int64_t sequence = 0;
  Change change;
};

class Store {
 public:
  // Opens (creating) the database file and makes sure the roots and the hive of
  // ownHive (the process user's SID) exist. Null with *error set on failure.
  static std::unique_ptr<Store> Open(const std::filesystem::path& file,
                                     std::u16string_view ownHive, DWORD* error);
  explicit Store(std::unique_ptr<Database> db);

  // Drops the database connection untouched, in a child process after fork.
  void Abandon();

  // Every operation returns a Win32 code: 0, or the code named, or 1012 (read) / 1013
  // (write) when the database fails. Operations through a KeyRef whose key no longer
  // exists give ERROR_KEY_DELETED. Changes made are appended to *changes.

  // The id of the key at that path into *id: 0, or 2 when there is none.
  DWORD FindKey(const KeyPath& key, int64_t* id);
  // 0 while the key of ref exists.
  DWORD CheckKey(const KeyRef& ref);
  // Creates the key and the missing keys above it; *created tells whether it was new,
  // *id is its id.
  DWORD CreateKey(const KeyPath& key, bool* created, int64_t* id, ChangeList* changes);
  // Deletes a key with no subkeys (5 when it has some, 2 when it does not exist).
  DWORD DeleteKey(const KeyPath& key, ChangeList* changes);
  // The type and bytes of the value of that name (2 when there is none).
  DWORD GetValue(const KeyRef& key, std::u16string_view name, DWORD* type,
                 std::vector<uint8_t>* data);
  // Sets a value; a value of the same name (in any case) keeps its place and name.
  DWORD SetValue(const KeyRef& key, const StoredValue& value, ChangeList* changes);
  // Deletes a value (2 when there is none).
  DWORD DeleteValue(const KeyRef& key, std::u16string_view name, ChangeList* changes);
  // The name of subkey index in name order (259 past the last).
  DWORD SubkeyAt(const KeyRef& key, DWORD index, std::u16string* name);
  // Value index in creation order (259 past the last).
  DWORD ValueAt(const KeyRef& key, DWORD index, StoredValue* value);

  // Reads a value (absent: empty), lets edit change, set or clear it, and stores the
  // result, in one transaction, creating the key when missing. edit's non-zero result
  // ends the transaction with nothing written and is returned.
  using Edit = std::function<DWORD(std::optional<StoredValue>& value)>;
  DWORD EditValue(const KeyPath& key, std::u16string_view name, const Edit& edit,
                  ChangeList* changes);

  // Whether opening the key is refused with ERROR_ACCESS_DENIED (a test switch).
  DWORD IsDenied(const KeyPath& key, bool* denied);
  DWORD SetDenied(const KeyPath& key, bool denied);

  // Decides, inside each writing transaction, whether its changes go to the log (only
  // while another process may be watching); without one they always do.
  void SetLogGate(std::function<bool()> logWanted) { logWanted_ = std::move(logWanted); }

  // The number of the newest change of the log, read holding the write lock, so that a
  // writer that checks the gate meanwhile sees the caller's watch.
  DWORD LatestChange(int64_t* sequence);
  // Changes of other processes after sequence, oldest first; *latest becomes the newest
  // number seen. *lost is set when changes after sequence were pruned before being read.
  DWORD ChangesOfOthersSince(int64_t sequence, std::vector<LoggedChange>* changes,
                             int64_t* latest, bool* lost);

 private:
  DWORD EnsureKey(const KeyPath& key, bool* created, int64_t* id, ChangeList* changes);
  // The id of the key with that folded path (0 when there is none), or -1 on failure.
  int64_t IdOf(const std::string& folded);
  // 0 while ref's key exists, ERROR_KEY_DELETED, or failure (the caller's read/write code).
  DWORD Check(const KeyRef& ref, const std::string& folded, DWORD failure);
  DWORD FindValue(const std::string& key, std::u16string_view name,
                  std::optional<StoredValue>* value);
  bool WriteValue(const std::string& key, const StoredValue& value);
  bool RemoveValue(const std::string& key, std::u16string_view name);
  bool Record(const Change& change, ChangeList* changes);
  DWORD Finish(Transaction& transaction, bool wrote, ChangeList* local,
               ChangeList* changes);

  std::unique_ptr<Database> db_;
  int64_t origin_;
  std::function<bool()> logWanted_;
  int64_t lastLogged_ = 0;  // the change this process logged last, for batch pruning  // tells this process's rows of the change log from the others'
};

}  // namespace winplat::registry
