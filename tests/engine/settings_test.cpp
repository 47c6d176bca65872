#include "engine/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/log.h"

namespace {
namespace fs = std::filesystem;
using eng::Settings;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lc_settings_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    folder_ = root_ / "nested" / "save";
    log_.AddSink(capture_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  bool ErrorLogged() const {
    for (const auto& entry : capture_->Entries()) {
      if (entry.level == eng::LogLevel::Error) return true;
    }
    return false;
  }

  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path root_;
  fs::path folder_;
  eng::Log log_;
  std::shared_ptr<eng::CaptureSink> capture_ = std::make_shared<eng::CaptureSink>();
};

TEST_F(SettingsTest, ValuesSurviveReopenWithTheirKinds) {
  {
    Settings settings(folder_);
    EXPECT_TRUE(settings.IsPersistent());
    EXPECT_EQ(settings.Folder(), folder_);
    settings.SetInt("Coins", 120);
    settings.SetInt("Min", INT_MIN);
    settings.SetInt("Max", INT_MAX);
    settings.SetString("LastPowerResetTime", "2026/12/23 8:05:09");
    settings.SetString("Empty", "");
    settings.SetString("EmptyView", std::string_view());
    settings.SetInt("Changed", 1);
    settings.SetString("Changed", "now text");  // a key takes the kind of its last write
    settings.SetInt("Coins", -5);
  }
  EXPECT_TRUE(fs::exists(folder_ / "settings.db"));
  Settings settings(folder_);
  EXPECT_EQ(settings.GetInt("Coins"), -5);
  EXPECT_EQ(settings.GetInt("Min"), INT_MIN);
  EXPECT_EQ(settings.GetInt("Max"), INT_MAX);
  EXPECT_EQ(settings.GetString("LastPowerResetTime"), "2026/12/23 8:05:09");
  EXPECT_TRUE(settings.HasKey("Empty"));
  EXPECT_EQ(settings.GetString("Empty", "fallback"), "");
  EXPECT_EQ(settings.GetString("EmptyView", "fallback"), "");
  EXPECT_EQ(settings.Get("Changed"), std::optional<Settings::Value>(std::string("now text")));
  EXPECT_EQ(settings.Get("Coins"), std::optional<Settings::Value>(-5));
  EXPECT_FALSE(settings.HasKey("Powers"));
  EXPECT_EQ(settings.Get("Powers"), std::nullopt);
  EXPECT_EQ(settings.GetInt("Powers", 7), 7);
  EXPECT_FALSE(ErrorLogged());
}

TEST_F(SettingsTest, KindsAreKeptApart) {
  Settings settings(folder_);
  settings.SetInt("Number", 42);
  settings.SetString("Text", "42");
  EXPECT_EQ(settings.GetString("Number", "fallback"), "fallback");
  EXPECT_EQ(settings.GetInt("Text", -1), -1);
  EXPECT_EQ(settings.GetInt("Number", -1), 42);
  EXPECT_EQ(settings.GetString("Text"), "42");
  EXPECT_TRUE(settings.HasKey("Number"));
  EXPECT_TRUE(settings.HasKey("Text"));
}

TEST_F(SettingsTest, DeleteKeyAndDeleteAllPersist) {
  {
    Settings settings(folder_);
    settings.SetInt("a", 1);
    settings.SetInt("b", 2);
    settings.SetString("c", "three");
    settings.DeleteKey("a");
    settings.DeleteKey("never-stored");
    EXPECT_FALSE(settings.HasKey("a"));
  }
  {
    Settings settings(folder_);
    EXPECT_FALSE(settings.HasKey("a"));
    EXPECT_EQ(settings.GetInt("b"), 2);
    settings.DeleteAll();
    EXPECT_FALSE(settings.HasKey("b"));
    EXPECT_FALSE(settings.HasKey("c"));
    settings.SetInt("after", 9);  // the store stays usable after erasing everything
  }
  Settings settings(folder_);
  EXPECT_FALSE(settings.HasKey("b"));
  EXPECT_FALSE(settings.HasKey("c"));
  EXPECT_EQ(settings.GetInt("after"), 9);
  EXPECT_FALSE(ErrorLogged());
}

TEST_F(SettingsTest, KeysAndTextsAreStoredVerbatim) {
  const std::vector<std::string> keys = {
      "'; DROP TABLE settings; --",
      "a\"b'c",
      "%",
      "_",
      "key = ?1 OR 1=1",
      "进度_金币",
      "",
      std::string("nul\0inside", 10),
      std::string("nul\0other", 9),
  };
  {
    Settings settings(folder_);
    for (size_t i = 0; i < keys.size(); ++i) settings.SetInt(keys[i], static_cast<int>(i) + 100);
    settings.SetString("text", "它说: 'hi'; DELETE FROM settings; \"x\"");
    settings.DeleteKey("%");  // removes only the key "%", not every key LIKE-matching it
  }
  Settings settings(folder_);
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    if (keys[i] == "%") {
      EXPECT_FALSE(settings.HasKey(keys[i]));
    } else {
      EXPECT_EQ(settings.GetInt(keys[i], -1), static_cast<int>(i) + 100);
    }
  }
  EXPECT_FALSE(settings.HasKey("nul"));
  EXPECT_EQ(settings.GetString("text"), "它说: 'hi'; DELETE FROM settings; \"x\"");
  EXPECT_FALSE(ErrorLogged());
}

