#pragma once
// The platform's stand-ins for a phone's native pop-ups: alerts with buttons, opening a web
// address, the mail composer (on a browser also its share sheet), the social and message
// composers, the rate pop-up and ending the program. Without platform hooks (headless) nothing is
// shown: alerts wait for answerAlert() (the `alert-button N` command) and every other request is
// only recorded in actions().

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/lifetime.h"
#include "engine/core/recent_log.h"

namespace engine {

/// An alert as shown.
struct Alert {
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
};

/// A mail to compose; the desktop's mail handler sends it, or not.
struct MailRequest {
  std::vector<std::string> to;
  std::string subject;
  std::string body;
  /// Files to attach (absolute paths); a missing file is left out with a log line.
  std::vector<std::string> attachments;
};

/// One request made of the native layer, for automation and tests.
struct NativeAction {
  /// "openURL", "mail", "social", "message", "rate", "exit".
  std::string kind;
  /// What was asked: the address, the mail's fields, the service and message...
  std::string detail;
  /// True when it was handed to the desktop (or, headless, would have been).
  bool accepted = false;
};

/// Told once what became of a request handed to the platform: true when a program took it (on the
/// desktop a helper that ended well, or still runs after kHandoverMs; in a browser the tab, mail
/// handler or share sheet it opened), false when none could (it could not be started, was refused,
/// or failed before that).
using OnHandover = std::function<void(bool started)>;

/// How long a helper that still runs must have run to count as having taken its request: a mail
/// program or browser stays open, one that cannot do the job ends within this.
inline constexpr int kHandoverMs = 3000;

/// What the platform does for us; empty members mean "not available" (headless).
struct NativeHooks {
  /// Shows an alert and waits for the answer: 1-based button, or 0 when closed without one.
  std::function<int(const Alert&)> showAlert;
  /// Opens url (http, https or mailto; checked by NativeUi) with the platform's handler; false when
  /// it cannot be handed over at all. Otherwise `settled` (may be empty) is told, from a later
  /// poll(), what became of it; it is dropped unrun when still unsettled at shutdown.
  std::function<bool(const std::string& url, OnHandover settled)> openUrl;
  /// Opens a mail composer with mail (its texts checked, its unusable addresses and missing
  /// attachments left out by NativeUi), telling `settled` as openUrl does.
  std::function<bool(const MailRequest& mail, OnHandover settled)> composeMail;
  /// Runs from every pump() (the hooks deliver their verdicts there).
  std::function<void()> poll;
  /// Runs once as the native layer goes (the desktop hooks wait for, then end, helpers still running).
  std::function<void()> shutdown;
};

/// The platform's hooks, built for one platform or the other. On the desktop: SDL message boxes
/// over `window` (an SDL_Window*, may be null) and programs started with posix_spawnp (xdg-open,
/// xdg-email); finished helpers are reaped by pump(), and one that failed gets a line in `log`
/// (stderr when empty) with its whole command. A helper settles as started when it exits with 0
/// or has run handoverMs, as not started when it ends otherwise before that. In a browser: SDL's
/// message box, addresses opened in a new tab, a mail with recipients through its mailto:
/// address, and one without (a share) through the Web Share API with its image where the browser
/// can share files, else the image downloaded.
NativeHooks platformNativeHooks(void* window, std::function<void(std::string_view)> log = {},
                                int handoverMs = kHandoverMs);

/// The native layer; one per app.
class NativeUi {
 public:
  /// `log` gets one line per request and problem (stderr when empty).
  explicit NativeUi(NativeHooks hooks = {}, std::function<void(std::string_view)> log = {});
  ~NativeUi();
  NativeUi(const NativeUi&) = delete;
  NativeUi& operator=(const NativeUi&) = delete;

  /// Queues an alert for owner; `onAnswer` gets the 1-based button (0 = dismissed), only while owner
  /// lives. Only one alert is pending at a time: while one is, another is refused (false) and logged.
  bool showAlert(const Owner& owner, Alert alert, std::function<void(int button)> onAnswer);
  /// Queues an alert that only informs: any answer just closes it. Refused like the other.
  bool showAlert(Alert alert);
  /// The alert waiting for an answer, if any.
  const std::optional<Alert>& pendingAlert() const { return pending_; }
  /// Counts the alerts shown so far: tells the next alert from an answered one with the same texts.
  std::uint64_t alertSerial() const { return alertSerial_; }
  /// From now on alerts are drawn by the program itself (answered through answerAlert) rather than
  /// shown by the desktop's message box.
  void drawAlertsInWindow() { drawnInWindow_ = true; }
  /// Answers the pending alert with button 1..N (runs its callback now). False when there is no
  /// alert or the number is out of range.
  bool answerAlert(int button);

  /// Opens an http, https or mailto address with the platform's handler. Other schemes, spaces
  /// and control characters are refused (false) and logged. `done` is told once what became of it:
  /// at once when it was refused or could not be started (false) or, headless, would have been
  /// handed over (true); else from a later pump().
  bool openUrl(const std::string& url, OnHandover done = {});
  /// Opens the platform's mail composer, telling `done` as openUrl does. Texts with control
  /// characters are refused; an address that could pass for an option or holds blanks, and an
  /// attachment that is not a file, are left out with a log line.
  bool showMailComposer(const MailRequest& mail, OnHandover done = {});
  /// Whether a composer of `service` ("facebook", "twitter", "sinaWeibo") can be shown: never on
  /// desktop.
  bool canShowSocial(std::string_view service) const;
  /// Opens a social composer; refused (false) when canShowSocial is false.
  bool showSocialComposer(std::string_view service, const std::string& message,
                          const std::string& imagePath);
  /// Text-message composer: none on desktop; recorded and refused.
  bool showMessageComposer(const std::string& body);
  /// The rate-this-app pop-up: none on desktop; recorded and refused.
  bool showRatePopup(const std::string& iosAppId, const std::string& androidPackage,
                     const std::vector<std::string>& stores);

  /// Asks for the program to end; the main loop reads exitRequested().
  void requestExit();
  /// True once requestExit() was called.
  bool exitRequested() const { return exitRequested_; }

  /// Shows a pending alert through the desktop hook (this blocks until it is answered, as a
  /// modal alert does) and runs its answer, unless alerts are drawn in the window; reaps finished
  /// helper programs. Call once per frame.
  void pump();

  /// Most requests kept in actions(); older ones are dropped so a long session holds a fixed amount.
  static constexpr std::size_t kKeptActions = 200;
  /// The last kKeptActions requests, oldest first.
  const std::vector<NativeAction>& actions() const { return actions_.entries(); }

 private:
  void record(std::string kind, std::string detail, bool accepted);
  // Hands the request to start (a hook given the verdict's handler); recorded as kind and detail.
  bool handOver(const std::string& kind, const std::string& detail, const std::function<bool(OnHandover)>& start,
                OnHandover done);
  void say(std::string_view line) const;

  NativeHooks hooks_;
  std::function<void(std::string_view)> log_;
  std::optional<Alert> pending_;
  std::uint64_t alertSerial_ = 0;
  bool drawnInWindow_ = false;
  std::function<void(int)> onAnswer_;
  bool exitRequested_ = false;
  RecentLog<NativeAction> actions_{kKeptActions};
};

}  // namespace engine
