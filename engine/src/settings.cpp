#include "engine/settings.h"

#include <sqlite3.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <ctime>

#include "engine/log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {
constexpr int kKindInt = 0;
constexpr int kKindText = 1;

// SQLite reads a null pointer as SQL NULL even with length 0; an empty key or text must
// stay an empty string.
const char* NonNull(std::string_view text) { return text.data() ? text.data() : ""; }

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (!text) return {};
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}
}  // namespace

void Settings::DbClose::operator()(sqlite3* db) const { sqlite3_close(db); }
void Settings::StmtFinalize::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

Settings::Settings(const fs::path& folder) : folder_(folder) {
  if (!Open()) CloseDatabase();
}

Settings::~Settings() = default;

fs::path Settings::DefaultFolder() {
  // Relative values are invalid under the XDG base-directory rules and are ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "lastcircle";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "lastcircle";
  Log::Warning("Settings: neither XDG_DATA_HOME nor HOME is set; using the working folder");
  std::error_code ec;
  return fs::current_path(ec) / "lastcircle";
}

Settings::Statement Settings::Prepare(const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr) != SQLITE_OK) {
    Log::Error(std::string("Settings: cannot prepare \"") + sql + "\": " + sqlite3_errmsg(db_.get()));
    sqlite3_finalize(raw);
    return nullptr;
  }
  return Statement(raw);
}

// Runs a fixed statement to the end; false (and logged) on any failure.
bool Settings::Exec(const char* sql) {
  Statement stmt = Prepare(sql);
  if (!stmt) return false;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    Log::Error(std::string("Settings: \"") + sql + "\" failed: " + sqlite3_errmsg(db_.get()));
    return false;
  }
  return true;
}

namespace {
// "<file>.damaged-YYYYMMDD-HHMMSS" (UTC), with "-2", "-3", ... when that name is taken.
fs::path DamagedName(const fs::path& file) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  fs::path name = file.string() + ".damaged-" + stamp;
  std::error_code ec;
  for (int n = 2; fs::exists(name, ec) || fs::exists(name.string() + "-wal", ec); ++n)
    name = file.string() + ".damaged-" + stamp + "-" + std::to_string(n);
  return name;
}

// A file URI for SQLite: the characters it reads specially are escaped.
std::string FileUri(const fs::path& file) {
  std::string uri = "file:";
  for (char c : file.string()) {
    if (c == '%' || c == '?' || c == '#') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
      uri += code;
    } else {
      uri += c;
    }
  }
  return uri;
}

bool Writable(const fs::path& path) { return access(path.c_str(), W_OK) == 0; }

// Why `path` cannot serve as the database or one of its journals, or empty when it can (a
// regular file, a link to one, or nothing there yet).
std::string NotAFile(const fs::path& path) {
  std::error_code ec;
  const fs::file_status link = fs::symlink_status(path, ec);
  if (ec || link.type() == fs::file_type::not_found) return {};
  const fs::file_status target = fs::status(path, ec);
  if (target.type() == fs::file_type::regular) return {};
  if (target.type() == fs::file_type::not_found) return "a link to nothing";
  if (target.type() == fs::file_type::directory) return "a folder";
  return "not a regular file";
}

constexpr const char* kJournals[] = {"-wal", "-shm", "-journal"};
}  // namespace

bool Settings::MoveAside(const fs::path& file, const std::string& why, bool withJournals) {
  std::error_code ec;
  const fs::path aside = DamagedName(file);
  fs::rename(file, aside, ec);
  if (ec) {
    Log::Error("Settings: '" + file.string() + "' is " + why + " and cannot be moved aside: " + ec.message() +
               "; settings are kept in memory only");
    return false;
  }
  // Its journals belong to it: left in place, they would be replayed into the fresh database.
  if (withJournals)
    for (const char* suffix : kJournals) {
      std::error_code ignored;
      const fs::path journal = file.string() + suffix;
      if (fs::exists(fs::symlink_status(journal, ignored))) fs::rename(journal, aside.string() + suffix, ignored);
    }
  Log::Warning("Settings: '" + file.string() + "' is " + why + "; moved it to '" + aside.string() +
               (withJournals ? "' and started a fresh database" : "'"));
  return true;
}

