#pragma once
// The game's alert when the storage refuses the save (a browser in private mode, IndexedDB
// missing, a full quota): the player is told, in the current language, that the game plays on but
// what it wins may not be kept. Each kind of refusal is told once a run.

#include <functional>
#include <set>
#include <utility>

#include "engine/files/documents_store.h"

namespace engine {
class NativeUi;
}  // namespace engine

namespace quobs {

class Lenguage;

class StorageAlert {
 public:
  /// takeProblem is asked every update (engine::takeStorageProblem in the game); texts gives the
  /// language to write in, null while none is loaded yet (the alert waits for it). native, and
  /// what texts returns, outlive this object.
  StorageAlert(engine::NativeUi& native, std::function<const Lenguage*()> texts,
               std::function<engine::StorageProblem()> takeProblem = engine::takeStorageProblem)
      : native_(native), texts_(std::move(texts)), takeProblem_(std::move(takeProblem)) {}

  /// Takes the latest refusal and shows its alert, as soon as a language is loaded and no other
  /// alert is pending.
  void update();

 private:
  engine::NativeUi& native_;
  std::function<const Lenguage*()> texts_;
  std::function<engine::StorageProblem()> takeProblem_;
  engine::StorageProblem waiting_ = engine::StorageProblem::None;
  std::set<engine::StorageProblem> told_;
};

}  // namespace quobs
