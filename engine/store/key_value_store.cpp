#include "engine/store/key_value_store.h"

#include <sqlite3.h>

#include <cassert>
#include <cmath>
#include <limits>
#include <system_error>

#include "engine/core/log.h"
#include "engine/store/prefs.h"

namespace engine {

namespace {

// The value column has no declared type, so SQLite keeps each value exactly as bound; `kind`
// says which of our three types it is, so an int and a float never get mixed up on the way back.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " value"
    ") WITHOUT ROWID";

// Resets a statement however the function leaves, so the next call finds it ready and unbound.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

bool BindKey(sqlite3_stmt* stmt, std::string_view key) {
  // SQLITE_STATIC: the statement is reset before the key's storage can go away.
  return sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC) == SQLITE_OK;
}

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out += text;
  out += '\'';
  return out;
}

}  // namespace

struct KeyValueStore::Statements {
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* has = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* eraseAll = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* savepoint = nullptr;
  sqlite3_stmt* release = nullptr;
  sqlite3_stmt* rollbackTo = nullptr;

  ~Statements() {
    for (sqlite3_stmt* s :
         {get, put, has, erase, eraseAll, begin, commit, rollback, savepoint, release, rollbackTo}) {
      sqlite3_finalize(s);  // null is fine
    }
  }
};

KeyValueStore::KeyValueStore() {
  OpenInMemory();
}

KeyValueStore::KeyValueStore(const std::filesystem::path& folder, std::string_view fileName) {
  if (folder.empty()) {
    Log::Error("Store: no data folder given; values are kept in memory for this run and will not be saved");
    OpenInMemory();
    return;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    Log::Error("Store: data folder " + Quoted(folder.string()) +
               " does not exist; values are kept in memory for this run and will not be saved");
    OpenInMemory();
    return;
  }
  const std::filesystem::path file = folder / std::filesystem::path(std::string(fileName));
  if (!Open(file)) {
    const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    Close();
    Log::Error("Store: cannot use " + Quoted(file.string()) + " (" + reason +
               "); values are kept in memory for this run and will not be saved");
    OpenInMemory();
    return;
  }
  filePath_ = file;
  persistent_ = true;
}

KeyValueStore::~KeyValueStore() {
  assert(depth_ == 0 && "a Batch outlived its store");
  // The facade must never point at a dead store.
  if (Prefs::Bound() == this) Prefs::Bind(nullptr);
  Close();
}

bool KeyValueStore::Open(const std::filesystem::path& file) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(file.string().c_str(), &db_, flags, nullptr) != SQLITE_OK) return false;
  sqlite3_extended_result_codes(db_, 1);
  // A second copy of the game holding the file gets a moment to finish before we give up.
  sqlite3_busy_timeout(db_, 2000);

  // WAL with a full sync on every commit: a commit that returned is on the disk. If the file
  // system cannot do WAL, SQLite keeps its rollback journal, which FULL sync makes just as safe.
  if (!Exec("PRAGMA journal_mode=WAL", nullptr)) return false;
  if (!Exec("PRAGMA synchronous=FULL", nullptr)) return false;

  // A damaged file is refused at once rather than failing key by key later.
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) return false;
  bool healthy = sqlite3_step(check) == SQLITE_ROW;
  if (healthy) {
    const unsigned char* verdict = sqlite3_column_text(check, 0);
    healthy = verdict != nullptr && std::string_view(reinterpret_cast<const char*>(verdict)) == "ok";
  }
  sqlite3_finalize(check);
  if (!healthy) return false;

  return Exec(kSchema, nullptr) && Prepare();
}

void KeyValueStore::OpenInMemory() {
  persistent_ = false;
  filePath_.clear();
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
      !Exec(kSchema, "create the in-memory table") || !Prepare()) {
    Log::Error("Store: cannot create even an in-memory store; every read gives its default");
    Close();
  }
}

void KeyValueStore::Close() {
  stmts_.reset();
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
}

bool KeyValueStore::Exec(const char* sql, const char* what) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK && what != nullptr) {
    Log::Error("Store " + Where() + ": could not " + what + ": " + (message ? message : sqlite3_errstr(rc)));
  }
  sqlite3_free(message);
  return rc == SQLITE_OK;
}

