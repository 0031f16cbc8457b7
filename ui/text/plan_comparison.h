#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shaping/verdict.h"
#include "engine/results/plan_projection_run.h"
#include "engine/simulation/simulation_result.h"

// How the dashboard compares its plans: one row per plan and the verdicts over all rows. Pure.
namespace kestrova::ui {

struct PlanComparisonRow {
  std::string id;
  std::string name;
  // Absent while the plan's projection has not run.
  std::shared_ptr<const engine::PlanProjectionRun> projection;
  // The last projected year's net worth in display money; absent without a projected year.
  std::optional<double> endingNetWorth;
  // A fraction; absent without a simulation that has runs.
  std::optional<double> successRate;

  bool hasProjection() const;
  std::optional<int64_t> startYear() const;
  std::optional<int64_t> horizonEndYear() const;
  // Only for a run that ran out of funds: the year it stopped.
  std::optional<int64_t> firstShortfallYear() const;
  std::optional<int64_t> yearsCovered() const;
  bool lastsFullHorizon() const;
};

// Turns a money value of one projected year into the money the user chose to display.
using DisplayValue = std::function<double(const engine::ProjectionPeriodSummary& summary, double value)>;

PlanComparisonRow planComparisonRow(std::string id, std::string name,
                                    std::shared_ptr<const engine::PlanProjectionRun> projection,
                                    const engine::SimulationResult* simulation, const DisplayValue& displayValue);

// One plan: its projection verdict; else the fixed-return paths compared, or the simulations
// against the target (a fraction) once two plans have them.
app::Verdict planComparisonVerdict(const std::vector<PlanComparisonRow>& rows, double target);

// Which plans are compared on their fixed-return path only; none when all or fewer than two are.
std::optional<std::string> planComparisonFootnote(const std::vector<PlanComparisonRow>& rows);

}  // namespace kestrova::ui
