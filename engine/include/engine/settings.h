#pragma once
// Stored settings: integer and text values by key, kept in an SQLite database
// (<folder>/settings.db, WAL mode) and cached in memory for reads. Every write is
// committed at once, so it survives the process being killed; Save() also makes it
// survive a power loss. When the database cannot be used the values live in memory only.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class Settings {
 public:
  using Value = std::variant<int, std::string>;

  // Opens or creates <folder>/settings.db (creating the folder). A file that is not a
  // database or fails its check is moved aside untouched to "settings.db.damaged-<UTC time>"
  // (a warning names both files) and a fresh database is used. A folder or file that cannot
  // be written is read, with a warning that progress will not be saved. When the database
  // cannot be used at all, logs an error and keeps working from memory only.
  explicit Settings(const std::filesystem::path& folder);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // $XDG_DATA_HOME/lastcircle, or $HOME/.local/share/lastcircle.
  static std::filesystem::path DefaultFolder();

  const std::filesystem::path& Folder() const { return folder_; }
  // False when the database could not be opened and values are kept in memory only.
  bool IsPersistent() const { return db_ != nullptr; }

  bool HasKey(std::string_view key) const;
  // `fallback` when the key is absent or holds text (a warning, once a key).
  int GetInt(std::string_view key, int fallback = 0) const;
  // `fallback` when the key is absent or holds an integer.
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  std::optional<Value> Get(std::string_view key) const;
  // Every stored value, by key.
  const std::map<std::string, Value, std::less<>>& Values() const { return cache_; }

  void SetInt(std::string_view key, int value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Makes everything written so far durable on disk (WAL checkpoint with fsync).
  void Save();

 private:
  struct DbClose {
    void operator()(sqlite3* db) const;
  };
  struct StmtFinalize {
    void operator()(sqlite3_stmt* stmt) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

  enum class Check { Sound, Damaged, Unusable };
  bool Open();
  bool OpenFile(const std::filesystem::path& file, int flags, std::string& detail);
  void OpenReadOnly(const std::filesystem::path& file);
  Check QuickCheck(std::string& detail);
  bool TableFits(std::string& detail);
  // Moves `file` (and, for the database, its journals) to "<file>.damaged-...", with a warning;
  // false (logged) when it cannot be moved.
  bool MoveAside(const std::filesystem::path& file, const std::string& why, bool withJournals);
  bool Exec(const char* sql);
  Statement Prepare(const char* sql);
  bool Load();
  void Store(std::string_view key, const Value& value);
  void RunDelete(sqlite3_stmt* stmt, std::string_view key, const char* what);
  void WriteFailed(const std::string& what);
  void CloseDatabase();

  std::filesystem::path folder_;
  std::map<std::string, Value, std::less<>> cache_;
  mutable std::set<std::string, std::less<>> warnedText_;  // keys read as integers but holding text, warned once
  // Statements are declared after the connection so they are finalized before it closes.
  std::unique_ptr<sqlite3, DbClose> db_;
  Statement upsert_;
  Statement delete_;
  Statement deleteAll_;
  Statement checkpoint_;
};

}  // namespace eng
