/*
 * Pins the JSON form of SolverResult: what fromJson reads, defaults or refuses, and what toJson
 * writes and in which order. Tests start from minimalDocument, the smallest document that is
 * accepted, or from everyField, a result with its members set by way of the helpers before it.
 * They change one of the two, pass it through fromJson or toJson and compare the outcome.
 * Documents refused with an ArgumentError are rows of a table run by one parameterized test, while
 * TypeError and FormatError cases have tests of their own.
 */
#include "engine/solver/solver_result.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/base/json_document_test_support.h"
#include "engine/plan/plan_milestones.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::engine {
namespace {

using ::testing::StrEq;
using ::testing::ThrowsMessage;

// Shared by the test that writes a result and the table row that reads one, so both directions
// have to give exactly this text.
constexpr const char* inferMessage =
    "SolverResult.resolvedSimulator must be a concrete simulator, not infer — the answer is not interpretable without "
    "knowing which simulator produced it";

// Both keys are needed: the rejection table erases each in turn and expects an error. Tests add or
// replace keys on this base, so a failure can be put down to what they changed.
Json minimalDocument() {
  return Json{{"status", "solved"}, {"resolvedSimulator", "deterministic"}};
}

// Goes through SimulationRequest::fromJson, so the request has the shape that reading a document
// gives. Only the run count varies between calls.
SimulationRequest randomMarketsRequest(int64_t runCount) {
  return SimulationRequest::fromJson(Json{
      {"scenario",
       {{"id", "answer"}, {"name", "Random markets"}, {"factoryType", "randomAnnualRate"}, {"runCount", runCount}}},
      {"criteria", Json::array({{{"id", "funds"}, {"type", "neverOutOfFunds"}}})},
      {"percentiles", {10, 50, 90}},
      {"execution", Json::object()},
      {"baseSeed", 77}});
}

// The last argument of the date is 250 microseconds, with the milliseconds at 0, so the written
// date needs six decimals: 10:30:00.000250. Assets and debts are left as empty() made them.
CurrentFinancialState householdState() {
  CurrentFinancialState state = CurrentFinancialState::empty(DateTime::utc(2030, 1, 15, 10, 30, 0, 0, 250));
  state.cashAccounts.push_back(
      std::make_shared<const SavingAccount>("c1", "Checking", 25000, std::vector<std::string>{"u1"}));
  state.investmentAccounts.push_back(std::make_shared<const InvestmentSummaryAccount>(InvestmentSummaryAccountParams{
      .allocation = EntityAllocation({{EntityType::stock, 0.6}, {EntityType::bond, 0.4}}),
      .id = "i1",
      .name = "Brokerage",
      .ownerIds = {"u1"},
      .totalBalance = 400000,
      .costBasis = 250000,
      .costBasisIsExplicit = true}));
  return state;
}

UserAccountContext household() {
  return {.users = {UserProfile{.id = "u1", .name = "Ada", .birthYear = 1975, .birthMonth = 4}},
          .primaryUserId = "u1",
          .stateCode = "CA"};
}

// copyWith returns a new plan and leaves the local one as it was. The plan lacks parts that the
// decoder fills in, which the round-trip test has to allow for.
FinancialPlanPtr retirementPlan() {
  const FinancialPlan plan =
      FinancialPlan::empty("p1", "Early retirement", DateTime::utc(2030), DateTime::utc(2070, 12, 31));
  return std::make_shared<const FinancialPlan>(plan.copyWith(
      {.milestones = PlanMilestones{
           {PlanUserMilestone{.userId = "u1", .retirementYear = 2040, .retirementMonth = 6, .longevityAge = 92}}}}));
}

// Satisfied because the observed 0.93 lies above the threshold 0.9. It is used in the first trace
// step and again in the answer's evaluation.
const SolverConstraintResult rateMet{.constraintId = "rate",
                                     .type = SolverConstraintType::minSuccessRate,
                                     .satisfied = true,
                                     .observed = 0.93,
                                     .threshold = 0.9,
                                     .reason = std::nullopt};

// A result with every field present, each differing from its default.
SolverResult everyField() {
  SolverResult result;
  result.status = SolverStatus::feasibleAtBound;
  result.answer = 5250.5;
  result.bracket = {.lastFeasible = 5250.5, .firstInfeasible = 5500};
  // The first step fills its members, while the second leaves feasible, metrics and
  // constraintResults at their defaults, so the round trip covers both a full and a sparse step.
  result.trace = {SolverIteration{.index = 0,
                                  .candidate = 5000,
                                  .feasible = true,
                                  .stage = SolverStage::directionProbe,
                                  .metrics = {{"successRate", 0.95}},
                                  .constraintResults = {rateMet},
                                  .elapsedMs = 120},
                  SolverIteration{.index = 1, .candidate = 5500, .stage = SolverStage::verify, .elapsedMs = 95}};
  result.answerEvaluation = {.candidate = 5250.5,
                             .feasible = true,
                             .metrics = {{"successRate", 0.93}, {"medianFinalNetWorth", 812000.25}},
                             .constraintResults = {rateMet}};
  result.neighbourhood = {SolverEvaluationSummary{.candidate = 5500, .metrics = {{"successRate", 0.88}}}};
  result.assumptions = {.minSuccessRate = 0.9,
                        .rates = {{"capitalGrowthRate", 0.06}},
                        .standardDeviations = {{"capitalGrowthRate", 0.15}},
                        .simulatorParams = Json{{"runCount", 500}}};
  result.resolvedSimulator = SolverSimulator::randomAnnualRate;
  result.resolvedRunCount = 500;
  result.diagnostics = {.evaluations = 9,
                        .cacheHits = 2,
                        .elapsedMs = 1830,
                        .baseSeed = 77,
                        .perPathPruningApplied = true,
                        .executedRuns = 4500};
  result.answerGuarantee = SolverAnswerGuarantee::feasibleOnly;
  result.achievedSuccessRate = 0.93;
  // Run counts of 500 and 2000 keep the two requests distinct: if only one of reading and writing
  // swapped them, the round-trip test would notice.
  result.answerSimulationRequest = randomMarketsRequest(500);
  result.achievedRateSimulationRequest = randomMarketsRequest(2000);
  result.warnings = {"nonMonotonic", "deterministicAnswer"};
  result.resolvedPlan = retirementPlan();
  result.currentFinancialState = householdState();
  result.resolvedUserContext = household();
  ResolvedQuickPlanInputs inputs;
  inputs.values = Json{{"age", 55}, {"monthlySpending", 5000}};
  inputs.sources = {{"age", QuickPlanValueSource::provided}, {"monthlySpending", QuickPlanValueSource::derived}};
  result.resolvedQuickInputs = std::move(inputs);
  result.baselineFreeCashFlow = -1250.75;
  return result;
}

// Checks the exception type and the whole message, since StrEq accepts no partial match. The
// dumped document goes into the failure output, so that a failing table row shows what was read.
void expectArgumentError(const Json& document, const std::string& message) {
  EXPECT_THAT([&] { SolverResult::fromJson(document); }, ThrowsMessage<ArgumentError>(StrEq(message)))
      << document.dump();
}

TEST(SolverResultTest, ReadsAStatusAndSimulatorAloneWithEveryDefault) {
  const SolverResult result = SolverResult::fromJson(minimalDocument());
  EXPECT_EQ(result.status, SolverStatus::solved);
  EXPECT_FALSE(result.answer.has_value());
  EXPECT_EQ(result.bracket, SolverBracket{});
  EXPECT_TRUE(result.trace.empty());
  EXPECT_EQ(result.answerEvaluation, SolverEvaluationSummary{});
  EXPECT_TRUE(result.neighbourhood.empty());
  EXPECT_EQ(result.assumptions, ResolvedSolverAssumptions{});
  EXPECT_EQ(result.resolvedSimulator, SolverSimulator::deterministic);
  EXPECT_EQ(result.resolvedRunCount, 0);
  EXPECT_EQ(result.diagnostics, SolverDiagnostics{});
  EXPECT_EQ(result.answerGuarantee, SolverAnswerGuarantee::boundaryUnderMonotonicModel);
  EXPECT_FALSE(result.achievedSuccessRate || result.answerSimulationRequest || result.achievedRateSimulationRequest);
  EXPECT_TRUE(result.warnings.empty());
  EXPECT_EQ(result.resolvedPlan, nullptr);
  EXPECT_FALSE(result.currentFinancialState || result.resolvedUserContext || result.resolvedQuickInputs);
  EXPECT_FALSE(result.baselineFreeCashFlow.has_value());
}

TEST(SolverResultTest, WritesAndReadsBackEveryField) {
  const SolverResult written = everyField();
  const Json document = written.toJson();
  const SolverResult read = SolverResult::fromJson(document);

  EXPECT_EQ(read.status, written.status);
  EXPECT_EQ(read.answer, written.answer);
  EXPECT_EQ(read.bracket, written.bracket);
  EXPECT_EQ(read.trace, written.trace);
  EXPECT_EQ(read.answerEvaluation, written.answerEvaluation);
  EXPECT_EQ(read.neighbourhood, written.neighbourhood);
  EXPECT_EQ(read.assumptions, written.assumptions);
  EXPECT_EQ(read.resolvedSimulator, written.resolvedSimulator);
  EXPECT_EQ(read.resolvedRunCount, written.resolvedRunCount);
  EXPECT_EQ(read.diagnostics, written.diagnostics);
  EXPECT_EQ(read.answerGuarantee, written.answerGuarantee);
  EXPECT_EQ(read.achievedSuccessRate, written.achievedSuccessRate);
  EXPECT_EQ(read.warnings, written.warnings);
  EXPECT_EQ(read.baselineFreeCashFlow, written.baselineFreeCashFlow);
  // ASSERT rather than EXPECT, because the next lines dereference both requests and must not run
  // on an empty one.
  ASSERT_TRUE(read.answerSimulationRequest && read.achievedRateSimulationRequest);
  EXPECT_EQ(read.answerSimulationRequest->toJson(), written.answerSimulationRequest->toJson());
  EXPECT_EQ(read.achievedRateSimulationRequest->scenario.runCount, 2000);
  // The plan passes through the tolerant decoder, which completes what the plan leaves out.
  ASSERT_NE(read.resolvedPlan, nullptr);
  // Decoding the written plan directly gives the expected form; comparing with the plan as written
  // would fail on the parts the decoder adds. The milestones are not affected, so they are
  // compared with the original.
  const Json decodedPlan = FinancialPlan::decode(written.resolvedPlan->toJson()).plan.toJson();
  EXPECT_EQ(read.resolvedPlan->toJson(), decodedPlan);
  EXPECT_EQ(read.resolvedPlan->milestones, written.resolvedPlan->milestones);
  ASSERT_TRUE(read.currentFinancialState.has_value());
  EXPECT_EQ(read.currentFinancialState->currentDate, written.currentFinancialState->currentDate);
  EXPECT_EQ(read.currentFinancialState->toJson(), written.currentFinancialState->toJson());
  EXPECT_EQ(read.resolvedUserContext, written.resolvedUserContext);
  ASSERT_TRUE(read.resolvedQuickInputs.has_value());
  EXPECT_EQ(read.resolvedQuickInputs->toJson(), written.resolvedQuickInputs->toJson());
  // The second writing has to equal the first in each key but resolvedPlan, so the expected
  // document is the first one with that key replaced. This also catches a member that the
  // comparisons above miss.
  Json expected = document;
  expected["resolvedPlan"] = decodedPlan;
  EXPECT_EQ(read.toJson(), expected);
}

TEST(SolverResultTest, WritesItsKeysInTableOrder) {
  // everyField sets the optional members too, so all 20 keys show up and none can be out of place
  // unnoticed. The member currentFinancialState is written under the key resolvedFinancialState.
  const Json document = everyField().toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : document.items()) keys.push_back(key);
  EXPECT_THAT(keys, ::testing::ElementsAre("status", "answer", "bracket", "trace", "answerEvaluation", "neighbourhood",
                                           "assumptions", "resolvedSimulator", "resolvedRunCount", "diagnostics",
                                           "answerGuarantee", "achievedSuccessRate", "answerSimulationRequest",
                                           "achievedRateSimulationRequest", "warnings", "resolvedPlan",
                                           "resolvedFinancialState", "resolvedUserContext", "resolvedQuickInputs",
                                           "baselineFreeCashFlow"));
}

