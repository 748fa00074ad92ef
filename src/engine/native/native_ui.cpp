#include "engine/native/native_ui.h"

#include <filesystem>
#include <iostream>

namespace engine {

namespace {

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// An address we hand to the desktop: a known scheme, no blanks or control characters (so it
// can never be read as an option or split into words by a handler script).
bool safeAddress(std::string_view url) {
  if (!startsWith(url, "http://") && !startsWith(url, "https://") && !startsWith(url, "mailto:")) {
    return false;
  }
  // Read as unsigned so that UTF-8 bytes above 0x7F do not turn negative and fail the test.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

// Line feeds and tabs are allowed since mail bodies need them; a carriage return or a NUL still
// counts as a control character.
bool hasControl(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 && c != '\n' && c != '\t') return true;
  }
  return false;
}

}  // namespace

NativeUi::NativeUi(NativeHooks hooks, std::function<void(std::string_view)> log)
    : hooks_(std::move(hooks)), log_(std::move(log)) {}

NativeUi::~NativeUi() {
  if (hooks_.shutdown) hooks_.shutdown();
}

void NativeUi::say(std::string_view line) const {
  if (log_) log_(line);
  else std::cerr << line << '\n';
}

void NativeUi::record(std::string kind, std::string detail, bool accepted) {
  actions_.add({std::move(kind), std::move(detail), accepted});
}

bool NativeUi::showAlert(const Owner& owner, Alert alert, std::function<void(int)> onAnswer) {
  if (pending_) {
    say("native: an alert is already open; \"" + alert.title + "\" not shown");
    return false;
  }
  pending_ = std::move(alert);
  ++alertSerial_;
  onAnswer_ = nullptr;
  // The wrapper ties the callback to the owner's life; the alert itself stays pending even if the
  // owner goes.
  if (onAnswer) onAnswer_ = whileAlive(owner, std::move(onAnswer));
  return true;
}

bool NativeUi::showAlert(Alert alert) {
  static const Owner nobody;
  return showAlert(nobody, std::move(alert), {});
}

bool NativeUi::answerAlert(int button) {
  // 0 means dismissed and is valid for any alert. With two buttons 0, 1 and 2 pass and 3 is
  // refused, leaving the alert pending.
  if (!pending_ || button < 0 || button > static_cast<int>(pending_->buttons.size())) return false;
  // Cleared before the callback, so the answer may open the next alert.
  pending_.reset();
  auto callback = std::move(onAnswer_);
  // A moved-from std::function has no specified content, so it is emptied here, before the
  // callback can store the next alert's handler.
  onAnswer_ = nullptr;
  if (callback) callback(button);
  return true;
}

bool NativeUi::handOver(const std::string& kind, const std::string& detail,
                        const std::function<bool(OnHandover)>& start, OnHandover done) {
  const std::string what = kind == "mail" ? "mail composer " + detail : "open " + detail;
  if (!start) {
    say("native: " + what);
    record(kind, detail, true);
    if (done) done(true);
    return true;
  }
  const bool started = start([this, what, done](bool tookIt) {
    if (!tookIt) say("native: " + what + ": no program took it");
    if (done) done(tookIt);
  });
  say("native: " + what + (started ? "" : " failed: it could not be handed over"));
  record(kind, detail, started);
  if (!started && done) done(false);
  return started;
}

bool NativeUi::openUrl(const std::string& url, OnHandover done) {
  if (!safeAddress(url)) {
    say("native: refused to open address \"" + url + "\"");
    record("openURL", url, false);
    if (done) done(false);
    return false;
  }
  std::function<bool(OnHandover)> start;
  if (hooks_.openUrl) start = [this, &url](OnHandover settled) { return hooks_.openUrl(url, std::move(settled)); };
  return handOver("openURL", url, start, std::move(done));
}

bool NativeUi::showMailComposer(const MailRequest& mail, OnHandover done) {
  if (hasControl(mail.subject) || hasControl(mail.body)) {
    say("native: mail refused: control characters in subject or body");
    record("mail", mail.subject, false);
    if (done) done(false);
    return false;
  }
  MailRequest usable{{}, mail.subject, mail.body, {}};
  std::string detail = "subject=" + mail.subject + " body=" + mail.body;
  for (const auto& file : mail.attachments) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
      say("native: mail attachment missing, left out: " + file);
      continue;
    }
    usable.attachments.push_back(file);
    detail += " attach=" + file;
  }
  for (const auto& to : mail.to) {
    // An address must not pass for an option of a mail program, nor split into words.
    if (to.empty() || to.front() == '-' || to.find_first_of(" \t\r\n") != std::string::npos) {
      say("native: mail address refused: " + to);
      continue;
    }
    usable.to.push_back(to);
    detail += " to=" + to;
  }
  std::function<bool(OnHandover)> start;
  if (hooks_.composeMail)
    start = [this, &usable](OnHandover settled) { return hooks_.composeMail(usable, std::move(settled)); };
  return handOver("mail", detail, start, std::move(done));
}

bool NativeUi::canShowSocial(std::string_view) const { return false; }

bool NativeUi::showSocialComposer(std::string_view service, const std::string& message,
                                  const std::string& imagePath) {
  const bool ok = canShowSocial(service);
  record("social", std::string(service) + " message=" + message + " image=" + imagePath, ok);
  say("native: no " + std::string(service) + " composer on this system");
  return ok;
}

bool NativeUi::showMessageComposer(const std::string& body) {
  record("message", body, false);
  say("native: no message composer on this system");
  return false;
}

bool NativeUi::showRatePopup(const std::string& iosAppId, const std::string& androidPackage,
                             const std::vector<std::string>& stores) {
  std::string detail = "ios=" + iosAppId + " android=" + androidPackage + " stores=";
  // The comma goes before each store but the first: "a" and "b" give "a,b".
  for (std::size_t i = 0; i < stores.size(); ++i) detail += (i ? "," : "") + stores[i];
  record("rate", detail, false);
  say("native: no rate pop-up on this system (" + detail + ")");
  return false;
}

void NativeUi::requestExit() {
  // Repeated calls leave a single "exit" record.
  if (!exitRequested_) record("exit", "", true);
  exitRequested_ = true;
}

void NativeUi::pump() {
  if (hooks_.poll) hooks_.poll();
  if (pending_ && hooks_.showAlert && !drawnInWindow_) {
    // For an alert without buttons the desktop box shows one "OK" and returns 1. That exceeds the
    // button count of 0, so answerAlert(1) fails and the alert is closed with 0.
    const int answer = hooks_.showAlert(*pending_);
    // An answer the alert cannot take (a box shown with a stand-in button) counts as dismissed,
    // so the alert is never shown again and again.
    if (!answerAlert(answer)) answerAlert(0);
  }
}

}  // namespace engine
