#pragma once

#include <QString>
#include <initializer_list>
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

// Why a typed amount cannot be kept: none when the text is empty or an amount a plan can hold.
std::optional<QString> moneyTextProblem(const QString& text);
// Why a typed percentage cannot be kept: none when the text is empty or its rate lies in the
// range `inRange` accepts; else `problem`, which names that range.
std::optional<QString> rateTextProblem(const QString& text, bool (*inRange)(double), const char* problem);
// The first of the fields' problems, or none.
std::optional<QString> firstProblem(std::initializer_list<std::optional<QString>> problems);

}  // namespace kestrova::ui
