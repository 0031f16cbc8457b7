/*
 * Checks the error log by comparing whole files with expected text, byte for byte. A table of
 * cases drives one test: each case records into a fresh scratch folder through a log with a fixed
 * clock, waits for the worker and then reads the files back. Small helpers build both the recorded
 * stacks and the text they should produce. Separate tests cover a second session, a folder that
 * cannot be created, event delivery that throws and the environment the tests run in.
 */
#include "app/services/error_log.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/services/app_error_log.h"
#include "app/shaping/user_input_validation_error.h"
#include "app/store/store_file_test_support.h"
#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// Must match the fixed clock given to the logs below: 17 December 2026, 9:30:00 and 250
// milliseconds UTC.
const std::string now = "2026-12-17T09:30:00.250Z";
const std::string session = now + " SESSION Kestrova 0.1.0+7 (release) on linux 6.1\n";

// Makes a new exception object on each call, so two results never count as the same error. The
// message holds a personal name, and the exact comparisons would fail if it reached the file.
std::exception_ptr stateError() {
  return std::make_exception_ptr(engine::StateError("Plan of Jane Doe failed"));
}

// Frames are numbered from 1 and each ends in a newline: a count of 2 gives "#1 frame\n#2
// frame\n".
std::string stackOfLines(int count) {
  std::string text;
  for (int line = 1; line <= count; ++line) text += "#" + std::to_string(line) + " frame\n";
  return text;
}

// The block expected for stackOfLines with the same count. Each line is added with a newline in
// front and the first newline is cut off, so count must be at least 1; substr(1) throws on an
// empty text.
std::string indentedLines(int count) {
  std::string text;
  for (int line = 1; line <= count; ++line) text += "\n  #" + std::to_string(line) + " frame";
  return text.substr(1);
}

// The block comes already indented, as the log would write it, and without a final newline.
std::string entry(const std::string& context, const std::string& description, const std::string& block) {
  return now + " ERROR " + context + " failed: " + description + "\n" + block + "\n";
}

// One row of the table. Rows are filled by position, so a row that sets a late field such as the
// limit has to spell out the ones before it.
struct ErrorLogCase {
  std::string name;
  std::function<void(ErrorLog&)> records;
  std::string expectedLog;
  // When set, the test also puts "older generation" into errors.log.1, so a row can tell whether
  // that file was replaced.
  std::optional<std::string> existingLog = std::nullopt;
  // Left unset, errors.log.1 is not looked at.
  std::optional<std::string> expectedPrevious = std::nullopt;
  int64_t maxEntriesPerSession = 200;
  bool enabled = true;
};

// Distinct errors, each with its own stack, recorded one after the other.
void recordDistinct(ErrorLog& log, int count) {
  // The fresh error from stateError is enough to keep the pairs apart, whatever the stack is.
  for (int index = 0; index < count; ++index) log.record("Run", stateError(), StackTrace::empty());
}

std::string distinctEntries(int count) {
  std::string text;
  for (int index = 0; index < count; ++index) text += entry("Run", "StateError", "  (no stack trace)");
  return text;
}

