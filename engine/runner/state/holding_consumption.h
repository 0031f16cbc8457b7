#pragma once

namespace kestrova::engine {

// The parts of one sale taken from short-term lots and from long-term value.
struct HoldingConsumption {
  double shortTermAmount = 0.0;
  double longTermAmount = 0.0;
};

}  // namespace kestrova::engine
