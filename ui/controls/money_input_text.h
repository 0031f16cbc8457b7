#pragma once

#include <QString>

// The texts a money field shows for the plain amount its form holds, and where its caret goes
// when a typed edit is reformatted.
namespace kestrova::ui {

// Without focus: grouped, two decimals only for an amount that is not whole ("1,234.50",
// "1,234"); grouped as typed when too large to write to the cent; empty for nothing typed.
QString moneyRestingText(const QString& plain);
// With focus: grouped as typed, decimals that are only zeros dropped ("1,234" for 1234.00),
// a bare trailing point kept.
QString moneyEditingText(const QString& plain);
// How many digits, points and minus signs stand before the caret.
int moneySemanticOffset(const QString& text, int caret);
// The caret position just after the n-th digit, point or minus of the text (0 for n <= 0, the
// end when the text has fewer).
int moneySelectionOffset(const QString& text, int semanticOffset);

}  // namespace kestrova::ui
