/*
 * Keeps registry keys, their values and a change log in one SQLite database that several processes
 * may have open. Operations that change keys or values check or create the key inside a write
 * transaction, gather their changes in a local list through Record, and leave the commit to
 * Finish, which hands the list to the caller only afterwards. Handles are matched by path and row
 * id together, so one to a deleted key stays dead. Other processes read the log through
 * ChangesOfOthersSince. The code takes no lock itself: calls on one store must come one at a time,
 * as they do under Session's lock.
 */
#include "registry_store.h"

#include <sqlite3.h>

#include <random>
#include <utility>

#include "winplat/registry.h"
#include "winplat/text.h"

namespace winplat::registry {
namespace {

// Keys by folded path, with ids never reused; the name keeps its created case. Values in
// creation order.
// The change log is read by the other processes' watchers, which a change wakes; it is
// pruned in batches, keeping the newest kChangeLogKeep changes.
constexpr char kSchema[] = R"sql(
PRAGMA synchronous=NORMAL;
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  path TEXT NOT NULL UNIQUE,
  parent TEXT NOT NULL,
  name TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent, path);
CREATE TABLE IF NOT EXISTS key_values(
  id INTEGER PRIMARY KEY,
  key TEXT NOT NULL,
  fold TEXT NOT NULL,
  name TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  UNIQUE(key, fold)
);
CREATE TABLE IF NOT EXISTS changes(
  sequence INTEGER PRIMARY KEY,
  origin INTEGER NOT NULL,
  path TEXT NOT NULL,
  bits INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS denied(path TEXT PRIMARY KEY) WITHOUT ROWID;
)sql";

// The newest changes are never pruned, so sequence numbers only grow.
constexpr int64_t kChangeLogKeep = 4096;
constexpr int64_t kChangeLogPruneEvery = 256;

// Marks the log rows of one Store, so that ChangesOfOthersSince can leave them out. It is drawn
// per store, not per process: a forked child opens a new store and so does not mistake the
// parent's rows for its own. The first 32-bit draw fills bits 31 to 62 and the second bits 0 to
// 31, so the sign bit stays clear.
int64_t NewOrigin() {
  std::random_device device;
  return static_cast<int64_t>((static_cast<uint64_t>(device()) << 31) ^ device());
}

}  // namespace

// Leaves a store in which HKLM and the user's hive below HKU exist. On failure it returns null
// with the reason in *error; on success *error is not written.
std::unique_ptr<Store> Store::Open(const std::filesystem::path& file,
                                   std::u16string_view ownHive, DWORD* error) {
  // SQLite's multi-thread mode does no locking of its own on a connection, so two threads must
  // never use this one at the same time.
  auto db = Database::Open(file.string(), Database::Threading::kMultiThread);
  if (!db || !db->Execute(kSchema)) {
    *error = ERROR_CANTOPEN;
    return nullptr;
  }
  // No log gate is set yet, so keys created below are logged unconditionally. Their change list is
  // dropped here: no watch of this process is fired for them.
  auto store = std::make_unique<Store>(std::move(db));
  const KeyPath machine(u"HKLM");
  KeyPath hive(u"HKU");
  bool created = false;
  ChangeList changes;
  DWORD result = hive.Append(ownHive, &hive);
  int64_t id = 0;
  if (result == ERROR_SUCCESS) result = store->CreateKey(machine, &created, &id, &changes);
  if (result == ERROR_SUCCESS) result = store->CreateKey(hive, &created, &id, &changes);
  if (result != ERROR_SUCCESS) {
    *error = result;
    return nullptr;
  }
  return store;
}

Store::Store(std::unique_ptr<Database> db) : db_(std::move(db)), origin_(NewOrigin()) {}

// An SQLite connection must not be carried across a fork, so AfterForkInChild calls this before it
// drops the store.
void Store::Abandon() { db_->Abandon(); }

