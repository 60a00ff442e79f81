/*
 * Copies an invitation with the store link to the clipboard and shows a short notice when that
 * worked. share_game() counts the request and passes the fixed texts on to the three-text
 * CallShare(), which starts the countdown that update() runs down.
 */
#include "game/promotion/share.h"

#include "game/menus/ui_words.h"
#include "game/player/hud_stand_ins.h"
#include "platform/scene/game_object.h"
#include "platform/scene/log.h"
#include "platform/scene/reflect.h"
#include "platform/scene/world.h"
#include "platform/services/desktop.h"
#include "platform/ui/text.h"

namespace game {

void Share::reflect(engine::Reflect<Share>& r) {
    r.field("notice", &Share::notice);
    r.field("notice_seconds", &Share::notice_seconds);
    r.on<&Share::share_game>("share_game");
}

void Share::share_game() {
    ++share_requests;
    CallShare();
}

void Share::CallShare() {
    CallShare(kHeadline, kSubject, kText + links::rate_us_link);
}

void Share::CallShare(const std::string& handline, const std::string& subject,
                      const std::string& text) {
    engine::Log::info("share call start");
    (void)handline;
    (void)subject;
    // What a person pastes is the invitation with its link; the headline and subject are a
    // share sheet's title and a mail's subject line.
    if (engine::desktop::copy_text(text)) {
        engine::GameObject* n = notice.get();
        if (n != nullptr) {
            auto* label = n->get_component<engine::Text>();
            if (label == nullptr) label = n->get_component_in_children<engine::Text>(true);
            if (label != nullptr)
                label->set_text(ui_word(world(), "Copied to the clipboard: paste it to share"));
            n->set_active(true);
            // A second share while the notice is up starts the time afresh. notice_seconds has to
            // be above 0, because update() ignores a countdown that is not and would never hide
            // the notice.
            notice_left_ = notice_seconds;
        }
    }
    engine::Log::info("share call end");
}

void Share::update() {
    // Zero or less means no countdown is running, so the notice is hidden once. With 3.0 seconds
    // and frames of 0.5, the sixth frame reaches 0 and hides it.
    if (notice_left_ <= 0) return;
    notice_left_ -= world().time().unscaled_delta_time;
    if (notice_left_ > 0) return;
    if (engine::GameObject* n = notice.get()) n->set_active(false);
}

}  // namespace game
