// The worked examples of tools/law_cases, each its own test, computed as the tax-year command
// computes them from the shipped rule packs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/api/household_tax_year_report.h"
#include "source_paths.h"
#include "tools/law_case.h"

namespace kestrova::tools {
namespace {

// A case, or the reason a case file could not be read.
struct LawCaseEntry {
  LawCase lawCase;
  std::string readError;
};

std::vector<LawCaseEntry> allLawCases() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(KESTROVA_LAW_CASES)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<LawCaseEntry> entries;
  for (const auto& file : files) {
    try {
      for (LawCase& lawCase : readLawCases(file.string())) entries.push_back({std::move(lawCase), ""});
    } catch (const std::exception& error) {
      entries.push_back({{.file = file.filename().string()}, error.what()});
    }
  }
  return entries;
}

// What a failure message shows of a parameter.
void PrintTo(const LawCaseEntry& entry, std::ostream* out) {
  *out << entry.lawCase.file << " case " << entry.lawCase.index << " \"" << entry.lawCase.name << "\"";
}

// "<file stem>_<index>", with anything but letters and digits as "_".
std::string testName(const ::testing::TestParamInfo<LawCaseEntry>& info) {
  const LawCase& lawCase = info.param.lawCase;
  std::string name = std::filesystem::path(lawCase.file).stem().string() + "_" + std::to_string(lawCase.index);
  std::replace_if(
      name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
  return name;
}

class LawCaseTest : public ::testing::TestWithParam<LawCaseEntry> {};

TEST_P(LawCaseTest, MatchesTheFiguresWorkedOutByHand) {
  const LawCaseEntry& entry = GetParam();
  if (!entry.readError.empty()) FAIL() << entry.readError;
  const LawCase& lawCase = entry.lawCase;
  const std::string subject = lawCase.file + " case \"" + lawCase.name + "\"";
  engine::Json report;
  try {
    report = engine::calculateHouseholdTaxYear(engine::UsHouseholdTaxYear::fromJson(lawCase.input), KESTROVA_RULE_PACKS)
                 .toJson();
  } catch (const std::exception& error) {
    FAIL() << subject << ": " << error.what();
  }
  for (const auto& [key, expected] : lawCase.expected) {
    const std::optional<double> actual = lawCaseFigure(report, key);
    if (!actual) {
      ADD_FAILURE() << subject << ": unknown expected key \"" << key << "\"";
      continue;
    }
    EXPECT_NEAR(*actual, expected, lawCase.tolerance)
        << subject << ", " << key << ": expected " << expected << ", actual " << *actual
        << "\nderivation: " << lawCase.derivation;
  }
}

INSTANTIATE_TEST_SUITE_P(LawCases, LawCaseTest, ::testing::ValuesIn(allLawCases()), testName);

}  // namespace
}  // namespace kestrova::tools
