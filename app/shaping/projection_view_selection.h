#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/shaping/projection_column.h"
#include "engine/plan/projection_view_settings.h"
#include "engine/state/user_account_context.h"

// Which projection columns and age columns a plan shows, read from and written into the plan's
// own view settings. Names the plan stores that this version does not know are kept on every
// write, so a plan saved by another version loses nothing.
namespace kestrova::app {

enum class ProjectionFieldUnit { money, percent };

// Percent for the nine rate columns, money for every other (the year included).
ProjectionFieldUnit projectionFieldUnit(ProjectionColumn column);

// The 41 columns that can be shown, in the order they appear and are stored.
const std::vector<ProjectionColumn>& projectionColumnDisplayOrder();
// The display order without the year: the columns a chart can draw.
const std::vector<ProjectionColumn>& chartableProjectionColumns();
// The 25 columns of a plan that stores no choice.
const std::vector<ProjectionColumn>& defaultVisibleProjectionColumns();
bool isAlwaysVisibleProjectionColumn(ProjectionColumn column);

enum class ProjectionColumnPreset { overview, accounts, taxes, cashFlow, assumptions };
// The preset's own columns, without the two that always show.
const std::vector<ProjectionColumn>& projectionColumnPresetColumns(ProjectionColumnPreset preset);

// Visible columns: the year and net worth first, then the other columns in first-seen order.
using ProjectionColumnSelection = std::vector<ProjectionColumn>;

// The stored choice; the defaults when none is stored. The old combined interest name stands
// for cash and bond interest; unknown names are not shown.
ProjectionColumnSelection visibleProjectionColumns(const std::optional<engine::ProjectionViewSettings>& stored);
// The settings to store for `selection`: its columns in display order, then the stored names
// this version does not know; the age choice is carried over.
engine::ProjectionViewSettings withVisibleProjectionColumns(const std::optional<engine::ProjectionViewSettings>& stored,
                                                            const ProjectionColumnSelection& selection);
// The selection without the column when it holds it, else with it at the end; the year and net
// worth never change.
ProjectionColumnSelection toggledProjectionColumn(ProjectionColumnSelection selection, ProjectionColumn column);
// The year and net worth followed by `columns`.
ProjectionColumnSelection projectionColumnSelection(const std::vector<ProjectionColumn>& columns);

// The household's members for age columns: the primary member first, then the others in order.
std::vector<engine::UserProfile> orderedProjectionUsers(const engine::UserAccountContext* household);
// The members whose age column shows: every member when nothing is stored, else the stored
// members still in the household, in stored order; the primary member always.
std::vector<std::string> visibleProjectionUserIds(const std::optional<engine::ProjectionViewSettings>& stored,
                                                  const engine::UserAccountContext* household);
// The settings to store for `userIds`: household members in household order, then stored ids of
// people no longer in the household; the column choice is carried over.
engine::ProjectionViewSettings withVisibleProjectionUserIds(const std::optional<engine::ProjectionViewSettings>& stored,
                                                            const engine::UserAccountContext* household,
                                                            const std::vector<std::string>& userIds);
// The ids without the id when they hold it, else with it at the end; the primary member never
// changes.
std::vector<std::string> toggledProjectionUserId(std::vector<std::string> userIds, const std::string& userId,
                                                 const engine::UserAccountContext* household);

}  // namespace kestrova::app
