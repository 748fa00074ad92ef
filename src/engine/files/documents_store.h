#pragma once
// Where the documents directory outlives the process. On the desktop it is the disk, and a write
// that returned (fsync'd) is kept. In a browser the directory lives in memory and is copied to
// IndexedDB after each change; until that copy is done the change is not kept, and the storage
// may refuse it.

namespace engine {

/// What the storage refused.
enum class StorageProblem {
  None,
  /// Nothing could be read or kept at all (private browsing, IndexedDB missing or refused): the
  /// run plays on from a fresh directory in memory, and nothing is written over an earlier save.
  Unavailable,
  /// A change could not be written (the quota, a refused write); the earlier stored state stands.
  WriteFailed,
};

/// The documents directory changed (a committed transaction, a replaced file): where it is kept
/// beyond the process, a copy is started once the current call returns to the event loop. Changes
/// made while a copy runs are copied after it, so none is lost.
void documentsChanged();

/// True while a change is being copied and has not been stored yet (for at most a few seconds:
/// a storage that never answers does not hold the game up for ever).
bool documentsStorePending();

/// The storage's latest refusal since the last call, then None until the next.
StorageProblem takeStorageProblem();

}  // namespace engine
