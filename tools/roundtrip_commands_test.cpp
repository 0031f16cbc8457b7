#include "tools/roundtrip_commands.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "tools/command_line.h"
#include "tools/json_file.h"

namespace kestrova::tools {
namespace {

const std::string examples = KESTROVA_TOOLS_EXAMPLES;

std::string writeTemporary(const std::string& name, const std::string& text) {
  const auto path = std::filesystem::temp_directory_path() / name;
  std::ofstream(path) << text;
  return path.string();
}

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
  const auto household = writeTemporary("kestrova_household_bad.json", R"({"users": 1})");
  try {
    householdRoundtripCommand({household});
    ADD_FAILURE();
  } catch (const engine::FormatError& error) {
    EXPECT_STREQ(error.what(), "userContext.users must be an array.");
  }
  const auto notJson = writeTemporary("kestrova_not_json.json", "{");
  EXPECT_THROW(stateRoundtripCommand({notJson}), std::runtime_error);
  EXPECT_THROW(stateRoundtripCommand({"/nonexistent/state.json"}), std::runtime_error);
  EXPECT_THROW(stateRoundtripCommand({}), UsageError);
  std::filesystem::remove(household);
  std::filesystem::remove(notJson);
}

}  // namespace
}  // namespace kestrova::tools