// A settings table without the columns this store reads and writes (another program's, or an
// older layout) blocks every read: the file counts as damaged.
bool Settings::TableFits(std::string& detail) {
  Statement info = Prepare("PRAGMA table_info(settings)");
  if (!info) return false;
  std::set<std::string> columns;
  while (sqlite3_step(info.get()) == SQLITE_ROW) columns.insert(ColumnText(info.get(), 1));
  if (columns.empty()) return true;  // no table yet: it is made
  for (const char* needed : {"key", "kind", "int_value", "text_value"})
    if (!columns.count(needed)) {
      detail = std::string("its settings table has no column '") + needed + "'";
      return false;
    }
  return true;
}

// Sound, damaged (not a database, or failing its check), or unusable for another reason (a lock,
// missing rights, an I/O error); `detail` says what SQLite reported.
Settings::Check Settings::QuickCheck(std::string& detail) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db_.get(), "PRAGMA quick_check", -1, &raw, nullptr);
  Statement check(raw);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(check.get());
    if (rc == SQLITE_ROW) {
      detail = ColumnText(check.get(), 0);
      return detail == "ok" ? Check::Sound : Check::Damaged;
    }
  }
  detail = sqlite3_errmsg(db_.get());
  const int primary = sqlite3_errcode(db_.get()) & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Check::Damaged : Check::Unusable;
}