TEST(SolverResultTest, WritesTheFinancialStateWithItsDateFirst) {
  // The keys assets and debts are expected although householdState adds neither, so empty lists
  // are written here, unlike an empty warnings list on the result.
  const Json state = everyField().toJson()["resolvedFinancialState"];
  std::vector<std::string> keys;
  for (const auto& [key, value] : state.items()) keys.push_back(key);
  EXPECT_THAT(keys, ::testing::ElementsAre("currentDate", "cashAccounts", "investmentAccounts", "assets", "debts"));
  // Microseconds are written only when not zero.
  EXPECT_EQ(state["currentDate"], "2030-01-15T10:30:00.000250Z");

  SolverResult wholeMillisecond = everyField();
  wholeMillisecond.currentFinancialState->currentDate = DateTime::utc(2030, 1, 15, 10, 30, 0, 125);
  EXPECT_EQ(wholeMillisecond.toJson()["resolvedFinancialState"]["currentDate"], "2030-01-15T10:30:00.125Z");
}

TEST(SolverResultTest, LeavesOutWhatIsAbsentOrEmpty) {
  const Json document = SolverResult::fromJson(minimalDocument()).toJson();
  // Comparing the dumped text pins key order and number form as well: minSuccessRate is 0.0 while
  // resolvedRunCount is 0. An empty bracket, trace and neighbourhood are still written, as {} and
  // [], whereas an unset answer, an empty warnings list and a null plan leave no key.
  EXPECT_EQ(document.dump(),
            R"({"status":"solved","bracket":{},"trace":[],)"
            R"("answerEvaluation":{"candidate":0.0,"feasible":false,"metrics":{},"constraintResults":[]},)"
            R"("neighbourhood":[],"assumptions":{"minSuccessRate":0.0,"rates":{}},)"
            R"("resolvedSimulator":"deterministic","resolvedRunCount":0,)"
            R"("diagnostics":{"evaluations":0,"cacheHits":0,"elapsedMs":0,"perPathPruningApplied":false,)"
            R"("executedRuns":0},"answerGuarantee":"boundaryUnderMonotonicModel"})");
}

