// Compiled by the screens' layer tests: a header of the dialogs, seen from the controls below
// them, which may not include it, and from the results views above them, which may.
#include "ui/dialogs/dialog_answer.h"