// Row id of a folded path: above 0 when the key exists, 0 when it does not, -1 when the query
// failed. AUTOINCREMENT ids start at 1, which leaves 0 free. Callers must keep the last two apart,
// or a read error would pass for an absent key.
int64_t Store::IdOf(const std::string& folded) {
  auto select = db_->Prepare("SELECT id FROM keys WHERE path = ?");
  if (!select) return -1;
  const int step = select->BindBorrowed(1, folded).Step();
  if (step == SQLITE_ROW) return select->Integer(0);
  return step == SQLITE_DONE ? 0 : -1;
}

// Tells whether the key a handle was opened on still exists. The path alone is not enough: if a
// handle holds id 7 and the key is deleted and created again as id 9, the path is found but the
// handle must still get ERROR_KEY_DELETED. A ref.id of 0 accepts whatever key has the path now.
// The caller picks the failure code, so that readers report a read error and writers a write
// error.
DWORD Store::Check(const KeyRef& ref, const std::string& folded, DWORD failure) {
  const int64_t id = IdOf(folded);
  if (id < 0) return failure;
  return id == 0 || (ref.id != 0 && id != ref.id) ? ERROR_KEY_DELETED : ERROR_SUCCESS;
}

// Looks up a bare path rather than a handle, so an absent key is "not found" here and not
// "deleted".
DWORD Store::FindKey(const KeyPath& key, int64_t* id) {
  *id = IdOf(key.Folded());
  if (*id < 0) return ERROR_CANTREAD;
  return *id == 0 ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
}

DWORD Store::CheckKey(const KeyRef& ref) { return Check(ref, ref.path.Folded(), ERROR_CANTREAD); }

// Adds a change to the caller's list and, if the gate asks for it or none is set, to the log. The
// list is filled in both cases because this process's own watches are fired from it, not from the
// log. Must run inside the transaction that makes the change, so that the log row and the change
// are committed together.
bool Store::Record(const Change& change, ChangeList* changes) {
  if (logWanted_ && !logWanted_()) {
    changes->push_back(change);
    return true;
  }
  auto insert = db_->Prepare("INSERT INTO changes(origin, path, bits) VALUES(?, ?, ?)");
  if (!insert || insert->Bind(1, origin_)
                         .Bind(2, change.path)
                         .Bind(3, static_cast<int64_t>(change.bits))
                         .Step() != SQLITE_DONE) {
    return false;
  }
  // Finish reads this to decide on pruning; it stays 0 while nothing is logged.
  lastLogged_ = sqlite3_last_insert_rowid(db_->Handle());
  changes->push_back(change);
  return true;
}

// Common end of the operations that change keys or values. The local list reaches *changes only
// after the commit, so no watch fires for a change that was not stored.
DWORD Store::Finish(Transaction& transaction, bool wrote, ChangeList* local,
                    ChangeList* changes) {
  if (!wrote) return ERROR_CANTWRITE;
  // Taken and cleared, so that a later transaction that logs nothing does not prune on an old
  // number. At sequence 4352, a multiple of 256, rows up to 256 go and the 4096 rows 257 to 4352
  // stay; at 256 the bound is negative and nothing is deleted.
  const int64_t newest = std::exchange(lastLogged_, 0);
  if (newest > 0 && newest % kChangeLogPruneEvery == 0) {
    auto prune = db_->Prepare("DELETE FROM changes WHERE sequence <= ?");
    if (!prune || prune->Bind(1, newest - kChangeLogKeep).Step() != SQLITE_DONE) {
      return ERROR_CANTWRITE;
    }
  }
  if (!transaction.Commit()) return ERROR_CANTWRITE;
  changes->insert(changes->end(), local->begin(), local->end());
  return ERROR_SUCCESS;
}