TEST(SolverResultTest, AnEmptyWarningListIsNotWrittenAndNoWarningIsFound) {
  SolverResult result = everyField();
  result.warnings.clear();
  const Json document = result.toJson();
  EXPECT_FALSE(document.contains("warnings"));
  const SolverResult read = SolverResult::fromJson(document);
  EXPECT_TRUE(read.warnings.empty());
  EXPECT_FALSE(read.hasWarning(SolverResult::deterministicAnswerWarning));
  EXPECT_TRUE(everyField().hasWarning(SolverResult::deterministicAnswerWarning));
  // The text "deterministic" is the beginning of the code deterministicAnswer, so this shows that
  // a code is matched whole and not by prefix.
  EXPECT_FALSE(everyField().hasWarning("deterministic"));
}

TEST(SolverResultTest, KeepsNumbersAndTurnsWarningsIntoText) {
  Json document = minimalDocument();
  // The integer 3000 is read as the double 3000.0, and 250.9 becomes 250: the fraction is cut off,
  // as rounding would give 251. Warnings that are not text are turned into their JSON text, so 3
  // gives "3" and null gives "null".
  document["answer"] = 3000;
  document["resolvedRunCount"] = 250.9;
  document["warnings"] = Json::array({"nonMonotonic", 3, nullptr});
  const SolverResult result = SolverResult::fromJson(document);
  EXPECT_EQ(result.answer, 3000.0);
  EXPECT_EQ(result.resolvedRunCount, 250);
  EXPECT_THAT(result.warnings, ::testing::ElementsAre("nonMonotonic", "3", "null"));
}

