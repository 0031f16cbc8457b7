#include "ui/editors/form_number_text.h"

#include "app/shaping/decimal_text.h"
#include "engine/base/numbers.h"

namespace kestrova::ui {

QString rateText(const std::optional<double>& rate, int decimals) {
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

}  // namespace kestrova::ui
