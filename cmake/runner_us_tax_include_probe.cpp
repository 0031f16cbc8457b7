// Compiled by the runner's layer tests: the United States calculator, which the runner's
// sub-folders must not see.
#include "engine/tax/us/us_tax_rule_pack_calculator.h"