// Random bytes, and a real database with a page overwritten: each is moved aside untouched
// (with its journal), a warning names both files, and a fresh database keeps this run's values.
TEST_F(SettingsTest, DamagedFileIsMovedAsideAndAFreshDatabaseKeepsTheRun) {
  const fs::path file = folder_ / "settings.db";
  auto randomBytes = [&] {
    fs::create_directories(folder_);
    std::string garbage;
    for (int i = 0; i < 300; ++i) garbage += "this is not a database ";
    std::ofstream(file, std::ios::binary) << garbage;
  };
  auto overwrittenPage = [&] {
    {
      Settings settings(folder_);
      for (int i = 0; i < 2000; ++i) settings.SetString("k" + std::to_string(i), std::string(100, 'v'));
      settings.Save();
    }
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(4096);
    f << std::string(8192, '\xff');
  };
  for (auto damage : {std::function<void()>(randomBytes), std::function<void()>(overwrittenPage)}) {
    fs::remove_all(folder_);
    damage();
    const std::string before = ReadFile(file);
    capture_->Clear();
    {
      Settings settings(folder_);
      EXPECT_TRUE(settings.IsPersistent());
      EXPECT_FALSE(ErrorLogged());
      settings.SetInt("Coins", 3);
    }
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(folder_))
      if (entry.path().filename().string().starts_with("settings.db.damaged-")) aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), before);
    EXPECT_TRUE(capture_->Contains("'" + file.string() + "' is damaged"));
    EXPECT_TRUE(capture_->Contains("moved it to '" + aside[0].string() + "' and started a fresh database"));
    Settings reopened(folder_);
    EXPECT_EQ(reopened.GetInt("Coins"), 3);
    EXPECT_FALSE(reopened.HasKey("k1"));
  }
}

// Runs `body` in a child process without root's rights (as root, file modes do not bind),
// and expects it to exit 0.
void AsUnprivileged(const std::function<int()>& body) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    _exit(body());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged check failed";
}

TEST_F(SettingsTest, ReadOnlyFolderIsReadAndSaysProgressWillNotBeSaved) {
  {
    Settings settings(folder_);
    settings.SetInt("Coins", 1100);
    settings.SetString("Name", "Li Lei");
  }  // closed as the game leaves it: WAL mode, no shared-memory file left behind
  for (const fs::path& p : {root_, root_ / "nested", folder_})
    fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  fs::permissions(folder_ / "settings.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  AsUnprivileged([&] {
    eng::Log log;
    auto capture = std::make_shared<eng::CaptureSink>();
    log.AddSink(capture);
    Settings settings(folder_);
    if (settings.GetInt("Coins") != 1100 || settings.GetString("Name") != "Li Lei") return 1;
    if (!capture->Contains("is read-only; the stored values are read, but progress will not be saved")) return 2;
    settings.SetInt("Coins", 1200);  // kept for this run
    if (settings.GetInt("Coins") != 1200) return 3;
    return 0;
  });
  fs::permissions(folder_, fs::perms::owner_all);
  Settings settings(folder_);
  EXPECT_EQ(settings.GetInt("Coins"), 1100);
}