TEST(SolverResultTest, ReadsAnAnswerGuarantee) {
  Json document = minimalDocument();
  // A null guarantee reads like a missing one and gives the default. A number does not: the
  // rejection table expects 1 to be refused as an unknown guarantee.
  document["answerGuarantee"] = nullptr;
  EXPECT_EQ(SolverResult::fromJson(document).answerGuarantee, SolverAnswerGuarantee::boundaryUnderMonotonicModel);
  document["answerGuarantee"] = "feasibleOnly";
  EXPECT_EQ(SolverResult::fromJson(document).answerGuarantee, SolverAnswerGuarantee::feasibleOnly);
}

TEST(SolverResultTest, TakesObjectValuedKeysOnlyWhenTheyAreObjects) {
  Json document = minimalDocument();
  // A value that is not an object counts as absent under these ten keys, so nothing is thrown and
  // the result equals the one read from the minimal document.
  document["bracket"] = "wide";
  document["answerEvaluation"] = 5;
  document["assumptions"] = Json::array();
  document["diagnostics"] = true;
  document["answerSimulationRequest"] = "request";
  document["achievedRateSimulationRequest"] = Json::array({1});
  document["resolvedPlan"] = "plan";
  document["resolvedFinancialState"] = Json::array({{{"currentDate", 1}}});
  document["resolvedUserContext"] = 3;
  document["resolvedQuickInputs"] = false;
  const SolverResult result = SolverResult::fromJson(document);
  EXPECT_EQ(result.toJson(), SolverResult::fromJson(minimalDocument()).toJson());
}