std::vector<ErrorLogCase> errorLogCases() {
  // The lambdas capture these two by copy. The repeat cases rely on such copies still counting as
  // the same error object and the same stack object.
  const StackTrace twoFrames = StackTrace::fromText("#0 main\n\n   \n#1 start\n\n");
  const std::exception_ptr error = stateError();
  std::vector<ErrorLogCase> cases;
  cases.push_back({"TypeNameAndIndentedFramesNeverTheMessage",
                   [=](ErrorLog& log) { log.record("Save Terms acceptance", error, twoFrames); },
                   session + entry("Save Terms acceptance", "StateError", "  #0 main\n  #1 start")});
  cases.push_back(
      {"FormatErrorsWithAndWithoutOffsetAndForeignTypes",
       [](ErrorLog& log) {
         // The 17 is the parser's byte position, which reappears as the offset in the description.
         log.record("Read", std::make_exception_ptr(nlohmann::json::parse_error::create(101, 17, "x", nullptr)),
                    StackTrace::empty());
         log.record("Read", std::make_exception_ptr(engine::FormatError("Bad text 12")), StackTrace::empty());
         // A type from outside the engine and the JSON library, so its name comes from demangling.
         log.record("Read", std::make_exception_ptr(std::out_of_range("index 3")), StackTrace::empty());
       },
       session + entry("Read", "FormatException at offset 17", "  (no stack trace)") +
           entry("Read", "FormatException", "  (no stack trace)") +
           entry("Read", "std::out_of_range", "  (no stack trace)")});
  cases.push_back({"SeventyFiveFramesKeepSixtyAndCountTheRest",
                   [](ErrorLog& log) { log.record("Run", stateError(), StackTrace::fromText(stackOfLines(75))); },
                   session + entry("Run", "StateError", indentedLines(60) + "\n  \u2026 15 more frames")});
  cases.push_back({"SixtyFramesAreAllKept",
                   [](ErrorLog& log) { log.record("Run", stateError(), StackTrace::fromText(stackOfLines(60))); },
                   session + entry("Run", "StateError", indentedLines(60))});
  cases.push_back({"SameErrorWithSameStackOnceOtherStackAgain",
                   [=](ErrorLog& log) {
                     log.record("Screen", error, twoFrames);
                     log.record("Hook", error, twoFrames);
                     // The frames read the same as in twoFrames, but this is another stack object,
                     // so the pair is new and gets logged.
                     log.record("Hook", error, StackTrace::fromText("#0 main\n#1 start"));
                   },
                   session + entry("Screen", "StateError", "  #0 main\n  #1 start") +
                       entry("Hook", "StateError", "  #0 main\n  #1 start")});
  cases.push_back({"ARepeatOlderThanEightPairsIsLoggedAgain",
                   [=](ErrorLog& log) {
                     log.record("First", error, twoFrames);
                     // The first pair plus these eight make nine, one more than is remembered, so
                     // the first is forgotten. With seven it would still be there and the last
                     // call would be dropped.
                     recordDistinct(log, 8);
                     log.record("First", error, twoFrames);
                   },
                   session + entry("First", "StateError", "  #0 main\n  #1 start") + distinctEntries(8) +
                       entry("First", "StateError", "  #0 main\n  #1 start")});
  // Of the 203 calls, 200 write entries, the 201st writes the notice and the last two write
  // nothing.
  cases.push_back(
      {"TwoHundredEntriesThenOneNoticeThenNothing", [](ErrorLog& log) { recordDistinct(log, 203); },
       session + distinctEntries(200) + now + " NOTICE Further errors this session are not logged (limit 200).\n"});
  cases.push_back({"RepeatsDoNotCountTowardTheLimit",
                   [=](ErrorLog& log) {
                     log.record("First", error, twoFrames);
                     log.record("First", error, twoFrames);
                     // The limit is 2. The first call uses one place and its repeat none, so the
                     // first distinct error is entry two and the second brings the notice.
                     recordDistinct(log, 2);
                   },
                   session + entry("First", "StateError", "  #0 main\n  #1 start") + distinctEntries(1) + now +
                       " NOTICE Further errors this session are not logged (limit 2).\n",
                   std::nullopt, std::nullopt, 2});
  cases.push_back({"AUserInputValidationErrorIsNotLogged",
                   [](ErrorLog& log) {
                     // reportUnexpectedError has to hold back this error, so only the state error
                     // below shows up in the file.
                     reportUnexpectedError(log, "Save", std::make_exception_ptr(UserInputValidationError("Too big")),
                                           StackTrace::empty());
                     reportUnexpectedError(log, "Save", stateError(), StackTrace::empty());
                   },
                   session + entry("Save", "StateError", "  (no stack trace)")});
  // The existing log is exactly 262,144 bytes, the default limit, which already counts as full.
  // Its content replaces the older generation, and the new file starts with the session line.
  cases.push_back({"ALogAtTheSizeLimitMovesAsideBeforeTheAppend", [](ErrorLog& log) { recordDistinct(log, 1); },
                   session + distinctEntries(1), std::string(262'144, 'x'), std::string(262'144, 'x')});
  // One byte less keeps the file in place. The log adds no newline of its own, so the session line
  // follows directly on the last x.
  cases.push_back({"ALogOneByteBelowTheLimitIsAppendedTo", [](ErrorLog& log) { recordDistinct(log, 1); },
                   std::string(262'143, 'x') + session + distinctEntries(1), std::string(262'143, 'x'),
                   "older generation"});
  // Expects empty text for a file that was never created.
  cases.push_back({"ADisabledLogWritesNothing", [](ErrorLog& log) { recordDistinct(log, 3); }, "", std::nullopt,
                   std::nullopt, 200, false});
  return cases;
}

