#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/text/faq_catalog.h"

class QPushButton;

namespace kestrova::ui {

class ClickableArea;
class HelpActionButton;
class IconGlyph;

// How one question shows: the page derives it from the help state on every sync.
struct FaqQuestionInput {
  bool expanded = false;
  bool showDetail = false;
  bool showDetailToggle = true;
  std::optional<std::string> openingActionId;

  bool operator==(const FaqQuestionInput&) const = default;
};

struct FaqQuestionActions {
  std::function<void(const std::string& entryId)> toggleEntry;
  std::function<void()> toggleDetail;
  // The entry's own action, or one of its paths'.
  std::function<void(const FaqEntry& entry, const FaqPath* path)> openEntry;
};

// One catalogue entry: the question as a row that expands it; expanded, its short answer, its
// actions, "More detail" and the detailed answer, or for an entry with paths the paths. Built
// once with everything it can show; the page only changes what is visible.
class FaqQuestionRow : public QWidget {
  Q_OBJECT

 public:
  FaqQuestionRow(const FaqEntry& entry, FaqQuestionActions actions, QWidget* parent = nullptr);

  const FaqEntry& entry() const { return entry_; }
  void setInput(const FaqQuestionInput& input);
  // The line above the row, shown when another row precedes it.
  void setDividerShown(bool shown);

  ClickableArea* questionButton() const { return question_; }
  QWidget* expandedPanel() const { return panel_; }
  QWidget* detailPanel() const { return detail_; }
  QPushButton* detailToggle() const { return detailToggle_; }
  const std::vector<HelpActionButton*>& actionButtons() const { return actionButtons_; }

 private:
  QWidget* buildDetail(QWidget* parent);

  const FaqEntry& entry_;
  FaqQuestionActions actions_;
  std::optional<FaqQuestionInput> shown_;
  QWidget* divider_;
  ClickableArea* question_;
  IconGlyph* chevron_;
  QWidget* panel_;
  QPushButton* detailToggle_;
  QWidget* detail_;
  std::vector<HelpActionButton*> actionButtons_;
};

}  // namespace kestrova::ui
