// The browser's documents directory: web/documents_store.js mounts it before main, loads it from
// IndexedDB and copies it back; these calls reach that script.

#include "engine/files/documents_store.h"

extern "C" {
void quobs_documents_changed();
int quobs_documents_pending();
int quobs_documents_take_problem();
}

namespace engine {

void documentsChanged() { quobs_documents_changed(); }

bool documentsStorePending() { return quobs_documents_pending() != 0; }

StorageProblem takeStorageProblem() {
  switch (quobs_documents_take_problem()) {
    case 1:
      return StorageProblem::Unavailable;
    case 2:
      return StorageProblem::WriteFailed;
    default:
      return StorageProblem::None;
  }
}

}  // namespace engine