TEST(ErrorLogTest, FormatAndLimits) {
  for (const ErrorLogCase& testCase : errorLogCases()) {
    SCOPED_TRACE(testCase.name);
    // Declared before the log, because supportDirectory refers to it and the log's worker may
    // still call that while the log is being destroyed.
    ScratchFolder support;
    const fs::path logs = support.path("logs");
    if (testCase.existingLog) {
      fs::create_directories(logs);
      ScratchFolder::write(logs / "errors.log", *testCase.existingLog);
      ScratchFolder::write(logs / "errors.log.1", "older generation");
    }
    // maxBytes and maxStackFrames are left at their defaults of 262,144 and 60, on which several
    // rows depend.
    ErrorLog log({.maxEntriesPerSession = testCase.maxEntriesPerSession,
                  .enabled = testCase.enabled,
                  .supportDirectory = [&] { return support.path(""); },
                  .appDescription = [] { return "Kestrova 0.1.0+7 (release) on linux 6.1"; },
                  .clock = [] { return engine::DateTime::utc(2026, 12, 17, 9, 30, 0, 250); }});
    testCase.records(log);
    // Appends run on another thread, so reading without this wait could find an unfinished file.
    log.waitForPendingWrites();
    EXPECT_EQ(ScratchFolder::read(logs / "errors.log"), testCase.expectedLog);
    if (testCase.expectedPrevious) {
      EXPECT_EQ(ScratchFolder::read(logs / "errors.log.1"), *testCase.expectedPrevious);
    }
    if (!testCase.enabled) {
      EXPECT_FALSE(fs::exists(logs));
    }
  }
}

TEST(ErrorLogTest, ANewSessionAppendsItsOwnHeaderAndAFailingDescriptionSaysVersionUnknown) {
  ScratchFolder support;
  // Each pass builds its own log, which stands for one run of the program; the header flag lives
  // in the object, so each writes one session line.
  for (int process = 0; process < 2; ++process) {
    ErrorLog log({.supportDirectory = [&] { return support.path(""); },
                  .appDescription = []() -> std::string { throw std::runtime_error("no package information"); },
                  .clock = [] { return engine::DateTime::utc(2026, 12, 17, 9, 30, 0, 250); }});
    recordDistinct(log, 2);
    log.waitForPendingWrites();
  }
  const std::string oneSession = now + " SESSION Kestrova (version unknown)\n" + distinctEntries(2);
  EXPECT_EQ(ScratchFolder::read(support.path("logs/errors.log")), oneSession + oneSession);
}

// Global because Qt takes a plain function as message handler, which cannot capture anything.
std::vector<std::string> diagnostics;

void collectDiagnostics(QtMsgType, const QMessageLogContext& context, const QString& message) {
  // The handler receives messages from the whole program, so other categories are ignored.
  if (std::string(context.category) == "tavorin.error_log") diagnostics.push_back(message.toStdString());
}

TEST(ErrorLogTest, AnUnwritableFolderLeavesOneDiagnosticPerAppendAndNeverThrows) {
  ScratchFolder scratch;
  const fs::path notAFolder = scratch.path("support");
  // A regular file in place of the support folder makes creating "logs" beneath it fail on each
  // append.
  ScratchFolder::write(notAFolder, "a file where the folder should be");
  diagnostics.clear();
  const QtMessageHandler previous = qInstallMessageHandler(collectDiagnostics);
  {
    ErrorLog log({.supportDirectory = [&] { return notAFolder; }, .appDescription = [] { return "Kestrova"; }});
    recordDistinct(log, 3);
    log.waitForPendingWrites();
  }
  // Restored before the assertions, since a failing ASSERT leaves the test at once and would keep
  // the collector installed.
  qInstallMessageHandler(previous);
  ASSERT_EQ(diagnostics.size(), 3U);
  EXPECT_TRUE(diagnostics.front().starts_with("Unable to write the error log."));
}

TEST(ErrorLogTest, EventDeliveryThatThrowsCountsAsNotHandled) {
  // The exception must be caught inside and reported as false; the next line checks that a normal
  // result passes through.
  EXPECT_FALSE(deliverReportingErrors([]() -> bool { throw engine::StateError("handler failed"); }));
  EXPECT_TRUE(deliverReportingErrors([] { return true; }));
}

}  // namespace
}  // namespace kestrova::app

// Every test program is registered to run with the error log off and in a named zone; a test that
// started without them would write the user's own error log and read the machine's zone.
TEST(TestRunEnvironmentTest, TestsRunInANamedZoneWithTheAppErrorLogOff) {
  // Only the presence of the two variables is checked, not their values.
  EXPECT_NE(std::getenv("TZ"), nullptr);
  EXPECT_NE(std::getenv(kestrova::app::testRunEnvironmentVariable), nullptr);
}