// Finds the key or creates it with its missing ancestors, topmost first. For HKLM\A\B with only
// HKLM present it inserts A, recording a change on HKLM, then B, recording one on HKLM\A. *created
// speaks of the key itself, not of its ancestors. Needs an open write transaction, and a path with
// at least a root name.
DWORD Store::EnsureKey(const KeyPath& key, bool* created, int64_t* id, ChangeList* changes) {
  *created = false;
  const std::string& folded = key.Folded();
  *id = IdOf(folded);
  if (*id > 0) return ERROR_SUCCESS;
  if (*id < 0) return ERROR_CANTWRITE;
  std::string parent;
  if (!key.IsRoot()) {
    const KeyPath above = key.Parent();
    bool aboveCreated = false;
    int64_t aboveId = 0;
    const DWORD result = EnsureKey(above, &aboveCreated, &aboveId, changes);
    if (result != ERROR_SUCCESS) return result;
    parent = above.Folded();
  }
  auto insert = db_->Prepare("INSERT INTO keys(path, parent, name) VALUES(?, ?, ?)");
  if (!insert ||
      insert->Bind(1, folded).Bind(2, parent).Bind(3, WideToUtf8(key.Leaf())).Step() !=
          SQLITE_DONE) {
    return ERROR_CANTWRITE;
  }
  *id = sqlite3_last_insert_rowid(db_->Handle());
  *created = true;
  // A new subkey is a name change of its parent; a root has no parent to tell.
  if (!key.IsRoot() && !Record({parent, REG_NOTIFY_CHANGE_NAME}, changes)) {
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

DWORD Store::CreateKey(const KeyPath& key, bool* created, int64_t* id, ChangeList* changes) {
  Transaction transaction(*db_, Transaction::Kind::kWrite);
  if (!transaction.IsActive()) return ERROR_CANTWRITE;
  ChangeList local;
  const DWORD result = EnsureKey(key, created, id, &local);
  if (result != ERROR_SUCCESS) return result;
  // The key was there already, so EnsureKey wrote nothing and there is nothing to commit.
  if (!*created) return ERROR_SUCCESS;
  return Finish(transaction, true, &local, changes);
}

// Deletes a key without subkeys; one that has any gets ERROR_ACCESS_DENIED. This keeps the rule
// that a key's parent exists too, which lets EnsureKey stop at the first key it finds.
DWORD Store::DeleteKey(const KeyPath& key, ChangeList* changes) {
  Transaction transaction(*db_, Transaction::Kind::kWrite);
  if (!transaction.IsActive()) return ERROR_CANTWRITE;
  const std::string& folded = key.Folded();
  const int64_t id = IdOf(folded);
  if (id <= 0) return id < 0 ? ERROR_CANTWRITE : ERROR_FILE_NOT_FOUND;
  auto child = db_->Prepare("SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
  if (!child) return ERROR_CANTWRITE;
  const int step = child->Bind(1, folded).Step();
  if (step == SQLITE_ROW) return ERROR_ACCESS_DENIED;
  if (step != SQLITE_DONE) return ERROR_CANTWRITE;
  // Values are tied to their key by path, not by id, so any left behind would reappear in a key
  // created later at the same path.
  auto dropValues = db_->Prepare("DELETE FROM key_values WHERE key = ?");
  auto dropKey = db_->Prepare("DELETE FROM keys WHERE path = ?");
  ChangeList local;
  // The chain stops at the first failed step. Two changes are recorded: one for watches on the
  // parent, one for the deleted key itself.
  const bool wrote = dropValues && dropValues->Bind(1, folded).Step() == SQLITE_DONE &&
                     dropKey && dropKey->Bind(1, folded).Step() == SQLITE_DONE &&
                     Record({key.Parent().Folded(), REG_NOTIFY_CHANGE_NAME}, &local) &&
                     Record({folded, kKeyDeleted}, &local);
  return Finish(transaction, wrote, &local, changes);
}

// An absent value is a success with *value empty; only a failed query is an error. Does not check
// the key, which callers do first in the same transaction.
DWORD Store::FindValue(const std::string& key, std::u16string_view name,
                       std::optional<StoredValue>* value) {
  auto select =
      db_->Prepare("SELECT name, type, data FROM key_values WHERE key = ? AND fold = ?");
  if (!select) return ERROR_CANTREAD;
  const int step = select->Bind(1, key).Bind(2, FoldName(name)).Step();
  if (step == SQLITE_DONE) {
    value->reset();
    return ERROR_SUCCESS;
  }
  if (step != SQLITE_ROW) return ERROR_CANTREAD;
  *value = StoredValue{Utf8ToWide(select->Text(0)), static_cast<DWORD>(select->Integer(1)),
                       select->Blob(2)};
  return ERROR_SUCCESS;
}

bool Store::WriteValue(const std::string& key, const StoredValue& value) {
  // The unique pair of key and fold decides which row is written, so "Path" and "PATH" are one
  // value.
  const std::string fold = FoldName(value.name);
  const std::string name = WideToUtf8(value.name);
  // An existing value keeps its row (its place in the enumeration) and its name.
  auto upsert = db_->Prepare(
      "INSERT INTO key_values(key, fold, name, type, data) VALUES(?, ?, ?, ?, ?) "
      "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
  return upsert && upsert->BindBorrowed(1, key)
                           .BindBorrowed(2, fold)
                           .BindBorrowed(3, name)
                           .Bind(4, static_cast<int64_t>(value.type))
                           .BindBlob(5, value.data)
                           .Step() == SQLITE_DONE;
}

bool Store::RemoveValue(const std::string& key, std::u16string_view name) {
  auto remove = db_->Prepare("DELETE FROM key_values WHERE key = ? AND fold = ?");
  return remove && remove->Bind(1, key).Bind(2, FoldName(name)).Step() == SQLITE_DONE;
}

DWORD Store::GetValue(const KeyRef& key, std::u16string_view name, DWORD* type,
                      std::vector<uint8_t>* data) {
  const std::string folded = FoldName(name);
  // One statement, so the key and its value are read in one snapshot. Both bound texts
  // outlive the query.
  auto select = db_->Prepare(
      "SELECT k.id, v.type, v.data FROM keys AS k "
      "LEFT JOIN key_values AS v ON v.key = k.path AND v.fold = ?2 WHERE k.path = ?1");
  if (!select) return ERROR_CANTREAD;
  const int step = select->BindBorrowed(1, key.path.Folded()).BindBorrowed(2, folded).Step();
  if (step == SQLITE_DONE) return ERROR_KEY_DELETED;
  if (step != SQLITE_ROW) return ERROR_CANTREAD;
  // Same rule as in Check, applied to the id that came with the row.
  if (key.id != 0 && select->Integer(0) != key.id) return ERROR_KEY_DELETED;
  // The type column cannot be null in a stored value, so a null here comes from the left join: the
  // key exists and the value does not.
  if (select->IsNull(1)) return ERROR_FILE_NOT_FOUND;
  *type = static_cast<DWORD>(select->Integer(1));
  *data = select->Blob(2);
  return ERROR_SUCCESS;
}

DWORD Store::SetValue(const KeyRef& key, const StoredValue& value, ChangeList* changes) {
  Transaction transaction(*db_, Transaction::Kind::kWrite);
  if (!transaction.IsActive()) return ERROR_CANTWRITE;
  const std::string& folded = key.path.Folded();
  // Checked inside the write transaction, so no other process can delete the key between the check
  // and the write.
  const DWORD check = Check(key, folded, ERROR_CANTWRITE);
  if (check != ERROR_SUCCESS) return check;
  ChangeList local;
  const bool wrote =
      WriteValue(folded, value) && Record({folded, REG_NOTIFY_CHANGE_LAST_SET}, &local);
  return Finish(transaction, wrote, &local, changes);
}

DWORD Store::DeleteValue(const KeyRef& key, std::u16string_view name, ChangeList* changes) {
  Transaction transaction(*db_, Transaction::Kind::kWrite);
  if (!transaction.IsActive()) return ERROR_CANTWRITE;
  const std::string& folded = key.path.Folded();
  const DWORD check = Check(key, folded, ERROR_CANTWRITE);
  if (check != ERROR_SUCCESS) return check;
  // Looked up first because a DELETE that matches no row also ends in SQLITE_DONE and could not
  // report a missing value.
  std::optional<StoredValue> found;
  const DWORD result = FindValue(folded, name, &found);
  if (result != ERROR_SUCCESS) return result;
  if (!found) return ERROR_FILE_NOT_FOUND;
  ChangeList local;
  const bool wrote =
      RemoveValue(folded, name) && Record({folded, REG_NOTIFY_CHANGE_LAST_SET}, &local);
  return Finish(transaction, wrote, &local, changes);
}

// Siblings are ordered by folded path, so subkeys "b" and "A" come out as "A", then "b", whatever
// their creation order. An index is a position in the current list, not a lasting name: creating
// or deleting a sibling can shift it.
DWORD Store::SubkeyAt(const KeyRef& key, DWORD index, std::u16string* name) {
  // The read transaction gives the check and the query below one snapshot.
  Transaction transaction(*db_, Transaction::Kind::kRead);
  if (!transaction.IsActive()) return ERROR_CANTREAD;
  const std::string& folded = key.path.Folded();
  const DWORD check = Check(key, folded, ERROR_CANTREAD);
  if (check != ERROR_SUCCESS) return check;
  auto select =
      db_->Prepare("SELECT name FROM keys WHERE parent = ? ORDER BY path LIMIT 1 OFFSET ?");
  if (!select) return ERROR_CANTREAD;
  const int step = select->Bind(1, folded).Bind(2, static_cast<int64_t>(index)).Step();
  if (step == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (step != SQLITE_ROW) return ERROR_CANTREAD;
  *name = Utf8ToWide(select->Text(0));
  return ERROR_SUCCESS;
}

// Values come in row id order. With a, b and c in rows 1 to 3, overwriting a keeps it first, while
// deleting and setting it again gives it row 4 and puts it last.
DWORD Store::ValueAt(const KeyRef& key, DWORD index, StoredValue* value) {
  Transaction transaction(*db_, Transaction::Kind::kRead);
  if (!transaction.IsActive()) return ERROR_CANTREAD;
  const std::string& folded = key.path.Folded();
  const DWORD check = Check(key, folded, ERROR_CANTREAD);
  if (check != ERROR_SUCCESS) return check;
  auto select = db_->Prepare(
      "SELECT name, type, data FROM key_values WHERE key = ? ORDER BY id LIMIT 1 OFFSET ?");
  if (!select) return ERROR_CANTREAD;
  const int step = select->Bind(1, folded).Bind(2, static_cast<int64_t>(index)).Step();
  if (step == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (step != SQLITE_ROW) return ERROR_CANTREAD;
  *value = StoredValue{Utf8ToWide(select->Text(0)), static_cast<DWORD>(select->Integer(1)),
                       select->Blob(2)};
  return ERROR_SUCCESS;
}

// Reads, edits and writes back one value within a single write transaction, so no other process
// can change it in between. The callback gets the current value, or an empty optional, and may
// alter, fill or clear it. The key is created if it is missing.
DWORD Store::EditValue(const KeyPath& key, std::u16string_view name, const Edit& edit,
                       ChangeList* changes) {
  Transaction transaction(*db_, Transaction::Kind::kWrite);
  if (!transaction.IsActive()) return ERROR_CANTWRITE;
  ChangeList local;
  bool created = false;
  int64_t id = 0;
  DWORD result = EnsureKey(key, &created, &id, &local);
  if (result != ERROR_SUCCESS) return result;
  const std::string& folded = key.Folded();
  std::optional<StoredValue> value;
  result = FindValue(folded, name, &value);
  if (result != ERROR_SUCCESS) return result;
  const bool existed = value.has_value();
  // An error from the callback returns before the commit, so a key created above is not kept
  // either.
  result = edit(value);
  if (result != ERROR_SUCCESS) return result;
  bool wrote = true;
  if (value) {
    // WriteValue takes the row from this name, so the callback need not set it and cannot redirect
    // the write.
    value->name = std::u16string(name);
    wrote = WriteValue(folded, *value);
  } else if (existed) {
    wrote = RemoveValue(folded, name);
  }
  if (value || existed) {
    wrote = wrote && Record({folded, REG_NOTIFY_CHANGE_LAST_SET}, &local);
  }
  if (local.empty()) return ERROR_SUCCESS;
  return Finish(transaction, wrote, &local, changes);
}

// Looks at this exact path only: a mark on a parent key does not count, and the path need not
// exist as a key.
DWORD Store::IsDenied(const KeyPath& key, bool* denied) {
  auto select = db_->Prepare("SELECT 1 FROM denied WHERE path = ?");
  if (!select) return ERROR_CANTREAD;
  const int step = select->Bind(1, key.Folded()).Step();
  if (step != SQLITE_ROW && step != SQLITE_DONE) return ERROR_CANTREAD;
  *denied = step == SQLITE_ROW;
  return ERROR_SUCCESS;
}

// Setting or clearing a mark twice succeeds as well. The single statement commits by itself, and
// no change is recorded, so watches do not fire.
DWORD Store::SetDenied(const KeyPath& key, bool denied) {
  auto change = db_->Prepare(denied ? "INSERT OR IGNORE INTO denied(path) VALUES(?)"
                                     : "DELETE FROM denied WHERE path = ?");
  if (!change || change->Bind(1, key.Folded()).Step() != SQLITE_DONE) {
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

// Newest sequence in the log, or 0 when it is empty.
DWORD Store::LatestChange(int64_t* sequence) {
  // A write transaction although nothing is written: it waits for a writer that may have asked the
  // log gate before the caller was counted as a watcher. Such an unlogged change is then committed
  // before the position is read, not after it.
  Transaction transaction(*db_, Transaction::Kind::kWrite);
  if (!transaction.IsActive()) return ERROR_CANTREAD;
  auto select = db_->Prepare("SELECT COALESCE(MAX(sequence), 0) FROM changes");
  if (!select || select->Step() != SQLITE_ROW) return ERROR_CANTREAD;
  *sequence = select->Integer(0);
  return ERROR_SUCCESS;
}

// Reads the log after the given sequence. *latest also moves past this store's own rows, so they
// are not read again. On failure the outputs may be partly filled, and the caller must not keep
// them.
DWORD Store::ChangesOfOthersSince(int64_t sequence, std::vector<LoggedChange>* changes,
                                  int64_t* latest, bool* lost) {
  // One snapshot for both queries, so pruning by another process cannot fall between the gap test
  // and the read.
  Transaction transaction(*db_, Transaction::Kind::kRead);
  if (!transaction.IsActive()) return ERROR_CANTREAD;
  auto oldest = db_->Prepare("SELECT MIN(sequence) FROM changes");
  if (!oldest || oldest->Step() != SQLITE_ROW) return ERROR_CANTREAD;
  *lost = !oldest->IsNull(0) && oldest->Integer(0) > sequence + 1;
  auto select = db_->Prepare(
      "SELECT sequence, origin, path, bits FROM changes WHERE sequence > ? "
      "ORDER BY sequence");
  if (!select) return ERROR_CANTREAD;
  select->Bind(1, sequence);
  *latest = sequence;
  int step;
  while ((step = select->Step()) == SQLITE_ROW) {
    *latest = select->Integer(0);
    if (select->Integer(1) == origin_) continue;
    changes->push_back(
        {*latest, Change{select->Text(2), static_cast<DWORD>(select->Integer(3))}});
  }
  return step == SQLITE_DONE ? ERROR_SUCCESS : ERROR_CANTREAD;
}

}  // namespace winplat::registry
