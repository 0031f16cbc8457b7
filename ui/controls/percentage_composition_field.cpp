/*
 * Edits a set of weights that must total 100, with a field per weight and a running total below.
 * Typed text passes through the row's PercentageTextField into the row's controller, whose change
 * signal refreshes the total; edited() then rebalances the weights, rewrites the controllers and
 * reports the set. The host's answer returns through setValues, which leaves the focused row's
 * text alone. options_.values changes only by the host's calls, while the total is read from the
 * texts. Callbacks carry a row's index, so rows_ must stay in the order of options_.entries and is
 * rebuilt when the keys change.
 */
#include "ui/controls/percentage_composition_field.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

#include "app/plan/ordered_composition.h"
#include "app/services/app_error_log.h"
#include "app/shaping/decimal_text.h"
#include "app/shaping/formatting.h"
#include "ui/controls/elided_label.h"
#include "ui/text/plain_text.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

constexpr double whole = 100;
constexpr int maxWidth = 340;
constexpr const char* defaultTotalTooltip = "Weights must total 100% before these settings are saved.";
constexpr const char* incompleteWarning = "Adjust weights to total 100%.";

// An icon drawn in its label's text colour, so a text role colours it like the text beside it.
class RoleIcon : public QLabel {
 public:
  explicit RoleIcon(QWidget* parent) : QLabel(parent) { setFixedSize(18, 18); }
  void setIconName(IconName name) {
    name_ = name;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    icon(name_, palette().color(QPalette::WindowText), 18).paint(&painter, rect());
  }

 private:
  IconName name_ = IconName::checkCircleOutline;
};

QString pointsText(double points) {
  return QString::fromStdString(app::formatPercentagePoints(points));
}

// A weight's text as a number; what cannot be read counts as none.
std::optional<double> readPoints(const QString& text) {
  const auto points = app::parseDecimal(text.toStdString());
  return points && std::isfinite(*points) ? points : std::nullopt;
}

}  // namespace

// Held by unique_ptr in rows_, so the controller keeps its address while rows_ grows; the field
// and the signal connection are tied to that address.
struct PercentageCompositionField::Row {
  CompositionEntry entry;
  TextController controller;
  QWidget* widget = nullptr;
  PercentageTextField* field = nullptr;

  // The focus sits in the line edit inside the field, so the field's descendants count too.
  bool beingEdited() const {
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == field || field->isAncestorOf(focused));
  }
};

PercentageCompositionField::PercentageCompositionField(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), rowsArea_(new QWidget(this)) {
  setMaximumWidth(maxWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::sm);
  auto* rowsLayout = new QVBoxLayout(rowsArea_);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(Spacing::sm);
  column->addWidget(rowsArea_);

  auto* totalRow = new QHBoxLayout;
  totalRow->setSpacing(Spacing::xs);
  totalIcon_ = new RoleIcon(this);
  total_ = new QLabel(this);
  total_->setObjectName(QStringLiteral("composition-total"));
  total_->setTextFormat(Qt::PlainText);
  totalRow->addWidget(totalIcon_);
  totalRow->addWidget(total_);
  totalRow->addStretch();
  column->addLayout(totalRow);
  warning_ = new QLabel(QString::fromUtf8(incompleteWarning), this);
  warning_->setObjectName(QStringLiteral("composition-warning"));
  warning_->setProperty("textRole", "error");
  warning_->setTextFormat(Qt::PlainText);
  column->addWidget(warning_);
  const QString totalTip = plainToolTip(options_.totalTooltip.value_or(QString::fromUtf8(defaultTotalTooltip)));
  totalIcon_->setToolTip(totalTip);
  total_->setToolTip(totalTip);
  // Comes last because it ends in refreshTotal(), which writes to totalIcon_, total_ and warning_.
  buildRows();
}

// rows_ would otherwise be destroyed before QWidget deletes the child widgets, leaving fields
// whose callbacks reach for rows that are gone.
PercentageCompositionField::~PercentageCompositionField() {
  removeRows();
}

void PercentageCompositionField::removeRows() {
  // A field that loses the focus as it goes must not reach rows that are going too.
  removingRows_ = true;
  // Widgets go before rows because each field is bound to the controller inside its row. Deleting
  // a widget also takes it out of the layout of rowsArea_.
  for (const auto& row : rows_) delete row->widget;
  rows_.clear();
  removingRows_ = false;
}

double PercentageCompositionField::valueOf(const std::string& key) const {
  const double* value = options_.values.find(key);
  return value ? *value : 0.0;
}

void PercentageCompositionField::buildRows() {
  auto* layout = static_cast<QVBoxLayout*>(rowsArea_->layout());
  for (size_t index = 0; index < options_.entries.size(); ++index) {
    const CompositionEntry& entry = options_.entries[index];
    auto row = std::make_unique<Row>();
    row->entry = entry;
    // Set before the field and the connection to refreshTotal() exist, so filling the rows does
    // not compute a total from half of them; the call at the end does it once.
    row->controller.setText(pointsText(valueOf(entry.key)));
    row->widget = new QWidget(rowsArea_);
    auto* line = new QHBoxLayout(row->widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Spacing::md);
    auto* label = new ElidedLabel(entry.label, row->widget);
    line->addWidget(label, 1);
    row->field = new PercentageTextField(&row->controller,
                                         {.onChanged = [this, index](const QString&) { edited(index); },
                                          .onFocusChange =
                                              [this, index](bool focused) {
                                                if (!focused) focusLeft(index);
                                              }},
                                         row->widget);
    row->field->setObjectName(QStringLiteral("composition-") + QString::fromStdString(entry.key));
    row->field->setFixedWidth(92);
    QLineEdit* edit = row->field->lineEdit();
    edit->setObjectName(QStringLiteral("composition-") + QString::fromStdString(entry.key) + QStringLiteral("-field"));
    edit->setFixedHeight(36);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setAccessibleName(entry.label);
    const auto tooltip = options_.tooltips.find(entry.key);
    edit->setToolTip(plainToolTip(tooltip != options_.tooltips.end()
                                      ? tooltip->second
                                      : QStringLiteral("Percent allocation for ") + entry.label + QLatin1Char('.')));
    label->setBuddy(edit);
    line->addWidget(row->field, 0, Qt::AlignVCenter);
    connect(&row->controller, &TextController::textChanged, this, [this] { refreshTotal(); });
    layout->addWidget(row->widget);
    rows_.push_back(std::move(row));
  }
  refreshTotal();
}

