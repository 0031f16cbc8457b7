/*
 * Turns solver results and progress events into the headlines, labels and paragraphs shown for a
 * solve. Wording that depends on the question comes from one table, wordingFor, and wording that
 * depends on how the solve ended comes from switches over its status; the public functions join
 * the two. Headlines and chips print a tested value through candidateText, which keeps their
 * formats alike, while the large answer value has its own shorter format. No state is kept between
 * calls, so the functions can be called in any order, and missing answers or metrics select other
 * wording.
 */
#include "ui/text/solver_answer_texts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/shaping/formatting.h"
#include "app/shaping/solver_display.h"
#include "engine/base/numbers.h"

namespace kestrova::ui {

using app::SolverQuestion;
using engine::SolverResult;
using engine::SolverStatus;

namespace {

// The wording that changes with the question.
struct QuestionWording {
  // The defaults are empty strings, not null, because callers build a std::string from these
  // pointers and doing so from null is undefined.
  const char* answerLabel = "";
  const char* provenBoundPrefix = "";
  const char* atBoundLead = "";
  const char* sensitivityLead = "";
};

// The braced lists below fill QuestionWording by position. Two swapped strings would still
// compile, so a new or moved field has to be matched in each case.
QuestionWording wordingFor(SolverQuestion question) {
  switch (question) {
    // A passing spending value is a floor for the answer, hence "At least": a best of 3000 reads
    // "At least $3,000/month". For the other questions a passing value is a ceiling, so a savings
    // best of 0.12 reads "No more than 12.0%".
    case SolverQuestion::spending:
      return {"per month", "At least ",
              "Every tested value through the automatic safety limit passed; the true spending boundary may be higher.",
              "Each value compares monthly spending with the plan’s simulated success rate."};
    case SolverQuestion::retirement:
      return {"retirement date", "No later than ",
              "The earliest tested retirement date passed; you may be able to retire earlier.",
              "Each value compares a retirement date with the plan’s simulated success rate."};
    case SolverQuestion::savings:
      return {
          "minimum total savings rate", "No more than ",
          "The plan met every condition at a 0% savings rate — saving nothing at all, including what you contribute "
          "today — so no saving is required.",
          "Each value compares a total savings rate—not an additional rate—with the plan’s simulated success rate."};
    case SolverQuestion::requiredReturn:
      return {"annual total stock return", "No more than ",
              "The plan met every condition at the 0% total-return floor, so no positive expected stock return is "
              "required.",
              "Each value compares compound annual total stock return, including dividends, with the plan’s simulated "
              "success rate."};
  }
  // Reached for a value outside the enumerators; callers then get empty wording.
  return {};
}

std::string candidateText(double candidate, SolverQuestion question) {
  return app::formatSolverCandidate(candidate, question);
}

// Chosen when a result holds no answer. Statuses that normally come with one leave the switch and
// share the "stopped" wording, so a result without an answer still gets a headline. With no
// default label, compilers can warn about a status added later.
const char* noAnswerHeadline(SolverStatus status) {
  switch (status) {
    case SolverStatus::infeasibleEverywhere: return "No value in this range meets every condition";
    case SolverStatus::invalidRequest: return "This question needs attention";
    case SolverStatus::evaluationFailed: return "The plan could not be evaluated";
    case SolverStatus::solved:
    case SolverStatus::feasibleAtBound:
    case SolverStatus::budgetExhausted: break;
  }
  return "The solver stopped before proving an answer";
}

// Groups the statuses as noAnswerHeadline does; keep the two in step, or the circle and the
// headline will disagree about the same result.
const char* noAnswerLabel(SolverStatus status) {
  switch (status) {
    case SolverStatus::infeasibleEverywhere: return "no feasible value";
    case SolverStatus::invalidRequest: return "needs attention";
    case SolverStatus::evaluationFailed: return "calculation failed";
    case SolverStatus::solved:
    case SolverStatus::feasibleAtBound:
    case SolverStatus::budgetExhausted: break;
  }
  return "answer not proven";
}

std::string requiredReturnHeadline(const SolverResult& result, double answer) {
  // Both conditions are needed. A search that solved to 0.0 still reads "You need about 0.00%",
  // and a bound reached at 0.0475 reads "You need about 4.75%".
  if (result.status == SolverStatus::feasibleAtBound && answer <= 0) {
    return "No positive expected stock return is required under these assumptions";
  }
  std::string headline = "You need about " + candidateText(answer, SolverQuestion::requiredReturn) +
                         " compound annual total stock return, including dividends";
  // The deviation is stored as a fraction, so 0.2 becomes "20%" with no decimals. When the plan
  // has no such entry the clause is left out.
  if (const double* deviation = result.assumptions.standardDeviations.find("capitalGrowthRate")) {
    headline += ", at " + engine::fixedText(*deviation * 100, 0) + "% annual volatility";
  }
  return headline;
}

std::string explanationLead(const SolverResult& result, SolverQuestion question) {
  switch (result.status) {
    case SolverStatus::solved: return "The automatic search found the boundary.";
    case SolverStatus::feasibleAtBound: return wordingFor(question).atBoundLead;
    case SolverStatus::infeasibleEverywhere:
      // The diagnosis is optional; the general sentence stands in when there is nothing to
      // diagnose, such as a result without tested values.
      return app::solverFailureDiagnosis(result, question)
          .value_or("Even the most favorable tested value did not meet every condition.");
    case SolverStatus::budgetExhausted:
      return "The solve stopped early and returned the best proven value plus its remaining interval.";
    case SolverStatus::invalidRequest: return "Check the selected plan, inputs, and conditions before trying again.";
    // resultExplanation answers this status itself before asking for a lead, so the empty string
    // is not shown there.
    case SolverStatus::evaluationFailed: break;
  }
  return "";
}

const char* modelPhrase(engine::SolverSimulator simulator) {
  switch (simulator) {
    case engine::SolverSimulator::infer: return "the configured model";
    case engine::SolverSimulator::deterministic: return "one steady-return projection";
    case engine::SolverSimulator::randomAnnualRate: return "random market simulations";
    case engine::SolverSimulator::historicalBlockBootstrap: return "resampled historical market periods";
  }
  return "";
}

// A missing metric counts as zero, which lets callers treat "not recorded" and "no failures"
// alike.
double taxPaymentFailures(const engine::SolverEvaluationSummary& evaluation) {
  const double* count = evaluation.metrics.find("fundingFailureCount.taxPayment");
  return count != nullptr ? *count : 0;
}

// The failing tested value just above the answer, if any.
const engine::SolverEvaluationSummary* firstFailingAbove(const SolverResult& result, double answer) {
  // The list may be in any order, so the whole of it is scanned for the lowest match. With an
  // answer of 4000 and failing values 5000, 3500 and 4500, the result is 4500. The pointer refers
  // into result.neighbourhood and is valid only while that list is alive and unchanged.
  const engine::SolverEvaluationSummary* first = nullptr;
  for (const auto& entry : result.neighbourhood) {
    if (entry.feasible || entry.candidate <= answer) continue;
    if (first == nullptr || entry.candidate < first->candidate) first = &entry;
  }
  return first;
}

}  // namespace

std::string resultHeadline(const SolverResult& result, SolverQuestion question) {
  // The presence of an answer decides, not the status, so an answer kept after the budget ran out
  // still gets its full headline.
  if (!result.answer) return noAnswerHeadline(result.status);
  const double answer = *result.answer;
  switch (question) {
    case SolverQuestion::spending: return "You can start at about " + candidateText(answer, question);
    case SolverQuestion::retirement: return "You can retire around " + candidateText(answer, question);
    case SolverQuestion::savings:
      // Unlike the return headline, this does not look at the status: zero savings reads the same
      // whether solved or reached at the bound.
      if (answer <= 0) return "No savings are required — your minimum total savings rate is 0.0%";
      return "Your minimum total savings rate is " + candidateText(answer, question) + " of income";
    case SolverQuestion::requiredReturn: return requiredReturnHeadline(result, answer);
  }
  return "";
}

std::string progressHeadline(const engine::SolverProgressEvent& event, SolverQuestion question) {
  // Without a passing value there is no bound to state, even if a failing one is known, so the
  // current candidate is shown as an estimate.
  if (!event.bestFeasible) {
    return "About " + candidateText(event.candidate, question) + " — checking against your conditions…";
  }
  const double best = *event.bestFeasible;
  if (!event.firstInfeasible) return wordingFor(question).provenBoundPrefix + candidateText(best, question);
  const double failing = *event.firstInfeasible;
  // The failing value can lie on either side: savings may pass at 0.12 and fail at 0.10, spending
  // may pass at 3000 and fail at 3500. Ordering the pair keeps the lower one first.
  return "Between " + candidateText(std::min(best, failing), question) + " and " +
         candidateText(std::max(best, failing), question) + " — narrowing";
}

std::string prominentAnswerLabel(const std::optional<engine::SolverProgressEvent>& event, SolverQuestion question,
                                 const std::optional<SolverResult>& result, bool failed) {
  // The order of the checks is the precedence: a failed run hides an older result, and a result
  // hides the last event.
  if (failed) return "run failed";
  const std::string label = wordingFor(question).answerLabel;
  if (result) {
    if (!result->answer) return noAnswerLabel(result->status);
    return result->status == SolverStatus::budgetExhausted ? "best proven · " + label : label;
  }
  // Tested before the provisional flag, so a proven value is labelled as proven even on a
  // provisional event.
  if (event && event->bestFeasible) return "best proven · " + label;
  if (!event || event->provisional) return "early estimate · " + label;
  return "checking · " + label;
}

// Differs from candidateText on purpose of space in two cases: spending loses "/month", and a
// return has one decimal instead of two, so 0.0481 gives "4.8%".
std::string formatProminentAnswer(double value, SolverQuestion question) {
  switch (question) {
    case SolverQuestion::spending: return app::formatCurrency(value);
    case SolverQuestion::retirement: return candidateText(value, question);
    case SolverQuestion::savings:
    case SolverQuestion::requiredReturn: return app::formatPercent(value);
  }
  return "";
}

std::string resultExplanation(const SolverResult& result, SolverQuestion question) {
  // Returns before the measuring sentence, since a failed calculation has no measurement to
  // describe.
  if (result.status == SolverStatus::evaluationFailed) {
    return "The calculation could not be completed. Please try again, or review the plan's inputs and assumptions.";
  }
  std::string text = explanationLead(result, question);
  // This and the later sentences bring their own leading space, so they rely on the lead being
  // non-empty.
  if (question == SolverQuestion::spending) text += " Selected expenses keep their original growth settings.";
  text += " Measured using ";
  text += modelPhrase(result.resolvedSimulator);
  text += " across " + std::to_string(result.resolvedRunCount) + (result.resolvedRunCount == 1 ? " path." : " paths.");
  if (result.hasWarning(SolverResult::deterministicAnswerWarning)) {
    text +=
        " This is the weaker, projection-backed answer; enable the success-rate condition to solve with market "
        "variability.";
  }
  return text;
}

std::optional<std::string> spendingTaxLiquidityExplanation(const SolverResult& result, SolverQuestion question) {
  if (question != SolverQuestion::spending || !result.answer) return std::nullopt;
  double count = taxPaymentFailures(result.answerEvaluation);
  const char* place = "at the answer";
  // Failures at the answer itself take precedence; the failing value above is consulted only when
  // there are none.
  if (count <= 0) {
    const auto* above = firstFailingAbove(result, *result.answer);
    if (above == nullptr) return std::nullopt;
    count = taxPaymentFailures(*above);
    place = "at the first higher tested spending value";
  }
  // Still needed after the fallback: the first failing value above may have failed for a reason
  // other than taxes.
  if (count <= 0) return std::nullopt;
  // Rounded before the singular test so that the number and the noun agree: 2.5 prints as "3
  // simulated paths".
  const double paths = engine::roundHalfAway(count);
  return "Accessible cash for year-end taxes helped set this boundary: " + engine::fixedText(paths, 0) + " simulated " +
         (paths == 1 ? "path" : "paths") + " " + place +
         " could not fund a tax payment. Scheduled investments may have used cash that would otherwise have remained "
         "available for taxes.";
}

std::string sensitivityExplanation(const SolverResult& result, SolverQuestion question) {
  std::string text = wordingFor(question).sensitivityLead;
  text += " Your required success rate is " + app::formatPercent(result.assumptions.minSuccessRate) + ".";
  // Without an answer sameSolverCandidate is false for each entry, so the highlight sentence drops
  // out by itself.
  const bool answerListed = std::ranges::any_of(
      result.neighbourhood, [&](const auto& entry) { return sameSolverCandidate(entry.candidate, result.answer); });
  if (answerListed) text += " The solver answer is highlighted.";
  return text;
}

std::string sensitivityLabel(const engine::SolverEvaluationSummary& entry, SolverQuestion question) {
  std::string label = candidateText(entry.candidate, question);
  if (question == SolverQuestion::requiredReturn) label += " total stock return";
  if (const double* successRate = entry.metrics.find("successRate")) {
    label += " · " + app::formatPercent(*successRate) + " success";
  }
  return label;
}

bool sameSolverCandidate(double candidate, std::optional<double> answer) {
  // The comparison is strict and the tolerance absolute: 0.5e-9 matches an answer of 0, exactly
  // 1e-9 does not.
  return answer && std::fabs(candidate - *answer) < 1e-9;
}

std::string totalReturnBreakdown(const SolverResult& result) {
  const double* growth = result.assumptions.rates.find("capitalGrowthRate");
  const double* dividends = result.assumptions.rates.find("dividendYield");
  // Checked before the pointers and the answer are read below; one missing part is enough for the
  // general sentence.
  if (!result.answer || growth == nullptr || dividends == nullptr) {
    return "The total stock return includes the plan’s dividend yield.";
  }
  // The three figures are rounded separately, and the growth rate is read from the assumptions,
  // not derived from the answer.
  return app::formatPercent(*result.answer) + " total stock CAGR combines " + app::formatPercent(*growth) +
         " price CAGR and " + app::formatPercent(*dividends) + " dividend yield with quarterly reinvestment.";
}

}  // namespace kestrova::ui
