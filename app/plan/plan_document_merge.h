#pragma once

#include "engine/base/json.h"

// The three-way merge of plan documents: key by key for objects and item by item for lists whose
// items carry unique text ids; any other list is one value. A value changed on one side takes that
// side's value, a value changed the same way on both sides is kept, and anything changed
// differently on both sides (a deletion against a change included) is a conflict.
namespace kestrova::app {

// The document both sides' changes against `base` went into. Keys come in theirs' order, then
// the keys only mine has, then those only base has; listed items keep theirs' order, and an item
// new in mine follows the item that precedes it in mine (first when none does). Throws
// PlanEditConflict when the sides collide, or when mine reorders the items it kept from base of a
// list that theirs also changed.
engine::Json mergePlanDocuments(const engine::Json& base, const engine::Json& mine, const engine::Json& theirs);

// Deep equality of two documents: numbers compare by value (5 equals 5.0), object key order does
// not count, list order does.
bool samePlanDocument(const engine::Json& a, const engine::Json& b);

}  // namespace kestrova::app