bool KeyValueStore::Prepare() {
  stmts_ = std::make_unique<Statements>();
  auto prep = [this](const char* sql, sqlite3_stmt** out) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
  };
  Statements& s = *stmts_;
  return prep("SELECT kind, value FROM entries WHERE key = ?1", &s.get) &&
         prep("INSERT OR REPLACE INTO entries (key, kind, value) VALUES (?1, ?2, ?3)", &s.put) &&
         prep("SELECT 1 FROM entries WHERE key = ?1", &s.has) &&
         prep("DELETE FROM entries WHERE key = ?1", &s.erase) && prep("DELETE FROM entries", &s.eraseAll) &&
         prep("BEGIN IMMEDIATE", &s.begin) && prep("COMMIT", &s.commit) && prep("ROLLBACK", &s.rollback) &&
         prep("SAVEPOINT nested", &s.savepoint) && prep("RELEASE nested", &s.release) &&
         prep("ROLLBACK TO nested", &s.rollbackTo);
}

std::string KeyValueStore::Where() const {
  return persistent_ ? Quoted(filePath_.string()) : "(in memory)";
}

std::int32_t KeyValueStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  if (stmts_ == nullptr) return defaultValue;
  sqlite3_stmt* stmt = stmts_->get;
  StatementUse use(stmt);
  if (!BindKey(stmt, key)) return defaultValue;
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE)
      Log::Error("Store " + Where() + ": cannot read key " + Quoted(key) + ": " + sqlite3_errmsg(db_));
    return defaultValue;
  }
  if (sqlite3_column_int(stmt, 0) != static_cast<int>(Kind::Int)) return defaultValue;
  const std::int64_t v = sqlite3_column_int64(stmt, 1);
  if (sqlite3_column_type(stmt, 1) != SQLITE_INTEGER || v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    Log::Error("Store " + Where() + ": key " + Quoted(key) +
               ", field 'value': not a 32-bit int; using the default");
    return defaultValue;
  }
  return static_cast<std::int32_t>(v);
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  if (stmts_ == nullptr) return defaultValue;
  sqlite3_stmt* stmt = stmts_->get;
  StatementUse use(stmt);
  if (!BindKey(stmt, key)) return defaultValue;
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE)
      Log::Error("Store " + Where() + ": cannot read key " + Quoted(key) + ": " + sqlite3_errmsg(db_));
    return defaultValue;
  }
  if (sqlite3_column_int(stmt, 0) != static_cast<int>(Kind::Float)) return defaultValue;
  const int type = sqlite3_column_type(stmt, 1);
  // SQLite turns a NaN into NULL when it is bound, so NULL is how a NaN comes back.
  if (type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
  const double v = sqlite3_column_double(stmt, 1);
  const bool fits = std::isinf(v) || std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
  if (type != SQLITE_FLOAT || !fits) {
    Log::Error("Store " + Where() + ": key " + Quoted(key) +
               ", field 'value': not a float; using the default");
    return defaultValue;
  }
  return static_cast<float>(v);
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  if (stmts_ == nullptr) return std::string(defaultValue);
  sqlite3_stmt* stmt = stmts_->get;
  StatementUse use(stmt);
  if (!BindKey(stmt, key)) return std::string(defaultValue);
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE)
      Log::Error("Store " + Where() + ": cannot read key " + Quoted(key) + ": " + sqlite3_errmsg(db_));
    return std::string(defaultValue);
  }
  if (sqlite3_column_int(stmt, 0) != static_cast<int>(Kind::String)) return std::string(defaultValue);
  if (sqlite3_column_type(stmt, 1) != SQLITE_TEXT) {
    Log::Error("Store " + Where() + ": key " + Quoted(key) +
               ", field 'value': not a string; using the default");
    return std::string(defaultValue);
  }
  const unsigned char* text = sqlite3_column_text(stmt, 1);
  const int bytes = sqlite3_column_bytes(stmt, 1);  // after column_text, so it counts the text form
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

bool KeyValueStore::SetInt(std::string_view key, std::int32_t value) {
  return Put(key, Kind::Int, value, 0.0f, {});
}

bool KeyValueStore::SetFloat(std::string_view key, float value) {
  return Put(key, Kind::Float, 0, value, {});
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
  return Put(key, Kind::String, 0, 0.0f, value);
}

bool KeyValueStore::Put(std::string_view key, Kind kind, std::int32_t i, float f, std::string_view s) {
  if (stmts_ == nullptr) return false;
  // Inside a batch that is already lost, a write would only be rolled back (or, with no
  // transaction left, slip out on its own): refuse it.
  if (failedLevel_ != 0) return false;
  sqlite3_stmt* stmt = stmts_->put;
  StatementUse use(stmt);
  bool bound = BindKey(stmt, key) && sqlite3_bind_int(stmt, 2, static_cast<int>(kind)) == SQLITE_OK;
  switch (kind) {
    case Kind::Int:
      bound = bound && sqlite3_bind_int(stmt, 3, i) == SQLITE_OK;
      break;
    case Kind::Float:
      bound = bound && sqlite3_bind_double(stmt, 3, static_cast<double>(f)) == SQLITE_OK;
      break;
    case Kind::String:
      bound = bound &&
              sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC) == SQLITE_OK;
      break;
  }
  if (!bound || sqlite3_step(stmt) != SQLITE_DONE) {
    WriteFailed("write", key);
    return false;
  }
  return true;
}

