#pragma once

namespace kestrova::engine {

// Whether an evaluation builds the tax entities or only adds up the figures, as a settlement's
// trials do; whether the entities carry their details as notes, which only a result that shows
// the entities themselves keeps; or whether it keeps each expense as the figure a summary reads.
enum class UsTaxEntityOutput { figuresOnly, withExpenseFigures, withBareEntities, withEntities };

}  // namespace kestrova::engine