TEST(SolverResultTest, RefusesToWriteAResultWhoseSimulatorIsInfer) {
  SolverResult result = everyField();
  // The member itself accepts infer; the check comes with validate(), and toJson() fails with the
  // same message, so such a result does not reach JSON.
  result.resolvedSimulator = SolverSimulator::infer;
  EXPECT_THAT([&] { result.validate(); }, ThrowsMessage<ArgumentError>(StrEq(inferMessage)));
  EXPECT_THAT([&] { result.toJson(); }, ThrowsMessage<ArgumentError>(StrEq(inferMessage)));
}

// One refused document: change edits a fresh minimal document, message is the full text the error
// must carry, and what names the row in test output.
struct BadDocument {
  const char* what;
  std::function<void(Json&)> change;
  std::string message;
};

// GoogleTest finds this operator when it prints a parameter; without it a failing row would be
// shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const BadDocument& row) {
  return out << row.what;
}

class SolverResultRejectsTest : public ::testing::TestWithParam<BadDocument> {};

TEST_P(SolverResultRejectsTest, WithTheFirstFailuresMessage) {
  Json document = minimalDocument();
  GetParam().change(document);
  expectArgumentError(document, GetParam().message);
}

// Rows with a single fault fix the messages; rows with two faults fix the order of reading,
// because only the first failure is reported. Together they put the status and the trace before
// the simulator, and the check against infer after the guarantee and the financial state.
INSTANTIATE_TEST_SUITE_P(
    Documents, SolverResultRejectsTest,
    ::testing::Values(
        BadDocument{"no status", [](Json& d) { d.erase("status"); }, "solverResult.status is required"},
        BadDocument{"numeric status", [](Json& d) { d["status"] = 1; }, "solverResult.status is required"},
        BadDocument{"unknown status", [](Json& d) { d["status"] = "done"; }, "Unknown solverResult.status: done"},
        // The status is read first, so its failure wins over the missing simulator's.
        BadDocument{"unknown status and no simulator",
                    [](Json& d) {
                      d["status"] = "done";
                      d.erase("resolvedSimulator");
                    },
                    "Unknown solverResult.status: done"},
        BadDocument{"text in the trace", [](Json& d) { d["trace"] = Json::array({"oops"}); },
                    "Expected an object but got: oops"},
        BadDocument{"null in the trace", [](Json& d) { d["trace"] = Json::array({nullptr}); },
                    "solverIteration.stage is required"},
        BadDocument{"number in the neighbourhood", [](Json& d) { d["neighbourhood"] = Json::array({4}); },
                    "Expected an object but got: 4"},
        // The trace is read before the simulator.
        BadDocument{"bad trace and no simulator",
                    [](Json& d) {
                      d["trace"] = Json::array({{{"stage", "search"}}});
                      d.erase("resolvedSimulator");
                    },
                    "Unknown solverIteration.stage: search"},
        BadDocument{"no simulator", [](Json& d) { d.erase("resolvedSimulator"); },
                    "solverResult.resolvedSimulator must be a string"},
        BadDocument{"unknown simulator", [](Json& d) { d["resolvedSimulator"] = "monteCarlo"; },
                    "Unknown solverResult.resolvedSimulator: monteCarlo"},
        BadDocument{"simulator infer", [](Json& d) { d["resolvedSimulator"] = "infer"; }, inferMessage},
        BadDocument{"unknown guarantee", [](Json& d) { d["answerGuarantee"] = "exact"; },
                    "Unknown solverResult.answerGuarantee: exact"},
        BadDocument{"numeric guarantee", [](Json& d) { d["answerGuarantee"] = 1; },
                    "Unknown solverResult.answerGuarantee: 1"},
        // The simulator infer is refused only once everything else has been read.
        BadDocument{"simulator infer and unknown guarantee",
                    [](Json& d) {
                      d["resolvedSimulator"] = "infer";
                      d["answerGuarantee"] = "exact";
                    },
                    "Unknown solverResult.answerGuarantee: exact"},
        BadDocument{"answer request without criteria",
                    [](Json& d) {
                      d["answerSimulationRequest"] = Json{{"scenario", Json::object()}};
                    },
                    "simulation.criteria must be an array"},
        BadDocument{"state without date",
                    [](Json& d) {
                      d["resolvedFinancialState"] = Json{{"cashAccounts", Json::array()}};
                    },
                    "solverResult.resolvedFinancialState.currentDate is required"},
        BadDocument{"state with a numeric date",
                    [](Json& d) {
                      // A number is not taken as a timestamp: the date has to be text, and the
                      // message is the same as for a missing date.
                      d["resolvedFinancialState"] = Json{{"currentDate", 1893456000000}};
                    },
                    "solverResult.resolvedFinancialState.currentDate is required"},
        BadDocument{"state without date and simulator infer",
                    [](Json& d) {
                      d["resolvedFinancialState"] = Json::object();
                      d["resolvedSimulator"] = "infer";
                    },
                    "solverResult.resolvedFinancialState.currentDate is required"}));

