#include "game/scripts/votar_pages.h"

#include "engine/native/native_ui.h"
#include "game/handover.h"
#include "game/settings.h"

namespace quobs {

namespace {

const VotarPage kGreen{{"texto1", "texto2", "texto3", "texto4"},
                       17,
                       {{"btn1", VotarAction::rate},
                        {"btn2", VotarAction::shareTwitter},
                        {"btn3", VotarAction::shareFacebook}}};
const VotarPage kOrange{{"texto5", "texto6", "texto7", "texto8"},
                        13,
                        {{"btn4", VotarAction::mailSupport}, {"btn5", VotarAction::faq}}};
const VotarPage kRed{{"texto9", "texto10", "texto11", "texto12"}, 13, {{"btn6", VotarAction::mailSupport}}};

// The stores the Android rate pop-up may send the player to.
const std::vector<std::string> kAndroidStores{"google", "samsung", "amazon", "nook"};

void share(const std::string& service, const Handover& handover, const Settings& settings, std::string_view model,
           const std::filesystem::path& resourceDir) {
  const std::string message = " - " + settings.webUrl;
  const std::string picture = (resourceDir / kFeedbackPicture).string();
  if (isIosModel(model)) {
    handover.social(service, message, picture);
    return;
  }
  engine::MailRequest mail;
  mail.body = message;
  mail.attachments = {picture};
  handover.mail(mail);
}

}  // namespace

const VotarPage& votarPage(int color) {
  switch (color) {
    case 1:
      return kGreen;
    case 2:
      return kOrange;
    default:
      return kRed;
  }
}

void runVotarAction(VotarAction action, engine::NativeUi& native, const Handover& handover, const Settings& settings,
                    std::string_view model, const std::filesystem::path& resourceDir) {
  switch (action) {
    case VotarAction::rate:
      if (!native.showRatePopup(settings.storeIdIos, settings.storeIdAndroid, kAndroidStores)) {
        handover.openUrl(settings.storePageUrl);
      }
      break;
    case VotarAction::shareTwitter:
      share("twitter", handover, settings, model, resourceDir);
      break;
    case VotarAction::shareFacebook:
      share("facebook", handover, settings, model, resourceDir);
      break;
    case VotarAction::mailSupport: {
      engine::MailRequest mail;
      mail.to = {settings.supportEmail};
      mail.subject = "Tip for Quobs";
      handover.mail(mail);
      break;
    }
    case VotarAction::faq:
      handover.openUrl(settings.webUrl + "/faq");
      break;
  }
}

}  // namespace quobs
