// Compiled by the layer tests of app/ and ui/: what they may include of the engine, the runner's
// calculations through the api and the net worth points a simulation's results carry.
#include "engine/api/loan_payment.h"
#include "engine/runner/state/yearly_net_worth_point.h"
