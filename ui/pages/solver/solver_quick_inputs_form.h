#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/pages/solver/solver_page_inputs.h"

class QCheckBox;
class QLabel;

namespace kestrova::ui {

class DisclosureSection;
class SolverNumberField;
class SolverRuleNote;

// "Your starting point": the household facts of a quick-numbers question. Each edit copies the
// quick numbers with the one field changed, marks its key as touched and hands the draft to the
// session; a field whose key is untouched says "assumed".
class SolverQuickInputsForm : public QWidget {
  Q_OBJECT
 public:
  explicit SolverQuickInputsForm(app::reactive::ProviderContainer& container, QWidget* parent = nullptr);
  void render(const SolverPageInputs& inputs);

 private:
  using Edit = std::function<void(app::QuickSolverInputs&, double)>;
  // A field kept with what it shows of the quick numbers.
  struct Bound {
    SolverNumberField* field;
    std::function<std::optional<double>(const app::QuickSolverInputs&)> value;
    std::string touchedKey;
  };
  SolverNumberField* field(QWidget* parent, const QString& key, int kind, const QString& label,
                           const std::string& touchedKey, std::function<double(const app::QuickSolverInputs&)> value,
                           Edit edit, double scale = 1, int width = 220);
  void write(const std::function<void(app::QuickSolverInputs&)>& change, const std::string& touchedKey);
  void writeShare(const std::string& key, double fraction);

  app::reactive::ProviderContainer& container_;
  app::SolverDraft draft_;
  std::vector<Bound> bound_;
  SolverNumberField* retirementAge_;
  SolverNumberField* longevity_;
  SolverNumberField* benefit_;
  SolverNumberField* costBasis_;
  std::vector<SolverNumberField*> shares_;
  ChoiceDropdown<std::string>* state_;
  QLabel* stateError_;
  QWidget* localityHost_;
  QLabel* localityLabel_;
  ChoiceDropdown<std::string>* locality_;
  SolverRuleNote* cashRouting_;
  QCheckBox* spouse_;
  QWidget* spouseRow_;
  DisclosureSection* retirement_;
  DisclosureSection* tax_;
  QCheckBox* preTax_;
};

// "Retire at 65 · claim at 67 · benefit income-based estimate".
QString quickRetirementSummary(const app::QuickSolverInputs& inputs);
// "Single · 90/10/0 taxable/pre-tax/Roth".
QString quickTaxSummary(const app::QuickSolverInputs& inputs);
// The savings mix after one share is set to `fraction`, the others moved so it stays whole.
engine::SavingsTaxSplit updatedTaxSplit(const std::optional<engine::SavingsTaxSplit>& stored, const std::string& key,
                                        double fraction);

}  // namespace kestrova::ui
