// Kills a writer of the encrypted store at random moments and checks that nothing it was told
// had been saved is lost. Run by hand:
//   build/bin/kestrova_store_kill_test [ROUNDS] [SEED]
// Each round starts a child process that writes plans, one write unit each, and notes every unit
// that reported its copy on disk; the parent kills it (SIGKILL) after a random wait, then opens
// the file as a new session would. One round in four starts from an empty folder, so that the
// kill can fall while the key is made or the file created. The key store is a file that is
// replaced atomically, as a keyring keeps its item.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "app/store/database_key_store.h"
#include "app/store/domain_database_bootstrap.h"
#include "app/store/session_persistence.h"
#include "app/store/stored_rows.h"
#include "app/store/write_unit_test_support.h"

namespace {

using namespace kestrova::app;
namespace fs = std::filesystem;

// A key store in a file, replaced by rename so that a reader sees the old key or the new one.
class FileKeyStore : public DatabaseKeyStore {
 public:
  explicit FileKeyStore(fs::path file) : file_(std::move(file)) {}

  std::optional<std::string> read() override {
    std::ifstream stream(file_);
    if (!stream) return std::nullopt;
    std::string key;
    std::getline(stream, key);
    return key;
  }

  void write(const std::string& key) override {
    const fs::path next = file_.string() + ".next";
    writeDurably(next, key);
    fs::rename(next, file_);
    syncFolder(file_.parent_path());
  }

  static void writeDurably(const fs::path& file, const std::string& text) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) throw std::system_error(errno, std::generic_category(), "open " + file.string());
    const bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::fsync(descriptor);
    ::close(descriptor);
    if (!written) throw std::runtime_error("short write to " + file.string());
  }

  static void syncFolder(const fs::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
      ::fsync(descriptor);
      ::close(descriptor);
    }
  }

 private:
  fs::path file_;
};

std::unique_ptr<DomainDatabaseBootstrap> bootstrapIn(const fs::path& folder,
                                                     std::vector<fs::path>* movedAside = nullptr) {
  return std::make_unique<DomainDatabaseBootstrap>(DomainDatabaseBootstrap::Settings{
      .keyStore = std::make_shared<FileKeyStore>(folder / "key"),
      .databasePath = [folder] { return folder / "tavorin_domain.sqlite"; },
      .onUnreadable =
          [movedAside](const fs::path& target) {
            if (movedAside) movedAside->push_back(target);
          },
  });
}

// The child: writes plans named "<round>-<n>" until it is killed, and appends each name whose
// unit reported its disk copy to the committed log, durably, before the next unit starts.
int writeUntilKilled(const fs::path& folder, const std::string& round) {
  auto bootstrap = bootstrapIn(folder);
  TavorinDatabase session = TavorinDatabase::inMemory();
  auto persistence = SessionPersistence::defaults(*bootstrap, session);
  const int log = ::open((folder / "committed.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (log < 0) return 2;
  for (int n = 0;; ++n) {
    const std::string id = round + "-" + std::to_string(n);
    const UserDataWrite<int> write =
        testing::waitForTask(session.writeUserDataReportingDiskFailure([&](UserDataWriteContext&) {
          session.connection().exec("INSERT INTO plans VALUES ('" + id +
                                    "', NULL, 'Plan', '{}', NULL, NULL, 't', 't', " + "NULL, 'dirty', 1, NULL)");
          return 0;
        }));
    if (write.error) return 3;
    const std::string line = id + "\n";
    if (::write(log, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 4;
    ::fsync(log);
  }
}

std::set<std::string> committedPlans(const fs::path& folder) {
  std::set<std::string> plans;
  std::ifstream log(folder / "committed.log");
  for (std::string line; std::getline(log, line);) {
    if (!line.empty()) plans.insert(line);
  }
  return plans;
}

struct Figures {
  int rounds = 0;
  int freshStarts = 0;
  int killedBeforeAnyCommit = 0;
  size_t unitsCommitted = 0;
  size_t checks = 0;
  size_t lost = 0;
  int unopenable = 0;
  int movedAside = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc == 4 && std::string(argv[1]) == "--child") return writeUntilKilled(argv[2], argv[3]);

  const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
  std::mt19937 random(seed);
  const fs::path folder = fs::temp_directory_path() / ("kestrova-kill-test-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);

  Figures figures;
  for (int round = 0; round < rounds; ++round) {
    const bool freshStart = round % 4 == 0;
    if (freshStart) {
      fs::remove_all(folder);
      fs::create_directories(folder);
      ++figures.freshStarts;
    }
    const std::size_t before = committedPlans(folder).size();
    // Fresh starts die early, among the key and file creation; the others mid-stream.
    const int waitMicroseconds = freshStart ? std::uniform_int_distribution(0, 400'000)(random)
                                            : std::uniform_int_distribution(100'000, 1'500'000)(random);
    const pid_t child = ::fork();
    if (child == 0) {
      const std::string roundText = std::to_string(round);
      ::execl("/proc/self/exe", argv[0], "--child", folder.c_str(), roundText.c_str(), nullptr);
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(waitMicroseconds));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSIGNALED(status)) std::fprintf(stderr, "round %d: the writer ended by itself (%d)\n", round, status);

    const std::set<std::string> committed = committedPlans(folder);
    if (committed.size() == before) ++figures.killedBeforeAnyCommit;
    std::vector<fs::path> movedAside;
    std::set<std::string> stored;
    try {
      auto bootstrap = bootstrapIn(folder, &movedAside);
      if (const std::optional<std::string> key = bootstrap->existingKey().result()) {
        const StoredRows rows = loadLocalRows(*key, folder / "tavorin_domain.sqlite");
        if (const auto plans = rows.find("plans"); plans != rows.end()) {
          for (const auto& row : plans->second) stored.insert(std::get<std::string>(row.front().second));
        }
      }
    } catch (const std::exception& error) {
      ++figures.unopenable;
      std::fprintf(stderr, "round %d: the file does not open: %s\n", round, error.what());
    }
    figures.movedAside += static_cast<int>(movedAside.size());
    for (const std::string& plan : committed) {
      if (!stored.contains(plan)) {
        ++figures.lost;
        std::fprintf(stderr, "round %d: committed plan %s is missing\n", round, plan.c_str());
      }
    }
    figures.unitsCommitted += committed.size() - before;
    figures.checks += committed.size();
    ++figures.rounds;
  }
  fs::remove_all(folder);

  std::printf("rounds %d (seed %u), fresh starts %d, killed before any commit %d\n", figures.rounds, seed,
              figures.freshStarts, figures.killedBeforeAnyCommit);
  std::printf(
      "units committed %zu, committed plans checked after kills %zu, lost %zu, files that did not open %d, "
      "moved aside %d\n",
      figures.unitsCommitted, figures.checks, figures.lost, figures.unopenable, figures.movedAside);
  return figures.lost == 0 && figures.unopenable == 0 ? 0 : 1;
}
