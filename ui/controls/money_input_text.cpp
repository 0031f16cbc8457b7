/*
 * Both display texts start from the same cleaned amount and then part: the resting one goes
 * through a double to get its cents, the editing one only groups what was typed. A caret crosses a
 * reformat as a count of characters that grouping does not add, taken from the old text and looked
 * up in the new one.
 */
#include "ui/controls/money_input_text.h"

#include <QRegularExpression>
#include <charconv>
#include <string>

#include "app/shaping/decimal_text.h"
#include "app/shaping/formatting.h"

namespace kestrova::ui {
namespace {

bool isSemantic(QChar c) {
  return c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-');
}

QString cleaned(const QString& plain) {
  return QString::fromStdString(app::parseMoneyInput(plain.toStdString(), false));
}

}  // namespace

QString moneyRestingText(const QString& plain) {
  const QString c = cleaned(plain);
  // A sign or point without a digit is no amount yet, so it rests as empty.
  if (c.isEmpty() || c == QLatin1String("-") || c == QLatin1String(".") || c == QLatin1String("-.")) return {};
  const std::string text = c.toStdString();
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return c;
  // Too large to write to the cent: the digits as typed, grouped, for the form to refuse.
  if (!app::holdsHundredths(value)) return QString::fromStdString(app::formatMoneyInput(text));
  return QString::fromStdString(app::formatCurrency(value, ""));
}

QString moneyEditingText(const QString& plain) {
  QString c = cleaned(plain);
  // At least one zero is required and nothing may follow: ".00" goes, while ".", ".50" and ".05"
  // stay.
  static const QRegularExpression zeroDecimals(QStringLiteral("\\.0+$"));
  c.remove(zeroDecimals);
  return QString::fromStdString(app::formatMoneyInput(c.toStdString()));
}

int moneySemanticOffset(const QString& text, int caret) {
  int count = 0;
  for (int i = 0; i < caret && i < text.size(); ++i) {
    if (isSemantic(text[i])) ++count;
  }
  return count;
}

int moneySelectionOffset(const QString& text, int semanticOffset) {
  if (semanticOffset <= 0) return 0;
  int seen = 0;
  for (int i = 0; i < text.size(); ++i) {
    // For offset 5 in "12,345" the comma is passed over, the fifth digit is at index 5, and the
    // result is 6.
    if (isSemantic(text[i]) && ++seen == semanticOffset) return i + 1;
  }
  return static_cast<int>(text.size());
}

}  // namespace kestrova::ui
