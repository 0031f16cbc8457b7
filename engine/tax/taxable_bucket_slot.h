#pragma once

#include <cstdint>

namespace kestrova::engine {

// Where the flows of one bucket were last summed: the place of the bucket among a tax year's
// bucket sums, under the stamp those sums had then. A slot stands for one bucket: every flow
// booked through it has the kinds and the texts its bucket keeps, but for kinds and flags the
// processor checks (a flow of other kinds is looked for). Sums that were reset since carry
// another stamp, so a slot kept from another year costs a search but never misplaces a flow.
struct TaxableBucketSlot {
  // 0 for a slot not placed yet; sums never carry it.
  uint64_t sumsStamp = 0;
  uint32_t place = 0;
};

}  // namespace kestrova::engine