bool Settings::OpenFile(const fs::path& file, int flags, std::string& detail) {
  sqlite3* raw = nullptr;
  const std::string name = flags & SQLITE_OPEN_URI ? FileUri(file) + "?immutable=1" : file.string();
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  db_.reset(raw);  // SQLite hands out a handle even on most failures; it must still be closed
  if (rc != SQLITE_OK) {
    detail = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return false;
  }
  sqlite3_busy_timeout(db_.get(), 2000);
  // Writable: the WAL index lives in this process's memory instead of a mapped "-shm" file,
  // which turns into SIGBUS when the file is cut or made unwritable under the running game.
  // Set before the first read, so no shared-memory file is ever made; one process at a time.
  if (!(flags & SQLITE_OPEN_READONLY) &&
      sqlite3_exec(db_.get(), "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    detail = sqlite3_errmsg(db_.get());
    return false;
  }
  return true;
}

// A folder or file the program may not write: the stored values are read, nothing is written.
void Settings::OpenReadOnly(const fs::path& file) {
  std::string detail;
  // A WAL database needs its shared-memory file, which a read-only folder cannot hold; opened as
  // immutable it is read from the database file alone.
  for (int flags : {SQLITE_OPEN_READONLY, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI}) {
    if (OpenFile(file, flags, detail) && QuickCheck(detail) == Check::Sound && Load()) {
      Log::Warning("Settings: '" + file.string() +
                   "' is read-only; the stored values are read, but progress will not be saved");
      return;
    }
  }
  Log::Error("Settings: cannot read the read-only '" + file.string() + "' (" + detail +
             "); settings are kept in memory only");
}

bool Settings::Open() {
  const std::string memoryOnly = "; settings are kept in memory only";
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    Log::Error("Settings: cannot create folder '" + folder_.string() + "': " + ec.message() + memoryOnly);
    return false;
  }
  const fs::path file = folder_ / "settings.db";
  // A folder, a link to nothing or a device where the database or a journal belongs blocks
  // SQLite on every run: moved aside, as a damaged file is.
  if (std::string why = NotAFile(file); !why.empty() && Writable(folder_)) {
    if (!MoveAside(file, why, true)) return false;
  }
  for (const char* suffix : kJournals)
    if (std::string why = NotAFile(file.string() + suffix); !why.empty() && Writable(folder_))
      if (!MoveAside(file.string() + suffix, why, false)) return false;
  if (!Writable(folder_) || (fs::exists(file, ec) && !Writable(file))) {
    if (fs::exists(file, ec)) OpenReadOnly(file);
    else Log::Warning("Settings: folder '" + folder_.string() + "' is read-only; progress will not be saved");
    return false;
  }
  std::string detail;
  if (!OpenFile(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, detail)) {
    Log::Error("Settings: cannot open '" + file.string() + "': " + detail + memoryOnly);
    return false;
  }

  // Only read until the file is known to be a sound database. A damaged one is moved aside
  // untouched (it may still hold the player's progress for someone to recover) and a fresh
  // database takes its place, so this run's progress is kept.
  Check verdict = QuickCheck(detail);
  if (verdict == Check::Sound && !TableFits(detail)) verdict = Check::Damaged;
  if (verdict == Check::Damaged) {
    db_.reset();
    if (!MoveAside(file, "damaged (" + detail + ")", true)) return false;
    if (!OpenFile(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, detail)) {
      Log::Error("Settings: cannot open '" + file.string() + "': " + detail + memoryOnly);
      return false;
    }
    verdict = QuickCheck(detail);
  }
  if (verdict != Check::Sound) {
    Log::Error("Settings: '" + file.string() + "' is not usable (" + detail + ")" + memoryOnly);
    return false;
  }
  if (sqlite3_db_readonly(db_.get(), "main") == 1) {
    Log::Warning("Settings: '" + file.string() + "' is read-only; the stored values are read, but progress will not be saved");
    Load();  // keep what is stored readable
    return false;
  }

  {
    Statement mode = Prepare("PRAGMA journal_mode=WAL");
    if (!mode || sqlite3_step(mode.get()) != SQLITE_ROW) {
      Log::Error("Settings: cannot set the journal mode of '" + file.string() + "': " +
                 sqlite3_errmsg(db_.get()) + memoryOnly);
      return false;
    }
    const std::string journal = ColumnText(mode.get(), 0);
    if (journal != "wal") Log::Warning("Settings: WAL is not available; using journal mode " + journal);
  }
  if (!Exec("PRAGMA synchronous=NORMAL") ||
      !Exec("CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
            "int_value INTEGER, text_value TEXT)") ||
      !Load()) {
    Log::Error("Settings: cannot use '" + file.string() + "'" + memoryOnly);
    return false;
  }
  upsert_ = Prepare("INSERT OR REPLACE INTO settings(key, kind, int_value, text_value) VALUES(?1, ?2, ?3, ?4)");
  delete_ = Prepare("DELETE FROM settings WHERE key = ?1");
  deleteAll_ = Prepare("DELETE FROM settings");
  checkpoint_ = Prepare("PRAGMA wal_checkpoint(FULL)");
  if (!upsert_ || !delete_ || !deleteAll_ || !checkpoint_) {
    Log::Error("Settings: cannot use '" + file.string() + "'" + memoryOnly);
    return false;
  }
  return true;
}

bool Settings::Load() {
  Statement select = Prepare("SELECT key, kind, int_value, text_value FROM settings");
  if (!select) return false;
  std::map<std::string, Value, std::less<>> loaded;
  sqlite3_stmt* s = select.get();
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    std::string key = ColumnText(s, 0);
    const int kind = sqlite3_column_int(s, 1);
    if (kind == kKindInt && sqlite3_column_type(s, 2) == SQLITE_INTEGER) {
      const sqlite3_int64 number = sqlite3_column_int64(s, 2);
      if (number >= INT_MIN && number <= INT_MAX) {
        loaded.insert_or_assign(std::move(key), static_cast<int>(number));
        continue;
      }
    } else if (kind == kKindText && sqlite3_column_type(s, 3) != SQLITE_NULL) {
      loaded.insert_or_assign(std::move(key), ColumnText(s, 3));
      continue;
    }
    Log::Warning("Settings: ignoring the unreadable stored value of '" + key + "'");
  }
  if (rc != SQLITE_DONE) {
    Log::Error(std::string("Settings: cannot read stored settings: ") + sqlite3_errmsg(db_.get()));
    return false;
  }
  cache_ = std::move(loaded);
  return true;
}

