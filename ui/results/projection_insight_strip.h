#pragma once

#include <QWidget>
#include <vector>

#include "ui/results/projection_insights.h"

namespace kestrova::ui {

// The insight chips side by side, wrapping onto further lines. New chips update the shown ones in
// place; only a change in their number adds or removes chips at the end.
class ProjectionInsightStrip : public QWidget {
  Q_OBJECT

 public:
  explicit ProjectionInsightStrip(QWidget* parent = nullptr);
  ~ProjectionInsightStrip() override;

  void setChips(const std::vector<ProjectionInsightChip>& chips);

 private:
  struct Chip;

  std::vector<ProjectionInsightChip> shown_;
  std::vector<Chip> chips_;
};

}  // namespace kestrova::ui
