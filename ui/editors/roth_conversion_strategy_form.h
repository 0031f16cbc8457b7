#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/state/investment_account.h"
#include "engine/state/user_profile.h"
#include "ui/controls/app_reorderable_list.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/controls/own_echoes.h"
#include "ui/editors/roth_strategy_form_state.h"

class QCheckBox;
class QLabel;

namespace kestrova::ui {

class TextController;
class YearRangeSelector;

// Edits one Roth conversion strategy inline: its kind and the kind's figures, its years, its
// ordered sources and its Roth destination. Each valid change hands a complete new strategy to
// `onChanged`: the name and every choice at once, numbers when their field is left. Handed back
// a strategy it emitted (the last, or an older one after a newer change), it keeps what the user
// is typing.
class RothConversionStrategyForm : public QWidget {
  Q_OBJECT

 public:
  struct Input {
    engine::RothConversionStrategyPtr strategy;
    int64_t planStartYear = 0;
    int64_t planEndYear = 0;
    std::vector<engine::InvestmentAccountPtr> investmentAccounts;
    std::optional<engine::UserProfile> primaryUser;
    int64_t currentYear = 0;
  };

  RothConversionStrategyForm(Input input, std::function<void(engine::RothConversionStrategyPtr)> onChanged,
                             QWidget* parent = nullptr);

  void setInput(Input input);
  const RothStrategyFormState& state() const { return state_; }

 private:
  void load();
  void readTexts();
  void emitIfValid();
  void update(const std::function<void(RothStrategyFormState&)>& change);
  void refresh();
  QString yearLabel(int64_t year) const;
  QWidget* sourceRow(const RothSourceEntry& entry);

  Input input_;
  std::function<void(engine::RothConversionStrategyPtr)> onChanged_;
  RothStrategyFormState state_;
  std::string accountSignature_;
  OwnEchoes<engine::RothConversionStrategyPtr> echoes_;
  bool loading_ = false;
  TextController* name_;
  TextController* annualAmount_;
  TextController* maxConversion_;
  TextController* targetEffectiveRate_;

  ChoiceDropdown<RothStrategyKind>* kind_;
  QWidget* annualAmountField_;
  ChoiceDropdown<double>* topRate_;
  QWidget* maxConversionField_;
  QWidget* effectiveRateField_;
  QCheckBox* inflation_;
  QLabel* nameError_;
  QLabel* numberError_;
  YearRangeSelector* years_;
  QWidget* sourcesBlock_;
  QLabel* noSources_;
  AppReorderableList<RothSourceEntry>* sources_;
  QLabel* sourcesError_;
  ChoiceDropdown<std::string>* destination_;
  QLabel* noDestination_;
};

}  // namespace kestrova::ui
