#include "game/storage_alert.h"

#include <string>

#include "engine/native/native_ui.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

void StorageAlert::update() {
  const engine::StorageProblem latest = takeProblem_();
  if (latest != engine::StorageProblem::None && !told_.count(latest)) waiting_ = latest;
  if (waiting_ == engine::StorageProblem::None || native_.pendingAlert()) return;
  const Lenguage* language = texts_();
  if (!language) return;
  const Lenguage& texts = *language;
  const std::string key = waiting_ == engine::StorageProblem::Unavailable ? "unavailable" : "write_failed";
  if (!native_.showAlert({texts.text("storage", key + "_title"), texts.text("storage", key),
                          {texts.text("storage", "ok")}})) {
    return;
  }
  told_.insert(waiting_);
  waiting_ = engine::StorageProblem::None;
}

}  // namespace quobs
