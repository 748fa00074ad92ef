// The desktop keeps the documents directory on disk: a write is kept once it returned.

#include "engine/files/documents_store.h"

namespace engine {

void documentsChanged() {}
bool documentsStorePending() { return false; }
StorageProblem takeStorageProblem() { return StorageProblem::None; }

}  // namespace engine
