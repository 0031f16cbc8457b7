/*
 * Exercises BackupFileService's static readText and writeText on real files, and checks the
 * suggested backup name on its own. Each file test gets a fresh scratch folder that is removed
 * afterwards, so the number of entries in it shows whether a write left a temporary file behind.
 * The helpers write and read raw bytes without the service, so a mistake in one direction cannot
 * be hidden by the same mistake in the other.
 */
#include "app/data/backup/backup_file_service.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/data/backup/backup_errors.h"
#include "app/data/backup/backup_file_type.h"
#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

namespace fs = std::filesystem;

class BackupFileServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so this must be a writable array, and the folder is
    // taken from it only after the call.
    char pattern[] = "/tmp/kestrova-backup-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }

  static void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static unsigned modeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    // The mask drops the file type and keeps the setuid, setgid and sticky bits, so a comparison
    // with 0600 also fails when one of those is set.
    return status.st_mode & 07777;
  }
  size_t filesInFolder() const { return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {})); }

  fs::path folder;
};

TEST_F(BackupFileServiceTest, ReadsUpToTheLimitAndNotOneByteMore) {
  const fs::path path = folder / "limit.json";
  // Written out instead of using maxBackupFileBytes, so a change of that constant makes this test
  // fail.
  std::string bytes(67'108'864, ' ');
  bytes.front() = '{';
  bytes.back() = '}';
  writeBytes(path, bytes);
  EXPECT_EQ(BackupFileService::readText(path), bytes);

  bytes.push_back('\n');
  writeBytes(path, bytes);
  EXPECT_THROW(BackupFileService::readText(path), BackupTooLarge);
}

TEST_F(BackupFileServiceTest, ReadFailuresAreTypedAndNameThePath) {
  const fs::path path = folder / "backup.json";
  // In UTF-8 the byte E9 opens a three-byte sequence, but a quote follows it here.
  writeBytes(path, "{\"name\": \"caf\xe9\"}");  // Latin-1, not UTF-8
  EXPECT_THROW(BackupFileService::readText(path), engine::FormatError);

  try {
    BackupFileService::readText(folder / "missing.json");
    ADD_FAILURE();
  } catch (const fs::filesystem_error& error) {
    EXPECT_EQ(error.path1(), folder / "missing.json");
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
  }
}

TEST_F(BackupFileServiceTest, WritingReplacesTheWholeFileWithOneOnlyTheOwnerCanRead) {
  const fs::path path = folder / "backup.json";
  // The old content is longer than the new text, so overwriting without truncating would leave x's
  // at the end.
  writeBytes(path, std::string(1000, 'x'));
  ::chmod(path.c_str(), 0644);
  BackupFileService::writeText("{\"a\": \"\xc3\xa9\"}", path);
  EXPECT_EQ(bytesOf(path), "{\"a\": \"\xc3\xa9\"}");
  EXPECT_EQ(modeOf(path), 0600U);
  EXPECT_EQ(filesInFolder(), 1U);

  // A new file as well, whatever the umask allows.
  const mode_t previous = ::umask(0);
  BackupFileService::writeText("{}", folder / "new.json");
  ::umask(previous);
  EXPECT_EQ(modeOf(folder / "new.json"), 0600U);
}

TEST_F(BackupFileServiceTest, AnInterruptedWriteKeepsTheOldFile) {
  const fs::path path = folder / "backup.json";
  writeBytes(path, "old backup");
  // The file-size limit stops the write part way, as a full disk would.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error instead.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit drops, so the process may raise it again afterwards.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(BackupFileService::writeText(std::string(100'000, 'n'), path), fs::filesystem_error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(bytesOf(path), "old backup");
  EXPECT_EQ(filesInFolder(), 1U);
}

TEST_F(BackupFileServiceTest, AWriteIntoAMissingFolderFailsAndCreatesNothing) {
  EXPECT_THROW(BackupFileService::writeText("{}", folder / "no-such-folder" / "b.json"), fs::filesystem_error);
  EXPECT_EQ(filesInFolder(), 0U);
}

TEST(BackupFileTypeTest, SuggestedNameTakesTheUtcDay) {
  // 23:30 on New Year's Eve in New York is already 1 January in UTC.
  EXPECT_EQ(suggestedBackupFileName(engine::DateTime::utc(2031, 1, 1, 4, 30)), "kestrova-backup-2031-01-01.json");
  // The same instant expressed in local time must give the same name, in whatever zone the test
  // runs.
  EXPECT_EQ(suggestedBackupFileName(engine::DateTime::utc(2031, 1, 1, 4, 30).toLocal()),
            "kestrova-backup-2031-01-01.json");
}

}  // namespace
}  // namespace kestrova::app
