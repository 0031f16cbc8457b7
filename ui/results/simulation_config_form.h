#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/data/simulation_settings.h"
#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "ui/controls/next_turn_call.h"
#include "ui/controls/text_controller.h"
#include "ui/results/simulation_settings_edits.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace kestrova::ui {

class AffixedLineEdit;
class AppErrorState;
class AssumptionsDisclosure;
class PercentageCompositionField;
class SegmentedSwitch;

enum class SimulationConfigFormLayout { compactRunControls, settingsDrawer, runSummary };

// A text field that hands its text on when the user presses Enter (always) or leaves it (when the
// text changed since it gained focus).
class CommitField : public QObject {
  Q_OBJECT

 public:
  CommitField(AffixedLineEdit* field, TextController* controller, std::function<void(const QString&)> commit,
              QObject* parent = nullptr);

  AffixedLineEdit* widget() const { return field_; }
  void commitNow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AffixedLineEdit* field_;
  TextController* controller_;
  std::function<void(const QString&)> commit_;
  QString lastCommitted_;
};

// Edits the draft simulation settings of one plan in one of three layouts: the method picker, the
// full editor of the settings drawer, or the summary of the run's assumptions. Every accepted
// entry goes to the draft at once; a value that is not acceptable is not taken over. Built once:
// new settings from elsewhere rewrite the fields, the form's own echo leaves them as typed.
class SimulationConfigForm : public QWidget {
  Q_OBJECT

 public:
  SimulationConfigForm(app::reactive::ProviderContainer& container, std::string planId,
                       SimulationConfigFormLayout layout, QWidget* parent = nullptr);

  // Reads the review state and the financial state and updates every part in place.
  void sync();

  CommitField* field(const QString& key) const;
  PercentageCompositionField* composition(const QString& name) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct RateBinding {
    RateField rate;
    TextController* controller;
  };

  void buildMethodPicker(QWidget* host);
  void buildDrawer(QWidget* host);
  void buildSummary(QWidget* host);
  QWidget* section(const QString& title, const QString& hint);
  CommitField* textField(const QString& key, const QString& label, const QString& tooltip, const QString& help,
                         TextController* controller, std::function<void(const QString&)> commit);
  CommitField* rateField(const QString& key, const QString& label, const QString& tooltip, RateField rate);
  QWidget* rateGroup(const QString& title, const std::vector<QWidget*>& fields);
  void placeRateGroups();

  // Applies a field's verdict: saves new settings or tells its refusal.
  void apply(CommitField* field, const QString& help, const SettingsEdit& edit);
  void save(const app::SimulationSettings& settings);
  void copyIntoFields(const app::SimulationSettings& settings);
  void render(const app::SimulationSettings& settings);
  void renderSummaryChips(const app::SimulationSettings& settings);
  std::optional<app::SimulationSettings> settings() const;

  app::reactive::ProviderContainer& container_;
  std::string planId_;
  SimulationConfigFormLayout layout_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  NextTurnCall nextSync_{this, [this] { sync(); }};
  // The JSON of the settings shown and of the settings this form emitted last.
  std::string shownSettings_;
  std::string emittedSettings_;

  QWidget* content_ = nullptr;
  QLabel* loading_ = nullptr;
  QPointer<AppErrorState> error_;

  SegmentedSwitch* method_ = nullptr;
  SegmentedSwitch* allocationMode_ = nullptr;
  QWidget* overridePanel_ = nullptr;
  PercentageCompositionField* overrideMix_ = nullptr;
  QWidget* marketSection_ = nullptr;
  QWidget* historicalSection_ = nullptr;
  PercentageCompositionField* stockMix_ = nullptr;
  PercentageCompositionField* bondMix_ = nullptr;
  std::vector<MixEntry> stockEntries_;
  std::vector<MixEntry> bondEntries_;
  QLabel* impliedGrowth_ = nullptr;
  QGridLayout* rateGroups_ = nullptr;
  std::vector<QWidget*> rateGroupWidgets_;
  int rateColumns_ = 0;

  TextController runCount_;
  TextController randomSeed_;
  TextController floor_;
  std::vector<RateBinding> rates_;
  std::map<QString, CommitField*> fields_;
  std::map<QString, QString> helpLines_;

  AssumptionsDisclosure* summary_ = nullptr;
  QWidget* chips_ = nullptr;
  std::vector<QWidget*> chipWidgets_;
};

}  // namespace kestrova::ui
