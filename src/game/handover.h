#pragma once
// Requests handed to the desktop's programs (the mail composer, the browser, the share
// composers), and the game's own alert, in the current language, when no program could take one:
// a request never fails in silence. What a request is worth (a share's reward) is paid only once
// a program took it.

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class NativeUi;
struct MailRequest;
}  // namespace engine

namespace quobs {

class Lenguage;

/// Hands requests to native and alerts in lenguage's texts (section `opener`). Holds references
/// only; both must outlive every request (they live for the whole run).
class Handover {
 public:
  Handover(engine::NativeUi& native, const Lenguage& lenguage) : native_(native), lenguage_(lenguage) {}

  /// The mail composer with mail. onStarted runs once a program took it; when none could, the
  /// player is told that no mail program could be opened.
  void mail(const engine::MailRequest& mail, std::function<void()> onStarted = {}) const;
  /// Opens url in the browser, with onStarted and the alert as for mail.
  void openUrl(const std::string& url, std::function<void()> onStarted = {}) const;
  /// The social composer of service ("facebook", "twitter", "sinaWeibo") with message and the
  /// image (may be ""); where the platform has none, the alert "Cannot send <service> message.".
  void social(const std::string& service, const std::string& message, const std::string& imagePath,
              std::function<void()> onStarted = {}) const;
  /// The text-message composer with body; where there is none, an alert saying so.
  void message(const std::string& body) const;

 private:
  // The handler of a request's outcome: onStarted when a program took it, else the alert of kind.
  std::function<void(bool)> outcome(std::string_view kind, std::function<void()> onStarted) const;
  void alert(std::string_view kind) const;

  engine::NativeUi& native_;
  const Lenguage& lenguage_;
};

}  // namespace quobs
