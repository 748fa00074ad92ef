#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class App;

/// The headless command protocol: one command per line in, exactly one JSON line out. Unknown or
/// malformed commands answer {"error": "..."} and change nothing.
class Automation {
 public:
  /// Handler of one command: gets the words after the command name, returns the answer.
  using Command = std::function<nlohmann::json(const std::vector<std::string>& args)>;
  /// The `set FIELD VALUE` hook: returns "" when set, otherwise the error to answer.
  using SetHook = std::function<std::string(const std::string& field, const std::string& value)>;
  /// A log to print (`events`, `sounds`, `requests`, `alert`): returns the whole answer.
  using Report = std::function<nlohmann::json()>;

  explicit Automation(App& app);

  /// Answers one command line.
  nlohmann::json handle(const std::string& line);
  /// Adds or replaces a command (the built-in ones too).
  void addCommand(const std::string& name, Command command);
  /// Installs the `set` hook; without one `set` answers an error.
  void setSetHook(SetHook hook) { setHook_ = std::move(hook); }
  /// The `tree` answer for the current stage.
  nlohmann::json tree() const;

 private:
  App& app_;
  std::map<std::string, Command> commands_;
  SetHook setHook_;
};

}  // namespace engine
