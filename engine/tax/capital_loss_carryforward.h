#pragma once

namespace kestrova::engine {

// Federal capital losses carried from one tax year into the next. The two terms travel apart
// because a carried loss first offsets gains of its own term.
struct CapitalLossCarryforward {
  double longTerm = 0;
  double shortTerm = 0;
};

}  // namespace kestrova::engine
