#pragma once

#include <functional>
#include <string>

namespace kestrova::engine {

// Moves cash in or out of one cash entity at the tax event: entity id, amount, label. Returns
// the amount actually moved, which is less than asked when the entity holds less or is not a
// cash or bond holding; a payment short by more than 0.01 has failed.
using TaxCashMove = std::function<double(const std::string& entityId, double amount, const std::string& label)>;

}  // namespace kestrova::engine