TEST_F(SettingsTest, UnusableFolderFallsBackToMemory) {
  std::ofstream(root_ / "plain-file") << "x";
  Settings settings(root_ / "plain-file" / "save");
  EXPECT_TRUE(ErrorLogged());
  EXPECT_FALSE(settings.IsPersistent());
  settings.SetInt("Powers", 5);
  EXPECT_EQ(settings.GetInt("Powers"), 5);
}

TEST_F(SettingsTest, DefaultFolderFollowsXdgThenHome) {
  auto saved = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1); else unsetenv(name);
  };
  const auto xdg = saved("XDG_DATA_HOME");
  const auto home = saved("HOME");
  setenv("HOME", "/home/player", 1);
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(Settings::DefaultFolder(), fs::path("/data/xdg/lastcircle"));
  setenv("XDG_DATA_HOME", "relative/xdg", 1);  // relative values are invalid and ignored
  EXPECT_EQ(Settings::DefaultFolder(), fs::path("/home/player/.local/share/lastcircle"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(Settings::DefaultFolder(), fs::path("/home/player/.local/share/lastcircle"));
  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
}

// A process killed mid-stream keeps every value written before its last flush (and, as each
// write commits at once, the later ones too); what it holds is exactly the stream's start.
TEST_F(SettingsTest, KilledProcessKeepsEverythingFlushed) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const int kSaveEvery = 10;
  const int kSignalAt = 54;  // after the flush of value 49 and five unflushed writes
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    Settings settings(folder_);
    int lastFlushed = -1;
    for (int i = 0; i < 50'000'000; ++i) {
      settings.SetString("k" + std::to_string(i), "v" + std::to_string(i));
      settings.SetInt("last", i);
      if (i < kSignalAt && (i + 1) % kSaveEvery == 0) {
        settings.Save();
        lastFlushed = i;
      }
      if (i == kSignalAt) {
        // Tell the parent how far it has flushed and written, then keep writing without
        // flushing: what follows is kept only because each write commits at once.
        const int progress[2] = {lastFlushed, i};
        if (write(ready[1], progress, sizeof progress) != sizeof progress) _exit(3);
      }
    }
    _exit(0);
  }
  close(ready[1]);
  int progress[2] = {-1, -1};
  const bool signalled = read(ready[0], progress, sizeof progress) == sizeof progress;
  close(ready[0]);
  if (signalled) usleep(20'000);  // let it get further into the stream
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(signalled) << "the child stopped before reporting";
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was not killed mid-stream";
  ASSERT_EQ(progress[0], 49);
  ASSERT_EQ(progress[1], kSignalAt);

  Settings settings(folder_);
  EXPECT_TRUE(settings.IsPersistent());
  EXPECT_FALSE(ErrorLogged());
  const int last = settings.GetInt("last", -1);
  // Every value flushed, and every value written before the report too: each write is
  // committed at once.
  EXPECT_GE(last, progress[0]);
  EXPECT_GE(last, progress[1]);
  for (int i = 0; i <= last; ++i) {
    ASSERT_EQ(settings.GetString("k" + std::to_string(i)), "v" + std::to_string(i)) << i;
  }
  // The kill may land between a value and its "last" counter, never further on.
  EXPECT_FALSE(settings.HasKey("k" + std::to_string(last + 2)));
  settings.SetInt("after-crash", 1);  // the recovered database accepts writes
  EXPECT_EQ(settings.GetInt("after-crash"), 1);
}

}  // namespace