bool KeyValueStore::HasKey(std::string_view key) const {
  if (stmts_ == nullptr) return false;
  sqlite3_stmt* stmt = stmts_->has;
  StatementUse use(stmt);
  if (!BindKey(stmt, key)) return false;
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    Log::Error("Store " + Where() + ": cannot read key " + Quoted(key) + ": " + sqlite3_errmsg(db_));
  }
  return rc == SQLITE_ROW;
}

bool KeyValueStore::DeleteKey(std::string_view key) {
  if (stmts_ == nullptr || failedLevel_ != 0) return false;
  sqlite3_stmt* stmt = stmts_->erase;
  StatementUse use(stmt);
  if (!BindKey(stmt, key) || sqlite3_step(stmt) != SQLITE_DONE) {
    WriteFailed("delete", key);
    return false;
  }
  return true;
}

bool KeyValueStore::DeleteAll() {
  if (stmts_ == nullptr || failedLevel_ != 0) return false;
  sqlite3_stmt* stmt = stmts_->eraseAll;
  StatementUse use(stmt);
  if (sqlite3_step(stmt) != SQLITE_DONE) {
    WriteFailed("delete", "(every key)");
    return false;
  }
  return true;
}

void KeyValueStore::WriteFailed(const char* what, std::string_view key) {
  Log::Error("Store " + Where() + ": could not " + what + " key " + Quoted(key) + ": " + sqlite3_errmsg(db_));
  if (depth_ == 0) return;
  // Some failures (disk full, I/O) make SQLite drop the whole transaction; otherwise only the
  // innermost open batch is spoiled.
  const int level = sqlite3_get_autocommit(db_) != 0 ? 1 : depth_;
  if (failedLevel_ == 0 || level < failedLevel_) failedLevel_ = level;
}

int KeyValueStore::BeginLevel() {
  const int level = ++depth_;
  if (stmts_ == nullptr) {
    if (failedLevel_ == 0) failedLevel_ = level;
    return level;
  }
  // An outer batch that is already lost has no transaction to nest in; starting one here would
  // let this batch commit on its own.
  if (failedLevel_ != 0) return level;
  sqlite3_stmt* stmt = level == 1 ? stmts_->begin : stmts_->savepoint;
  StatementUse use(stmt);
  if (sqlite3_step(stmt) != SQLITE_DONE) {
    Log::Error("Store " + Where() + ": could not begin a batch: " + sqlite3_errmsg(db_));
    // With no savepoint of its own, this batch can only be undone with everything around it.
    failedLevel_ = 1;
  }
  return level;
}

bool KeyValueStore::EndLevel(int level, bool commit) {
  assert(level == depth_ && "batches must end in the reverse order they began");
  auto step = [](sqlite3_stmt* stmt) {
    StatementUse use(stmt);
    return sqlite3_step(stmt) == SQLITE_DONE;
  };
  // This level's writes are void when it, or a batch around it, has failed.
  const bool lost = failedLevel_ != 0 && failedLevel_ <= level;
  bool committed = false;
  if (stmts_ != nullptr && commit && !lost) {
    committed = step(level == 1 ? stmts_->commit : stmts_->release);
    if (!committed) Log::Error("Store " + Where() + ": could not commit a batch: " + sqlite3_errmsg(db_));
  }
  if (stmts_ != nullptr && !committed && sqlite3_get_autocommit(db_) == 0) {
    if (level == 1) {
      step(stmts_->rollback);
    } else if (failedLevel_ == 0 || failedLevel_ == level) {
      step(stmts_->rollbackTo);
      step(stmts_->release);
    }
    // Otherwise an outer batch is lost already and its end rolls everything back.
  }
  if (failedLevel_ == level) failedLevel_ = 0;
  // A nested batch that could not be released leaves the whole transaction in doubt.
  if (level > 1 && commit && !lost && !committed) failedLevel_ = 1;
  --depth_;
  return committed;
}

KeyValueStore::Batch::Batch(KeyValueStore& store) : store_(&store), level_(store.BeginLevel()), open_(true) {}

KeyValueStore::Batch::~Batch() {
  if (open_) store_->EndLevel(level_, false);
}

bool KeyValueStore::Batch::Commit() {
  assert(open_ && "Commit() called twice");
  if (!open_) return false;
  open_ = false;
  return store_->EndLevel(level_, true);
}

}  // namespace engine