TEST(SolverResultTest, RefusesValuesOfTheWrongKind) {
  // Here a value of the wrong kind is a TypeError, not ignored as it is for the object-valued keys
  // and not an ArgumentError as in the table. Numeric text such as "3000" is not converted to a
  // number.
  const std::pair<const char*, Json> cases[] = {
      {"answer", "3000"},
      {"trace", Json::object()},
      {"neighbourhood", "none"},
      {"resolvedRunCount", "500"},
      {"achievedSuccessRate", true},
      {"warnings", "nonMonotonic"},
      {"baselineFreeCashFlow", Json::array()},
  };
  for (const auto& [key, value] : cases) {
    Json document = minimalDocument();
    document[key] = value;
    EXPECT_THROW(SolverResult::fromJson(document), TypeError) << key;
  }
}

TEST(SolverResultTest, PassesOnTheFailuresOfTheDocumentsItHolds) {
  Json document = minimalDocument();
  // The value "soon" is text, so it gets past the check that a date is given and fails in date
  // parsing. The FormatError arrives with its own message and is not turned into an ArgumentError.
  document["resolvedFinancialState"] = Json{{"currentDate", "soon"}};
  EXPECT_THAT([&] { SolverResult::fromJson(document); },
              ThrowsMessage<FormatError>(StrEq("Invalid date format: soon")));
  // Starts from a fresh document, as the bad date would otherwise still be there to throw.
  document = minimalDocument();
  document["resolvedUserContext"] = Json{{"users", 1}};
  EXPECT_THAT([&] { SolverResult::fromJson(document); },
              ThrowsMessage<FormatError>(StrEq("userContext.users must be an array.")));
}

TEST(SolverResultTest, RefusesADocumentNestedTooDeeplyWithoutExhaustingAWorkersStack) {
  Json document = minimalDocument();
  // Text form would be accepted as a warning, however deep.
  // Moved in: copying a value this deep would itself recurse through every level.
  document["warnings"].push_back(testing::nestedArrays(100'000));
  // The depth of 100,000 is far above the limit of 512, so the document has to be refused before
  // anything recurses through all of it. The error also has to come out of runOnWorkerStack to
  // reach the matcher.
  EXPECT_THAT([&] { testing::runOnWorkerStack([&] { SolverResult::fromJson(document); }); },
              ThrowsMessage<FormatError>(StrEq("JSON nested deeper than 512 levels")));
}

}  // namespace
}  // namespace kestrova::engine