namespace {

// What blocks the store on every run (a folder or a link to nothing where the database or a
// journal belongs, a database of another layout) is moved aside as a damaged file is, with a
// warning, and a fresh database keeps the run's progress. A text read as a number is a warning.
TEST_F(SettingsTest, WhatBlocksTheStoreIsMovedAsideAndATextReadAsANumberWarns) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder)> make;
    std::string says;
  };
  auto sqlite = [](const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
  };
  const Case cases[] = {
      {"a folder for the WAL", [](const fs::path& f) { fs::create_directories(f / "settings.db-wal"); },
       "settings.db-wal' is a folder; moved it to '"},
      {"a folder for the shared memory", [](const fs::path& f) { fs::create_directories(f / "settings.db-shm"); },
       "settings.db-shm' is a folder; moved it to '"},
      {"a folder for the database", [](const fs::path& f) { fs::create_directories(f / "settings.db"); },
       "settings.db' is a folder; moved it to '"},
      {"a dangling link for the database",
       [](const fs::path& f) { fs::create_symlink(f / "gone" / "settings.db", f / "settings.db"); },
       "settings.db' is a link to nothing; moved it to '"},
      {"a dangling link for the WAL", [](const fs::path& f) { fs::create_symlink(f / "gone", f / "settings.db-wal"); },
       "settings.db-wal' is a link to nothing; moved it to '"},
      {"no key column",
       [&](const fs::path& f) { sqlite(f / "settings.db", "CREATE TABLE settings(name TEXT, kind INTEGER, int_value INTEGER, text_value TEXT)"); },
       "is damaged (its settings table has no column 'key'); moved it to '"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = root_ / c.name;
    fs::create_directories(folder);
    c.make(folder);
    const size_t mark = capture_->Size();
    {
      Settings settings(folder);
      EXPECT_TRUE(settings.IsPersistent());
      EXPECT_TRUE(capture_->Contains(c.says, mark));
      settings.SetInt("Coins", 700);
    }
    Settings reopened(folder);
    EXPECT_EQ(reopened.GetInt("Coins"), 700);
    size_t aside = 0;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().find(".damaged-") != std::string::npos) ++aside;
    EXPECT_GE(aside, 1u);
  }

  // Coins stored as a text: read as the fallback, with a warning (once a key).
  Settings settings(folder_);
  settings.SetString("Coins", "a lot");
  const size_t mark = capture_->Size();
  EXPECT_EQ(settings.GetInt("Coins", 0), 0);
  EXPECT_EQ(settings.GetInt("Coins", 0), 0);
  EXPECT_TRUE(capture_->Contains("'Coins' is stored as a text, \"a lot\", not an integer; read as 0", mark));
  int warnings = 0;
  for (size_t i = mark; i < capture_->Size(); ++i) warnings += capture_->At(i).text.find("'Coins'") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

// The WAL index lives in the process's memory: no shared-memory file is made whose loss could
// end the game (SIGBUS). A write that fails under the running game (here a file-size limit, as
// a full disk) keeps the run going from memory with one warning that progress will not be saved.
TEST_F(SettingsTest, NoSharedMemoryFileAndAFailedWriteKeepsTheRunInMemory) {
  {
    Settings settings(folder_);
    settings.SetInt("Coins", 5);
    EXPECT_FALSE(fs::exists(folder_ / "settings.db-shm"));
    EXPECT_EQ(settings.GetInt("Coins"), 5);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    eng::Log log;
    auto capture = std::make_shared<eng::CaptureSink>();
    log.AddSink(capture);
    Settings settings(folder_);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {64 * 1024, 64 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
    settings.SetString("Big", std::string(1 << 20, 'x'));
    if (settings.IsPersistent()) _exit(1);
    if (!capture->Contains("progress is kept for this run but will not be saved")) _exit(2);
    settings.SetInt("Coins", 9);  // kept for the run
    if (settings.GetInt("Coins") != 9 || settings.GetString("Big").size() != (1u << 20)) _exit(3);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  Settings settings(folder_);
  EXPECT_EQ(settings.GetInt("Coins"), 5);
}

}  // namespace
