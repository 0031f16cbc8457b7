/*
 * Wraps a money, percentage or age input around one optional number and keeps the solver session
 * informed whether its text can be read. Typed text passes through handleChanged, which parses it,
 * updates the validity mark and hands the host a value divided by displayScale. The host sends
 * values back through setValue, which leaves the text alone while the user is in the input.
 * hasTextError_ mirrors the mark in the session, so each path that drops bad text, including
 * hiding and destruction, has to clear both.
 */
#include "ui/pages/solver/solver_number_field.h"

#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "app/shaping/formatting.h"
#include "app/state/solver/solver_provider.h"
#include "engine/base/numbers.h"
#include "ui/controls/bounded_integer_dropdown_field.h"
#include "ui/controls/money_text_field.h"
#include "ui/controls/percentage_text_field.h"
#include "ui/controls/text_controller.h"
#include "ui/pages/solver/solver_widgets.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

// Accepts grouping commas and outer spaces, so "1,250 " reads as 1250. Empty text, infinities and
// NaN give nullopt, which keeps non-finite numbers from reaching the host.
std::optional<double> numberIn(const QString& text) {
  QString plain = text;
  plain.remove(QLatin1Char(','));
  plain = plain.trimmed();
  bool ok = false;
  const double number = plain.toDouble(&ok);
  if (plain.isEmpty() || !ok || !std::isfinite(number)) return std::nullopt;
  return number;
}

}  // namespace

// Builds either edit_ with its controller or age_, never both; the other methods tell the kinds
// apart by which one is set.
SolverNumberField::SolverNumberField(app::reactive::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), solver_(container.notifier(app::solverProvider)) {
  setObjectName(options_.key + QStringLiteral("-field"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::xs);
  const auto changed = [this](const QString& text) { handleChanged(text); };
  switch (options_.kind) {
    case Kind::money:
      controller_ = new TextController(QString(), this);
      edit_ = new MoneyTextField(controller_, {.label = options_.label, .onChanged = changed}, this);
      break;
    case Kind::percentage:
      controller_ = new TextController(QString(), this);
      edit_ = new PercentageTextField(controller_,
                                      {.label = options_.label, .allowNegative = true, .onChanged = changed}, this);
      break;
    case Kind::age:
      // Ages skip handleChanged: a dropdown has no free text to reject, and the age is passed on
      // without displayScale. An empty choice is not reported.
      age_ = ageDropdownField({.key = options_.key,
                               .minValue = options_.minAge,
                               .maxValue = options_.maxAge,
                               .labelText = options_.label,
                               .onChanged =
                                   [this](std::optional<int64_t> age) {
                                     if (age && options_.onChanged) options_.onChanged(static_cast<double>(*age));
                                   }},
                              this);
      column->addWidget(age_);
      break;
  }
  if (edit_) {
    edit_->lineEdit()->setObjectName(options_.key);
    if (options_.allowEmpty) edit_->lineEdit()->setPlaceholderText(QStringLiteral("Estimated automatically"));
    column->addWidget(edit_);
  }
  error_ = roleLabel(QString(), "error", this);
  error_->setObjectName(options_.key + QStringLiteral("-error"));
  error_->setVisible(false);
  column->addWidget(error_);
  refreshWidth();
  refreshLabel();
}

void SolverNumberField::refreshWidth() {
  // As wide as asked, and wider when the label and its longest word need it, measured in the
  // label's own font: the label stays above the input at full size, so the width does not change
  // as the word comes and goes.
  const QString measured = options_.label + QStringLiteral(" · ") +
                           (options_.allowEmpty ? QStringLiteral("estimated") : QStringLiteral("assumed"));
  QFontMetrics metrics = fontMetrics();
  for (const QLabel* label : findChildren<QLabel*>()) {
    if (label->property("textRole") == QStringLiteral("label")) metrics = label->fontMetrics();
  }
  setFixedWidth(std::max(options_.width, metrics.horizontalAdvance(measured) + Spacing::md));
}

void SolverNumberField::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The style sheet sets the label's size when it polishes it.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) refreshWidth();
}

void SolverNumberField::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refreshWidth();
}

// The delayed call may run after the field is gone, so it captures the key and the solver handle
// by value and not `this`. The lock fails harmlessly if the notifier has been destroyed meanwhile.
SolverNumberField::~SolverNumberField() {
  if (!hasTextError_) return;
  // Gone with invalid text: the mark goes too, once the session can take it.
  QTimer::singleShot(0, [solver = solver_, key = options_.key.toStdString()] {
    if (const auto notifier = solver.lock()) notifier->clearNumberFieldValidityIfMounted(key);
  });
}

QWidget* SolverNumberField::input() const {
  return edit_ ? static_cast<QWidget*>(edit_->lineEdit()) : static_cast<QWidget*>(age_->dropdown());
}

// Turns a stored value into input text: 0.065 with a displayScale of 100 gives the text for 6.5.
// Ages are rounded to whole years, and no value gives empty text.
QString SolverNumberField::rawText(std::optional<double> value) const {
  if (!value) return QString();
  const double shown = *value * options_.displayScale;
  switch (options_.kind) {
    case Kind::percentage: return qs(app::formatPercentagePoints(shown));
    case Kind::age: return QString::number(engine::roundToInt64(shown));
    case Kind::money: break;
  }
  return qs(engine::doubleText(shown));
}

