/*
 * Turns unexpected failures into log entries on the calling thread and appends them to disk on a
 * worker. record drops repeats and enforces the session limit under mutex_, composes the text
 * through errorEntry, then hands it to append. The file, the move aside and the session header are
 * handled only in append, whose calls run one at a time and so need no lock. Failures in either
 * half end in the diagnostic category instead of reaching the caller.
 */
#include "app/services/error_log.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include <QLoggingCategory>

#include <fstream>
#include <memory>
#include <regex>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "engine/base/errors.h"
#include "engine/base/text.h"

// The tests pick out this log's diagnostics by the category text, so both must change together.
Q_LOGGING_CATEGORY(errorLogDiagnostics, "tavorin.error_log")

namespace kestrova::app {

namespace {

namespace fs = std::filesystem;

// __cxa_demangle allocates its result with malloc, hence std::free as the deleter. If it fails,
// the raw type name is still better than nothing.
std::string demangled(const std::type_info* type) {
  if (type == nullptr) return "unknown error";
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                         &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

// Keeps each line's indentation and strips one trailing carriage return, so "a\r\n\n  b" gives "a"
// and "  b". A text ending in a newline makes a last pass with start equal to size, which yields
// an empty line and is skipped.
std::vector<std::string> nonBlankLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!engine::trim(line).empty()) {
      lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

// No write pending at first: an empty future counts as finished.
ErrorLog::ErrorLog(ErrorLogSettings settings) : settings_(std::move(settings)) {}

std::string ErrorLog::describeError(const std::exception_ptr& error) {
  if (!error) return "unknown error";
  try {
    std::rethrow_exception(error);
  } catch (const nlohmann::json::parse_error& malformed) {
    // The parser counts bytes from 1; 0 means it knows no position.
    if (malformed.byte == 0) return "FormatException";
    return "FormatException at offset " + std::to_string(malformed.byte);
  } catch (const engine::FormatError&) {
    return "FormatException";
  } catch (const std::regex_error&) {
    return "FormatException";
  } catch (const engine::KestrovaError& known) {
    return known.typeName();
  } catch (...) {
    // The current exception's type can be asked only while a handler is active, so this call has
    // to stay inside the catch.
    return demangled(abi::__cxa_current_exception_type());
  }
}

void ErrorLog::record(std::string_view context, const std::exception_ptr& error, const StackTrace& stack) noexcept {
  if (!settings_.enabled) return;
  try {
    const std::lock_guard lock(mutex_);
    // Both comparisons are by identity, not by content. Holding the exception pointers in recent_
    // keeps those errors alive, so a new error cannot reuse the address of a remembered one.
    for (const auto& [recentError, recentStack] : recent_) {
      if (recentError == error && recentStack.isSameObjectAs(stack)) return;
    }
    recent_.emplace_back(error, stack);
    if (recent_.size() > recentPairs) recent_.pop_front();
    // With a limit of 200, calls 1 to 200 write entries, call 201 raises the counter to 201 and
    // writes the notice, and later calls return here.
    if (entriesThisSession_ > settings_.maxEntriesPerSession) return;
    ++entriesThisSession_;
    const std::string text = entriesThisSession_ <= settings_.maxEntriesPerSession
                                 ? errorEntry(context, error, stack)
                                 : timestamp() + " NOTICE Further errors this session are not logged (limit " +
                                       std::to_string(settings_.maxEntriesPerSession) + ").\n";
    // Queued while the lock is held, so the file order follows the counting order and
    // pendingWrite_ is the newest append.
    pendingWrite_ = worker_.run([this, text] { append(text); });
  } catch (...) {
    qCCritical(errorLogDiagnostics) << "Unable to record an error in the error log.";
  }
}

void ErrorLog::waitForPendingWrites() {
  QFuture<void> pending;
  {
    const std::lock_guard lock(mutex_);
    pending = pendingWrite_;
  }
  // Waits outside the lock, so other threads can go on recording. Since appends run in order, the
  // newest one finishing means the earlier ones have too.
  pending.waitForFinished();
}

std::string ErrorLog::errorEntry(std::string_view context, const std::exception_ptr& error,
                                 const StackTrace& stack) const {
  std::string entry = timestamp();
  entry.append(" ERROR ").append(context).append(" failed: ").append(describeError(error)).append("\n");
  entry.append(stackBlock(stack)).append("\n");
  return entry;
}

std::string ErrorLog::stackBlock(const StackTrace& stack) const {
  std::string text = stack.text();
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  const std::vector<std::string> lines = nonBlankLines(text);
  if (lines.empty()) return "  (no stack trace)";
  const std::size_t kept = std::min(lines.size(), static_cast<std::size_t>(settings_.maxStackFrames));
  std::string block;
  for (std::size_t index = 0; index < kept; ++index) {
    if (index > 0) block.append("\n");
    block.append("  ").append(lines[index]);
  }
  // With a maximum of 60, a stack of 75 lines ends in "15 more frames".
  if (lines.size() > kept)
    block.append("\n  \u2026 ").append(std::to_string(lines.size() - kept)).append(" more frames");
  return block;
}

std::string ErrorLog::timestamp() const {
  return settings_.clock().toUtc().toIso8601String();
}

std::string ErrorLog::sessionLine() const {
  std::string description;
  // A failing description must not cost the entry that is written along with this line.
  try {
    description = settings_.appDescription();
  } catch (...) {
    description = "Kestrova (version unknown)";
  }
  return timestamp() + " SESSION " + description + "\n";
}

void ErrorLog::append(const std::string& text) {
  try {
    const fs::path folder = settings_.supportDirectory() / "logs";
    fs::create_directories(folder);
    const fs::path log = folder / "errors.log";
    // The size is checked before writing, so the file may end up larger than maxBytes by one
    // append.
    if (fs::exists(log) && static_cast<int64_t>(fs::file_size(log)) >= settings_.maxBytes) {
      // Renaming replaces an existing errors.log.1, which keeps a single older generation.
      fs::rename(log, folder / "errors.log.1");
    }
    std::string written = text;
    if (!sessionHeaderWritten_) {
      sessionHeaderWritten_ = true;
      written = sessionLine() + written;
    }
    std::ofstream file(log, std::ios::binary | std::ios::app);
    file << written;
    // Flushing first brings a buffered write error into the stream state; the destructor would
    // swallow it.
    file.flush();
    if (!file) throw fs::filesystem_error("Writing failed", log, std::make_error_code(std::errc::io_error));
  } catch (...) {
    qCCritical(errorLogDiagnostics).noquote()
        << "Unable to write the error log." << QString::fromStdString(describeError(std::current_exception()));
  }
}

}  // namespace kestrova::app
