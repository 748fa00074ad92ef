#pragma once
// Wires the ranking client to the game database: the cached global row and its validar_record setter.

#include "game/net/ranking_client.h"
#include "game/scripts/data/database.h"

namespace quobs {

/// The client's view of `db`: the cached global row (the same object every holder sees) and
/// `setValidarRecord`. `db` must outlive the client.
inline RankingRecords rankingRecordsOf(Database& db) {
  return {&db.getGlobal(), [&db](std::int64_t value) { return db.setValidarRecord(value); }};
}

}  // namespace quobs
