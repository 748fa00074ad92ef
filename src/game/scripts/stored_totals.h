#pragma once
// The one reading of the cached global row into the totals the rules take.

#include "game/rules/stored_totals.h"
#include "game/scripts/data/database.h"

namespace quobs {

/// The totals of the cached global row, an absent value read as its starting one.
StoredTotals storedTotalsFrom(const GlobalRow& global);

}  // namespace quobs
