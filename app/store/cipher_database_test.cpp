/*
 * Exercises the SQLite library's encryption directly, without the store's own code. One database
 * file is written with a key, reopened with the same key, then with a different one, and finally
 * read as raw bytes to see that neither the stored text nor SQLite's header appears in it.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A raw 256-bit key in the form the store keeps it: 64 hexadecimal digits.
constexpr const char* key = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr const char* wrongKey = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";
constexpr const char* secretText = "kestrova-plain-text-marker";

// Owns one SQLite handle and closes it on destruction; copying is deleted because two owners would
// close the same handle.
class Connection {
 public:
  explicit Connection(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  ~Connection() { sqlite3_close(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

  // The cipher and its settings are chosen before the key, which is applied under them. A failed
  // ASSERT leaves only this function, not the calling test.
  void keyWith(const char* hex) {
    ASSERT_EQ(exec("PRAGMA cipher = 'sqlcipher'"), SQLITE_OK);
    ASSERT_EQ(exec("PRAGMA legacy = 4"), SQLITE_OK);
    ASSERT_EQ(exec(std::string("PRAGMA key = \"x'") + hex + "'\""), SQLITE_OK);
  }

  // Returns an empty string when the statement can't be prepared or yields no row, so a failed
  // read shows up as a mismatch in the caller.
  std::string firstText(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      // Copied before the statement is finalized, since SQLite owns the text and frees it then.
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    return result;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST(CipherDatabaseTest, EncryptsWithARawKeyAndRejectsAWrongOne) {
  // The process id keeps concurrent runs from sharing a file; a leftover with the same name is
  // removed first.
  const auto path = std::filesystem::temp_directory_path() / ("kestrova_cipher_" + std::to_string(::getpid()) + ".db");
  std::filesystem::remove(path);
  {
    // The block closes this connection before the next one opens the file, so the later read comes
    // from disk.
    Connection db(path.string());
    db.keyWith(key);
    ASSERT_EQ(db.exec("CREATE TABLE notes(body TEXT)"), SQLITE_OK);
    ASSERT_EQ(db.exec(std::string("INSERT INTO notes VALUES('") + secretText + "')"), SQLITE_OK);
  }
  {
    Connection db(path.string());
    db.keyWith(key);
    EXPECT_EQ(db.firstText("SELECT body FROM notes"), secretText);
  }
  {
    // A wrong key is accepted by the pragma and only shows at the first read.
    Connection db(path.string());
    db.keyWith(wrongKey);
    EXPECT_EQ(db.exec("SELECT count(*) FROM sqlite_master"), SQLITE_NOTADB);
  }
  std::ifstream file(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Without this check an empty or unreadable file would satisfy both searches below.
  EXPECT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find(secretText), std::string::npos);
  EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);
  std::filesystem::remove(path);
}

}  // namespace
