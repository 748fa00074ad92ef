// The browser's side of the native layer: alerts in SDL's message box (the browser's own dialog),
// addresses opened in a new tab, a mail with recipients through its mailto: address, and a mail
// with an image and no recipient (the game's shares) through the Web Share API where the browser
// can share the file, else the image downloaded (web/web_native.js). The page's verdicts (a share
// sheet's comes later) are told from poll(), within a frame.

#include <emscripten.h>

#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/native/message_box.h"
#include "engine/native/native_ui.h"

extern "C" {
int quobs_web_open(const char* url);
int quobs_web_share(int id, const char* text, const char* file);
}

namespace engine {

namespace {

// Requests the page has, by id, and the verdicts it gave since the last poll.
struct Verdicts {
  int nextId = 1;
  std::map<int, OnHandover> waiting;
  std::vector<std::pair<int, bool>> arrived;

  int wait(OnHandover settled) {
    waiting.emplace(nextId, std::move(settled));
    return nextId++;
  }
  void deliver() {
    auto now = std::exchange(arrived, {});
    for (const auto& [id, taken] : now) {
      auto it = waiting.find(id);
      if (it == waiting.end()) continue;
      OnHandover settled = std::move(it->second);
      waiting.erase(it);
      if (settled) settled(taken);
    }
  }
};

Verdicts& verdicts() {
  static Verdicts all;
  return all;
}

// What a mailto: address may hold of a field as it is; everything else is percent-encoded.
std::string encoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~' || c == '@') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string mailtoAddress(const MailRequest& mail) {
  std::string url = "mailto:";
  for (std::size_t i = 0; i < mail.to.size(); ++i) url += (i ? "," : "") + encoded(mail.to[i]);
  std::string query;
  if (!mail.subject.empty()) query += "subject=" + encoded(mail.subject);
  if (!mail.body.empty()) query += (query.empty() ? "" : "&") + std::string("body=") + encoded(mail.body);
  return query.empty() ? url : url + "?" + query;
}

// A tab (or the mail handler) the page opened has taken the request; a refused one (a blocked
// pop-up) has not.
bool openInPage(const std::string& url, OnHandover settled) {
  const bool opened = quobs_web_open(url.c_str()) != 0;
  if (opened) verdicts().arrived.emplace_back(verdicts().wait(std::move(settled)), true);
  return opened;
}

}  // namespace

NativeHooks platformNativeHooks(void* window, std::function<void(std::string_view)> log, int) {
  if (!log) log = [](std::string_view line) { std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()); };
  NativeHooks hooks;
  hooks.showAlert = [window](const Alert& alert) { return showMessageBox(window, alert); };
  hooks.openUrl = openInPage;
  hooks.composeMail = [log](const MailRequest& mail, OnHandover settled) {
    if (mail.to.empty() && !mail.attachments.empty()) {
      const int id = verdicts().wait(std::move(settled));
      if (quobs_web_share(id, mail.body.c_str(), mail.attachments.front().c_str()) != 0) return true;
      verdicts().waiting.erase(id);
      return false;
    }
    for (const auto& file : mail.attachments) log("native: a mailto: address carries no attachment, left out: " + file);
    return openInPage(mailtoAddress(mail), std::move(settled));
  };
  hooks.poll = [] { verdicts().deliver(); };
  // Who waited may be gone with the native layer: nobody is told any more.
  hooks.shutdown = [] { verdicts() = {}; };
  return hooks;
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void quobs_web_handover(int id, int taken) {
  engine::verdicts().arrived.emplace_back(id, taken != 0);
}