bool Settings::HasKey(std::string_view key) const { return cache_.find(key) != cache_.end(); }

int Settings::GetInt(std::string_view key, int fallback) const {
  auto it = cache_.find(key);
  if (it == cache_.end()) return fallback;
  const int* value = std::get_if<int>(&it->second);
  if (!value && warnedText_.insert(it->first).second)
    Log::Warning("Settings: '" + it->first + "' is stored as a text, \"" + std::get<std::string>(it->second).substr(0, 40) +
                 "\", not an integer; read as " + std::to_string(fallback));
  return value ? *value : fallback;
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) const {
  auto it = cache_.find(key);
  if (it == cache_.end()) return std::string(fallback);
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(fallback);
}

std::optional<Settings::Value> Settings::Get(std::string_view key) const {
  auto it = cache_.find(key);
  if (it == cache_.end()) return std::nullopt;
  return it->second;
}

void Settings::SetInt(std::string_view key, int value) { Store(key, value); }

void Settings::SetString(std::string_view key, std::string_view value) { Store(key, std::string(value)); }

void Settings::Store(std::string_view key, const Value& value) {
  cache_.insert_or_assign(std::string(key), value);
  if (!db_) return;
  sqlite3_stmt* s = upsert_.get();
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  sqlite3_bind_text64(s, 1, NonNull(key), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (const int* number = std::get_if<int>(&value)) {
    sqlite3_bind_int(s, 2, kKindInt);
    sqlite3_bind_int(s, 3, *number);
  } else {
    const std::string& text = std::get<std::string>(value);
    sqlite3_bind_int(s, 2, kKindText);
    sqlite3_bind_text64(s, 4, text.c_str(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  const bool stored = sqlite3_step(s) == SQLITE_DONE;
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (!stored) WriteFailed("'" + std::string(key) + "'");
}

void Settings::WriteFailed(const std::string& what) {
  // A disk gone full or unwritable under the running game: as for a read-only folder, the run
  // goes on from memory, and says once that its progress will not be saved.
  Log::Warning("Settings: cannot store " + what + " in '" + (folder_ / "settings.db").string() + "' (" +
               sqlite3_errmsg(db_.get()) + "); progress is kept for this run but will not be saved");
  CloseDatabase();
}

void Settings::CloseDatabase() {
  checkpoint_.reset();
  deleteAll_.reset();
  delete_.reset();
  upsert_.reset();
  db_.reset();
}

void Settings::RunDelete(sqlite3_stmt* stmt, std::string_view key, const char* what) {
  const bool deleted = sqlite3_step(stmt) == SQLITE_DONE;
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (!deleted) WriteFailed(std::string("the deletion of ") + what + std::string(key));
}

void Settings::DeleteKey(std::string_view key) {
  if (auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
  if (!db_) return;
  sqlite3_reset(delete_.get());
  sqlite3_bind_text64(delete_.get(), 1, NonNull(key), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  RunDelete(delete_.get(), key, "key ");
}

void Settings::DeleteAll() {
  cache_.clear();
  if (!db_) return;
  sqlite3_reset(deleteAll_.get());
  RunDelete(deleteAll_.get(), "", "all settings");
}

void Settings::Save() {
  if (!db_) {
    Log::Warning("Settings: not saved; the database is unavailable and settings are kept in memory only");
    return;
  }
  // With synchronous=NORMAL the checkpoint fsyncs the WAL and then the database file.
  sqlite3_stmt* s = checkpoint_.get();
  sqlite3_reset(s);
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW) {
    Log::Error(std::string("Settings: flush failed: ") + sqlite3_errmsg(db_.get()));
  } else if (sqlite3_column_int(s, 0) != 0) {
    Log::Warning("Settings: flush incomplete; the database is busy");
  }
  sqlite3_reset(s);
}

}  // namespace eng
