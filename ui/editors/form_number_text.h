#pragma once

#include <QString>
#include <optional>

// How the item forms show stored numbers in their fields and read typed ones back.
namespace kestrova::ui {

// A rate as the fields show it: times 100 with `decimals` decimals, or empty for none.
QString rateText(const std::optional<double>& rate, int decimals);
// The rate of a typed percentage (divided by 100), or none when the text is no number.
std::optional<double> rateOf(const QString& text);
// Money as the fields reopen it: whole dollars, ties away from zero.
QString wholeText(double amount);
// The number a text writes, or none.
std::optional<double> numberOf(const QString& text);
// The number a text writes, or `fallback` when it writes none.
double numberOr(const QString& text, double fallback);

}  // namespace kestrova::ui