void PercentageCompositionField::setEntries(std::vector<CompositionEntry> entries, Values values) {
  // Compares length, keys and order. Order counts because it decides which weights take up an
  // edit: {stock, bond} turned into {bond, stock} builds new rows.
  const bool sameKeys = std::equal(entries.begin(), entries.end(), options_.entries.begin(), options_.entries.end(),
                                   [](const auto& a, const auto& b) { return a.key == b.key; });
  if (!sameKeys) {
    options_.entries = std::move(entries);
    options_.values = std::move(values);
    removeRows();
    buildRows();
    return;
  }
  options_.entries = std::move(entries);
  setValues(std::move(values));
}

void PercentageCompositionField::setValues(Values values) {
  options_.values = std::move(values);
  for (const auto& row : rows_) {
    // Skipped so that the host's echo of 25 does not turn "25." into "25" while the user is still
    // typing decimals.
    if (row->beingEdited()) continue;
    const QString text = pointsText(valueOf(row->entry.key));
    if (row->controller.text() != text) row->controller.setText(text);
  }
}

void PercentageCompositionField::edited(size_t index) {
  if (removingRows_) return;
  std::vector<double> current;
  current.reserve(rows_.size());
  // The controllers already hold the typed text, because PercentageTextField writes its controller
  // before it calls onChanged. Text that cannot be read counts as 0, as it does in the total.
  for (const auto& row : rows_) current.push_back(readPoints(row->controller.text()).value_or(0.0));
  const double typed = current[index];
  std::vector<double> result;
  try {
    // With 60, 30, 10 and 70 typed in the first field, current is {70, 30, 10} and the result {70,
    // 20, 10}. An exception leaves before a text is written or the host is told.
    result = app::rebalanceOrderedComposition(index, current, typed, whole);
  } catch (...) {
    // Only a rounding residue can fail here; the weights stay as they are.
    app::reportUnexpectedError("Rebalance weights", std::current_exception());
    return;
  }
  Values rebalanced;
  for (size_t i = 0; i < rows_.size(); ++i) {
    rebalanced.insertOrAssign(rows_[i]->entry.key, result[i]);
    // The field being typed in keeps the user's text while it stands as typed.
    const bool standsAsTyped = i == index && typed >= 0 && typed <= whole && result[i] == typed;
    // Typing 150 gives a result of 100, so the field is rewritten; a cleared field reads as 0 and
    // stays empty when its result is 0. Writing a controller does not lead back to edited(), since
    // the line edit's setText does not emit textEdited.
    if (!standsAsTyped) rows_[i]->controller.setText(pointsText(result[i]));
  }
  // Called once the texts are in place, because the host may answer with setValues from inside it.
  if (options_.onChanged) options_.onChanged(rebalanced);
}

void PercentageCompositionField::focusLeft(size_t index) {
  if (removingRows_) return;
  Row& row = *rows_[index];
  // A readable text wins over the stored value: "25." becomes "25". A cleared field falls back to
  // what the host last gave, which is 0 if the host handed the report back.
  const double points = std::clamp(readPoints(row.controller.text()).value_or(valueOf(row.entry.key)), 0.0, whole);
  row.controller.setText(pointsText(points));
}

void PercentageCompositionField::refreshTotal() {
  double sum = 0;
  for (const auto& row : rows_) sum += readPoints(row->controller.text()).value_or(0.0);
  // The limit itself is not complete: with a tolerance of 0.5, a total of 99.6 passes and 99.5
  // does not.
  const bool complete = std::abs(sum - whole) < options_.tolerance;
  const char* role = complete ? "muted" : "error";
  total_->setText(QStringLiteral("Total ") + pointsText(sum) + QLatin1Char('%'));
  for (QLabel* label : {static_cast<QLabel*>(totalIcon_), total_}) {
    if (label->property("textRole").toString() == QLatin1String(role)) continue;
    label->setProperty("textRole", role);
    // A style sheet rule that selects on a property is not applied again when the property
    // changes; polishing anew does that. Unchanged roles are skipped above to spare the work on
    // each text change.
    label->style()->unpolish(label);
    label->style()->polish(label);
  }
  totalIconName_ = complete ? IconName::checkCircleOutline : IconName::error;
  static_cast<RoleIcon*>(totalIcon_)->setIconName(totalIconName_);
  warning_->setVisible(!complete);
}

PercentageTextField* PercentageCompositionField::field(const std::string& key) const {
  for (const auto& row : rows_) {
    if (row->entry.key == key) return row->field;
  }
  return nullptr;
}

}  // namespace kestrova::ui
