/*
 * Judges a database file by its size and first 16 bytes, and renames an unusable one out of the
 * way. Detection only reads, and an error while sizing or reading ends in a state instead of an
 * exception. The move neither inspects the content nor calls the detection, so the caller decides
 * when a file has to go.
 */
#include "app/store/domain_database_file.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace kestrova::app {

namespace {

// The closing NUL is the 16th byte and takes part in the comparison.
constexpr std::array<char, 16> plainSqliteHeader = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                                    'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// The ISO-8601 UTC time with every ":" and "." made "-", so that it fits in a file name.
std::string fileNameStamp(const engine::DateTime& now) {
  std::string stamp = now.toUtc().toIso8601String();
  std::replace_if(
      stamp.begin(), stamp.end(), [](char c) { return c == ':' || c == '.'; }, '-');
  return stamp;
}

}  // namespace

std::string textForm(DomainDatabaseFileState state) {
  switch (state) {
    case DomainDatabaseFileState::absent: return "DomainDatabaseFileState.absent";
    case DomainDatabaseFileState::plaintext: return "DomainDatabaseFileState.plaintext";
    case DomainDatabaseFileState::encrypted: return "DomainDatabaseFileState.encrypted";
  }
  // Reached only by a value outside the three enumerators, which yields an empty string.
  return {};
}

DomainDatabaseFileState detectDomainDatabaseFile(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  // Any failed size query ends here, not just that of a missing file.
  if (error || size == 0) return DomainDatabaseFileState::absent;
  std::array<char, plainSqliteHeader.size()> header{};
  std::ifstream stream(file, std::ios::binary);
  stream.read(header.data(), header.size());
  // A 10-byte file gives a count of 10 and so passes as encrypted; a file that cannot be opened
  // gives 0 and ends the same way.
  const bool complete = stream.gcount() == static_cast<std::streamsize>(header.size());
  return complete && header == plainSqliteHeader ? DomainDatabaseFileState::plaintext
                                                 : DomainDatabaseFileState::encrypted;
}

std::filesystem::path moveDomainDatabaseFileAside(const std::filesystem::path& file, const engine::DateTime& now) {
  const std::filesystem::path target =
      file.parent_path() / (file.stem().string() + ".unreadable-" + fileNameStamp(now) + file.extension().string());
  std::filesystem::rename(file, target);
  for (const char* suffix : domainDatabaseCompanionSuffixes) {
    // The suffix comes after the extension: app.db-wal follows app.db and keeps its -wal ending
    // behind the new name.
    const std::filesystem::path companion = file.string() + suffix;
    if (std::filesystem::exists(companion)) std::filesystem::rename(companion, target.string() + suffix);
  }
  return target;
}

}  // namespace kestrova::app
