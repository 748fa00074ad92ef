#include "game/handover.h"

#include <string>
#include <utility>

#include "engine/native/native_ui.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

void Handover::alert(std::string_view kind) const {
  const std::string key(kind);
  native_.showAlert({lenguage_.text("opener", key + "_title"), lenguage_.text("opener", key),
                     {lenguage_.text("opener", "ok")}});
}

std::function<void(bool)> Handover::outcome(std::string_view kind, std::function<void()> onStarted) const {
  // Told later, maybe after the asking screen is gone: only run-wide objects are held.
  return [handover = *this, kind = std::string(kind), onStarted = std::move(onStarted)](bool started) {
    if (!started) {
      handover.alert(kind);
    } else if (onStarted) {
      onStarted();
    }
  };
}

void Handover::mail(const engine::MailRequest& mail, std::function<void()> onStarted) const {
  native_.showMailComposer(mail, outcome("mail", std::move(onStarted)));
}

void Handover::openUrl(const std::string& url, std::function<void()> onStarted) const {
  native_.openUrl(url, outcome("browser", std::move(onStarted)));
}

void Handover::social(const std::string& service, const std::string& message, const std::string& imagePath,
                      std::function<void()> onStarted) const {
  if (native_.showSocialComposer(service, message, imagePath)) {
    if (onStarted) onStarted();
    return;
  }
  native_.showAlert({"Cannot send " + service + " message.",
                     "Please setup your " + service +
                         " account or check your network connection (on android this means that the "
                         "package/app (i.e. Twitter) is not installed on the device)",
                     {"OK"}});
}

void Handover::message(const std::string& body) const {
  if (!native_.showMessageComposer(body)) alert("message");
}

}  // namespace quobs
