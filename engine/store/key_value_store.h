#pragma once
// Persistent typed values under string keys, kept in one SQLite file in the data folder.
//
// Durability: every write outside a batch is its own committed transaction (WAL, synchronous=FULL),
// so a value reported written survives a kill or a power cut. Writes that belong together go in
// one Batch or Transaction(...) and land all together or not at all.
//
// A file that cannot be opened or fails its integrity check is logged as an error and the store
// keeps its values in memory for the rest of the run (nothing is saved, nothing crashes). The bad
// file is left untouched so it can still be examined or recovered.
//
// Main thread only: one store is one database connection.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
 public:
  /// File name the game's preferences use inside the data folder.
  static constexpr std::string_view kDefaultFileName = "prefs.sqlite3";

  /// A store that lives in memory only (tests, and the fallback when no folder is usable).
  KeyValueStore();
  /// Opens or creates `folder`/`fileName`. The folder must exist. An empty folder, or a file that
  /// cannot be opened or is corrupt, gives a logged error and an in-memory store.
  explicit KeyValueStore(const std::filesystem::path& folder, std::string_view fileName = kDefaultFileName);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  /// True when values reach a file; false for in-memory stores (by choice or after a failure).
  bool IsPersistent() const { return persistent_; }
  /// The database file; empty for in-memory stores.
  const std::filesystem::path& FilePath() const { return filePath_; }

  /// The int under `key`; `defaultValue` when absent or stored as another type.
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  /// The float under `key`; `defaultValue` when absent or stored as another type. Every value comes
  /// back bit for bit (-0 and infinities included) except that any NaN reads back as the quiet NaN.
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  /// The string under `key` (UTF-8 bytes as written); `defaultValue` when absent or another type.
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  /// Each setter replaces whatever `key` held, of any type. True once committed (or, inside a
  /// batch, once staged); false with a logged error when the write failed.
  bool SetInt(std::string_view key, std::int32_t value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);

  /// True when `key` holds a value of any type.
  bool HasKey(std::string_view key) const;
  /// Removes `key`; true when the store no longer holds it (absent keys included).
  bool DeleteKey(std::string_view key);
  /// Removes every key.
  bool DeleteAll();

  /// Groups writes into one transaction. Commit() makes them durable; a batch destroyed without a
  /// successful Commit() undoes every write made through the store while it was open. Batches nest
  /// (an inner batch joins the outer transaction; only the outermost commit reaches the file) and
  /// must end in the reverse order they began.
  class Batch {
   public:
    explicit Batch(KeyValueStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    /// Commits the writes; false (and rolled back) when a write inside failed or the commit failed.
    bool Commit();

   private:
    KeyValueStore* store_;
    int level_ = 0;
    bool open_ = false;
  };

  /// Runs `body` inside one batch and commits it. When `body` returns bool, false rolls the writes
  /// back; when it throws, they are rolled back and the exception passes on. True when committed.
  template <typename F>
  bool Transaction(F&& body) {
    Batch batch(*this);
    if constexpr (std::is_same_v<std::invoke_result_t<F&>, bool>) {
      if (!body()) return false;
    } else {
      body();
    }
    return batch.Commit();
  }

 private:
  enum class Kind : int { Int = 0, Float = 1, String = 2 };
  struct Statements;

  bool Open(const std::filesystem::path& file);
  void OpenInMemory();
  void Close();
  bool Exec(const char* sql, const char* what);
  bool Prepare();
  bool Put(std::string_view key, Kind kind, std::int32_t i, float f, std::string_view s);
  void WriteFailed(const char* what, std::string_view key);
  std::string Where() const;

  int BeginLevel();
  bool EndLevel(int level, bool commit);

  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> stmts_;
  std::filesystem::path filePath_;
  bool persistent_ = false;
  int depth_ = 0;        // open batches
  int failedLevel_ = 0;  // outermost batch level whose writes are lost (0: none)
};

}  // namespace engine
