#pragma once

#include <string>
#include <vector>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "app/shaping/projection_view_selection.h"

// What the projection views show: per plan the visible columns and age columns (stored in the
// plan's draft, so they are saved and discarded with the plan) and whether columns without values
// show; for the whole application the column the chart draws and whether the saved plan is
// overlaid. All but the two per-plan selections live in memory only.
namespace kestrova::app {

// The plan's visible columns; the defaults until the plans list holds the plan.
class ProjectionVisibleColumns : public reactive::Notifier<ProjectionColumnSelection> {
 public:
  explicit ProjectionVisibleColumns(std::string planId) : planId_(std::move(planId)) {}

  ProjectionColumnSelection build(reactive::Ref& ref) override;
  // The year and net worth are ignored.
  void toggle(ProjectionColumn column);
  void setVisible(const std::vector<ProjectionColumn>& columns);
  void applyPreset(ProjectionColumnPreset preset);
  void showAll();

 private:
  void persist(const ProjectionColumnSelection& selection);

  std::string planId_;
};

// The members whose age column shows; every member until the plans list holds the plan.
class ProjectionVisibleUserIds : public reactive::Notifier<std::vector<std::string>> {
 public:
  explicit ProjectionVisibleUserIds(std::string planId) : planId_(std::move(planId)) {}

  std::vector<std::string> build(reactive::Ref& ref) override;
  // The primary member is ignored.
  void toggle(const std::string& userId);

 private:
  std::string planId_;
};

// Whether a plan's table keeps the columns that hold no values; false at first.
class ProjectionShowEmptyColumns : public reactive::Notifier<bool> {
 public:
  explicit ProjectionShowEmptyColumns(const std::string&) {}

  bool build(reactive::Ref& ref) override;
  // The new value.
  bool toggle();
};

// The column every plan's projection chart draws; net worth at first.
class ProjectionChartFieldNotifier : public reactive::Notifier<ProjectionColumn> {
 public:
  ProjectionColumn build(reactive::Ref& ref) override;
  // A column that cannot be charted is ignored.
  void set(ProjectionColumn column);
};

// Whether views of a draft with calculation changes overlay the saved plan; on at first.
class ProjectionCompareBaselineNotifier : public reactive::Notifier<bool> {
 public:
  bool build(reactive::Ref& ref) override;
  void set(bool compare) { setState(compare); }
};

extern const reactive::Family<reactive::NotifierProvider<ProjectionVisibleColumns>, std::string>
    projectionVisibleColumnsProvider;
extern const reactive::Family<reactive::NotifierProvider<ProjectionVisibleUserIds>, std::string>
    projectionVisibleUserIdsProvider;
extern const reactive::Family<reactive::NotifierProvider<ProjectionShowEmptyColumns>, std::string>
    projectionShowEmptyColumnsProvider;
extern const reactive::NotifierProvider<ProjectionChartFieldNotifier> projectionChartFieldProvider;
extern const reactive::NotifierProvider<ProjectionCompareBaselineNotifier> projectionCompareBaselineProvider;

}  // namespace kestrova::app
