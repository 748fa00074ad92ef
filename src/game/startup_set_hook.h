#pragma once
// The automation `set FIELD VALUE` command: scene-context fields, and the player's stored values
// (for tests and development, e.g. `set tiempo 60` before `goto game`).

#include <string>

namespace quobs {

class Database;
struct SceneContext;

/// Sets a scene-context field, else a column of the global row (stored and cached, `nick` as
/// text); `block ID` unlocks achievement ID. Returns "" when set, otherwise the error to answer.
std::string setFieldForAutomation(SceneContext& context, Database* database, const std::string& field,
                                  const std::string& value);

}  // namespace quobs
