/*
 * Converts between the text of a form field and the number stored in the plan. Rates are stored as
 * fractions and shown as percentages, so reading goes through numberOf and then divides by 100,
 * and the problem checks build on the same readers.
 */
#include "ui/editors/form_number_text.h"

#include "app/shaping/decimal_text.h"
#include "engine/base/numbers.h"
#include "engine/state/value_ranges.h"
#include "ui/text/texts.h"

namespace kestrova::ui {

QString rateText(const std::optional<double>& rate, int decimals) {
  // With one decimal, 0.0349 becomes 3.49 and shows as "3.5"; reading that back gives 0.035.
  return rate ? QString::fromStdString(engine::fixedText(*rate * 100, decimals)) : QString();
}

std::optional<double> rateOf(const QString& text) {
  const std::optional<double> percent = numberOf(text);
  if (!percent) return std::nullopt;
  return *percent / 100;
}

QString wholeText(double amount) {
  return QString::fromStdString(engine::fixedText(amount, 0));
}

std::optional<double> numberOf(const QString& text) {
  return app::parseDecimal(text.trimmed().toStdString());
}

double numberOr(const QString& text, double fallback) {
  return numberOf(text).value_or(fallback);
}

std::optional<QString> moneyTextProblem(const QString& text) {
  if (text.trimmed().isEmpty()) return std::nullopt;
  const std::optional<double> amount = numberOf(text);
  // Text that is no number gets the same message as an amount out of range.
  if (amount && engine::isMoneyAmount(*amount)) return std::nullopt;
  return QString::fromUtf8(Texts::moneyAmountProblem);
}

std::optional<QString> firstProblem(std::initializer_list<std::optional<QString>> problems) {
  for (const std::optional<QString>& problem : problems) {
    if (problem) return problem;
  }
  return std::nullopt;
}

std::optional<QString> rateTextProblem(const QString& text, bool (*inRange)(double), const char* problem) {
  if (text.trimmed().isEmpty()) return std::nullopt;
  const std::optional<double> rate = rateOf(text);
  // `inRange` receives the fraction, not the percentage: "150" is tested as 1.5.
  if (rate && inRange(*rate)) return std::nullopt;
  return QString::fromUtf8(problem);
}

}  // namespace kestrova::ui
