#include "tools/roundtrip_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "engine/base/errors.h"
#include "source_paths.h"
#include "tools/command_line.h"
#include "tools/decode_plan_command.h"
#include "tools/json_file.h"
#include "tools/run_command.h"
#include "tools/temporary_file.h"

namespace kestrova::tools {
namespace {

const std::string examples = KESTROVA_TOOLS_EXAMPLES;

TEST(RoundtripCommandsTest, ExamplesAreCanonical) {
  using Command = engine::Json (*)(const std::vector<std::string>&);
  const std::pair<const char*, Command> examplesAndCommands[] = {{"state.json", stateRoundtripCommand},
                                                                 {"household.json", householdRoundtripCommand}};
  for (const auto& [file, command] : examplesAndCommands) {
    const std::string path = examples + "/" + file;
    const auto written = command({path});
    EXPECT_EQ(written, readJsonFile(path)) << file;
  }
}

TEST(RoundtripCommandsTest, ReportsTheReadersErrorAndBadFiles) {
  const TemporaryFile household("household_bad.json", R"({"users": 1})");
  try {
    householdRoundtripCommand({household.path()});
    ADD_FAILURE();
  } catch (const engine::FormatError& error) {
    EXPECT_STREQ(error.what(), "userContext.users must be an array.");
  }
  const TemporaryFile notJson("not_json.json", "{");
  EXPECT_THROW(stateRoundtripCommand({notJson.path()}), std::runtime_error);
  EXPECT_THROW(stateRoundtripCommand({"/nonexistent/state.json"}), std::runtime_error);
  EXPECT_THROW(stateRoundtripCommand({}), UsageError);
}

// A document past the size limit is refused before it is parsed, and an endless stream is read
// only up to the limit.
TEST(RoundtripCommandsTest, DocumentsPastTheSizeLimitAreRefusedNamingTheLimit) {
  const std::string object = "{}";
  const TemporaryFile atLimit("at_limit.json", object + std::string(maxJsonFileBytes - object.size(), ' '));
  EXPECT_EQ(readJsonFile(atLimit.path()), engine::Json::object());
  const TemporaryFile pastLimit("past_limit.json", object + std::string(maxJsonFileBytes - object.size() + 1, ' '));
  for (const std::string& path : {pastLimit.path(), std::string("/dev/zero")}) {
    try {
      decodePlanCommand({path});
      ADD_FAILURE() << path;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), path + " is larger than 16 MiB");
    }
  }
}

// A list, a text, a number or null is no document, not an empty one: the state reader alone
// would take a list for an empty state.
TEST(RoundtripCommandsTest, EveryDocumentMustBeAJsonObject) {
  const std::string examples = KESTROVA_TOOLS_EXAMPLES;
  for (const std::string text : {"[]", R"("state")", "3", "null"}) {
    const TemporaryFile file("not_an_object.json", text);
    const std::string message = file.path() + " is not a JSON object";
    std::ostringstream out;
    std::ostringstream notes;
    const std::function<void()> commands[] = {
        [&] { stateRoundtripCommand({file.path()}); },
        [&] { householdRoundtripCommand({file.path()}); },
        [&] { decodePlanCommand({file.path()}); },
        [&] {
          runCommand({"--plan", file.path(), "--state", examples + "/state.json"}, out, notes);
        },
        [&] {
          runCommand({"--plan", examples + "/reference_plan.json", "--state", file.path()}, out, notes);
        },
        [&] {
          runCommand({"--plan", examples + "/reference_plan.json", "--state", examples + "/state.json", "--household",
                      file.path()},
                     out, notes);
        },
    };
    for (size_t i = 0; i < std::size(commands); ++i) {
      try {
        commands[i]();
        ADD_FAILURE() << "command " << i << " read " << text;
      } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), message) << "command " << i;
      }
    }
  }
}

}  // namespace
}  // namespace kestrova::tools
