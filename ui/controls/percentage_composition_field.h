#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/ordered_map.h"
#include "ui/controls/percentage_text_field.h"
#include "ui/controls/text_controller.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

// One weight of a composition: its key (unique within the set) and the label the user reads.
struct CompositionEntry {
  std::string key;
  QString label;
  bool operator==(const CompositionEntry&) const = default;
};

// Weights in percentage points (60 is sixty percent) that must total 100: one field per weight
// and the running total under them. An edit keeps the typed weight and rebalances the weights
// after it, in entry order and wrapping round; the whole rebalanced set goes to `onChanged`.
// The control owns its fields' text; the host's values are shown in every field the user is
// not editing.
class PercentageCompositionField : public QWidget {
 public:
  using Values = engine::OrderedMap<std::string, double>;

  struct Options {
    std::vector<CompositionEntry> entries;
    // A missing key counts as 0.
    Values values;
    std::function<void(const Values&)> onChanged;
    // How far from 100 the total may be and still count as complete.
    double tolerance = 0.5;
    std::map<std::string, QString> tooltips;
    std::optional<QString> totalTooltip;
  };

  explicit PercentageCompositionField(Options options, QWidget* parent = nullptr);
  ~PercentageCompositionField() override;

  // The same keys in the same order update the fields not being edited; other keys build the
  // rows anew.
  void setEntries(std::vector<CompositionEntry> entries, Values values);
  void setValues(Values values);

  PercentageTextField* field(const std::string& key) const;
  QLabel* totalLabel() const { return total_; }
  QLabel* warningLabel() const { return warning_; }
  // A check-circle outline beside a complete total, an error outline beside another.
  IconName totalIcon() const { return totalIconName_; }

 private:
  struct Row;

  void buildRows();
  void removeRows();
  double valueOf(const std::string& key) const;
  void edited(size_t index);
  void focusLeft(size_t index);
  void refreshTotal();

  Options options_;
  std::vector<std::unique_ptr<Row>> rows_;
  bool removingRows_ = false;
  QWidget* rowsArea_;
  QLabel* totalIcon_;
  IconName totalIconName_ = IconName::checkCircleOutline;
  QLabel* total_;
  QLabel* warning_;
};

}  // namespace kestrova::ui