void SolverNumberField::setValue(std::optional<double> value) {
  // Stored even when the text is left alone below, so that hideEvent can restore the latest value.
  value_ = value;
  if (age_) {
    age_->setValue(value ? std::optional(engine::roundToInt64(*value)) : std::nullopt);
    return;
  }
  // Rewriting the text now would disturb what the user is typing, and would replace invalid text
  // before it can be corrected.
  if (input()->hasFocus()) return;
  const QString raw = rawText(value);
  const std::optional<double> shown = numberIn(controller_->text());
  const std::optional<double> wanted = numberIn(raw);
  // Compares numbers rather than text, so "1,250" is not rewritten as "1250". The tolerance
  // absorbs the rounding error of scaling.
  const bool same = shown && wanted ? std::abs(*shown - *wanted) < 1e-9 : shown.has_value() == wanted.has_value();
  if (!same) controller_->setText(raw);
  // Rebuilt without focus: the stored value shows again and the mark goes after this turn.
  if (hasTextError_) dropTextError();
}

void SolverNumberField::dropTextError() {
  hasTextError_ = false;
  refreshError();
  // Waits for the next event loop turn, since setValue is called in the middle of a host's render
  // and the notifier should not change state there.
  QTimer::singleShot(0, this, [this] {
    if (const auto notifier = solver_.lock()) notifier->setNumberFieldValidity(options_.key.toStdString(), true);
  });
}

void SolverNumberField::hideEvent(QHideEvent* event) {
  // A spontaneous hide comes from the window system, such as minimizing, and keeps the unfinished
  // text for when the window returns.
  QWidget::hideEvent(event);
  // A field taken off the page (its section gone, the page left) leaves no mark behind.
  if (event->spontaneous() || !hasTextError_) return;
  controller_->setText(rawText(value_));
  dropTextError();
}

void SolverNumberField::setLabel(const QString& label) {
  if (label == options_.label) return;
  options_.label = label;
  refreshLabel();
  refreshWidth();
}

// No width refresh is needed, because refreshWidth already leaves room for the longest expected
// word.
void SolverNumberField::setSource(const std::optional<QString>& source) {
  if (source == source_) return;
  source_ = source;
  refreshLabel();
}

void SolverNumberField::setErrorText(const std::optional<QString>& error) {
  if (error == hostError_) return;
  hostError_ = error;
  refreshError();
}

void SolverNumberField::setAgeBounds(int64_t minAge, int64_t maxAge) {
  if (age_) age_->setBounds(minAge, maxAge);
}

// isVisibleTo(this) ignores whether the field itself is on screen, so the message is reported even
// while a parent is hidden.
QString SolverNumberField::errorShown() const {
  return error_->isVisibleTo(this) ? error_->text() : QString();
}

void SolverNumberField::refreshLabel() {
  const QString full = source_ ? options_.label + QStringLiteral(" · ") + *source_ : options_.label;
  setToolTip(full);
  if (edit_) {
    edit_->setLabel(full);
    edit_->lineEdit()->setAccessibleName(full);
  } else {
    if (auto* label = age_->findChild<QLabel*>()) label->setText(full);
    age_->dropdown()->setAccessibleName(full);
  }
}

// Unreadable text takes precedence over the host's message, which was formed for the last accepted
// value. That message returns once the text is valid.
void SolverNumberField::refreshError() {
  std::optional<QString> shown = hostError_;
  if (hasTextError_) {
    shown = options_.kind == Kind::percentage ? QStringLiteral("Enter a valid percentage.")
                                              : QStringLiteral("Enter a valid number.");
  }
  setLabelText(error_, shown.value_or(QString()));
  error_->setVisible(shown.has_value());
}

// Validity is settled before the host hears of the value, so a setValue made from its handler sees
// the right hasTextError_. Typing 6.5 in a percentage with a displayScale of 100 reports 0.065.
void SolverNumberField::handleChanged(const QString& text) {
  QString plain = text;
  plain.remove(QLatin1Char(','));
  plain = plain.trimmed();
  if (const std::optional<double> number = numberIn(plain)) {
    setTextValidity(true);
    if (options_.onChanged) options_.onChanged(*number / options_.displayScale);
    return;
  }
  // Empty is a real answer only where allowed, and reaches the host as nullopt. Other unreadable
  // text is never reported, so the host keeps the last good value.
  if (plain.isEmpty() && options_.allowEmpty) {
    setTextValidity(true);
    if (options_.onChanged) options_.onChanged(std::nullopt);
    return;
  }
  setTextValidity(false);
}

void SolverNumberField::setTextValidity(bool valid) {
  // The two flags have opposite senses, so differing means nothing has changed. The session is
  // told only when validity flips, not on every keystroke.
  if (valid != hasTextError_) return;
  hasTextError_ = !valid;
  refreshError();
  if (const auto notifier = solver_.lock()) notifier->setNumberFieldValidity(options_.key.toStdString(), valid);
}

}  // namespace kestrova::ui
