#include "ui/results/net_worth_percentiles_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/shaping/simulation_notes.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

QLabel* cell(const QString& text, Qt::Alignment alignment) {
  QLabel* label = plainLabel(text);
  label->setAlignment(alignment | Qt::AlignVCenter);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

NetWorthPercentilesPanel::NetWorthPercentilesPanel(QWidget* parent)
    : QWidget(parent),
      empty_(plainLabel(QStringLiteral("No percentile data available."))),
      content_(new QWidget),
      subtitle_(plainLabel()) {
  setObjectName(QStringLiteral("net-worth-percentiles-panel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(empty_);
  column->addWidget(content_);
  auto* inner = new QVBoxLayout(content_);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);
  QLabel* title = plainLabel(QStringLiteral("Final Net Worth Distribution"));
  title->setProperty("textRole", "title");
  title->setProperty("weight", "semibold");
  inner->addWidget(title);
  inner->addSpacing(Spacing::xs);
  subtitle_->setProperty("textRole", "small");
  inner->addWidget(subtitle_);
  inner->addSpacing(Spacing::md);
  table_ = new QGridLayout;
  table_->setHorizontalSpacing(Spacing::xl);
  table_->setVerticalSpacing(Spacing::sm);
  QLabel* percentile = cell(QStringLiteral("Percentile"), Qt::AlignLeft);
  QLabel* netWorth = cell(QStringLiteral("Net worth"), Qt::AlignRight);
  for (QLabel* header : {percentile, netWorth}) header->setProperty("weight", "semibold");
  table_->addWidget(percentile, 0, 0);
  table_->addWidget(netWorth, 0, 1);
  table_->setColumnStretch(2, 1);
  inner->addLayout(table_);
  setInput(nullptr, app::MoneyDisplayMode::todayMoney);
}

const std::map<int, engine::SimulationRunResult>& NetWorthPercentilesPanel::rankedRuns(
    engine::SimulationRunRankingBasis basis) {
  auto found = ranked_.find(basis);
  if (found == ranked_.end()) found = ranked_.emplace(basis, app::mapPercentileRuns(*result_, basis)).first;
  return found->second;
}

void NetWorthPercentilesPanel::setInput(std::shared_ptr<const engine::SimulationResult> result,
                                        app::MoneyDisplayMode mode) {
  if (result != result_) ranked_.clear();
  result_ = std::move(result);
  rows_ = result_ ? netWorthPercentileRows(*result_, rankedRuns(rankingBasisFor(mode)), mode)
                  : std::vector<NetWorthPercentileRow>{};
  empty_->setVisible(rows_.empty());
  content_->setVisible(!rows_.empty());
  if (rows_.empty()) return;
  subtitle_->setText(QStringLiteral("Percentiles across %1 runs.").arg(result_->metrics.totalRuns));
  while (cells_.size() < rows_.size()) {
    const int row = static_cast<int>(cells_.size()) + 1;
    cells_.emplace_back(cell({}, Qt::AlignLeft), cell({}, Qt::AlignRight));
    table_->addWidget(cells_.back().first, row, 0);
    table_->addWidget(cells_.back().second, row, 1);
  }
  for (size_t i = 0; i < cells_.size(); ++i) {
    const bool shown = i < rows_.size();
    cells_[i].first->setVisible(shown);
    cells_[i].second->setVisible(shown);
    if (!shown) continue;
    cells_[i].first->setText(rows_[i].percentile);
    cells_[i].second->setText(rows_[i].netWorth);
  }
}

}  // namespace kestrova::ui
