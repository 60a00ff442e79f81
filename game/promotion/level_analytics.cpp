/*
 * Sends play events at the first frame of three components, each name prefixed with the
 * downloader's account name. They share GameManager::level_no and the preference store, where the
 * start and failure counters move only after a send. The level scene's start must run before the
 * completion screen's, to leave it a static snapshot of the unlocked level.
 */
#include "game/promotion/level_analytics.h"

#include "game/core/game_manager.h"
#include "game/core/pref_keys.h"
#include "game/promotion/get_data_from_server.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/reflect.h"
#include "platform/services/analytics.h"

namespace game {
namespace {

engine::Prefs& prefs() {
    return engine::Prefs::instance();
}

}  // namespace

void level_Start_analytics::reflect(engine::Reflect<level_Start_analytics>&) {}

void level_Start_analytics::start() {
    // Taken before the downloader check, so the snapshot exists even when nothing can be reported.
    level_complete_analytics::levels_unlocked_at_start = prefs().get_int(keys::levels_unlocked, 1);
    Get_Data_From_Server* downloader = find_downloader(world());
    if (GameManager::level_no <= 0) ++GameManager::level_no;
    const int level = GameManager::level_no;
    // With 3 stored, only level 3 is reported and 4 is stored; replaying level 2 or entering level
    // 5 leaves the counter alone.
    if (downloader == nullptr || level != prefs().get_int(keys::level_start_count)) return;
    engine::Analytics::instance().send(downloader->account_name_is + "_Level_Start",
                                       {{"level_number", level}});
    prefs().set_int(keys::level_start_count, level + 1);
}

void level_complete_analytics::reflect(engine::Reflect<level_complete_analytics>& r) {
    r.on<&level_complete_analytics::push_level_complete_data>("push_level_complete_data");
}

void level_complete_analytics::start() {
    if (find_downloader(world()) == nullptr) return;
    const int unlocked = levels_unlocked_at_start > 0 ? levels_unlocked_at_start
                                                      : prefs().get_int(keys::levels_unlocked, 1);
    // With 4 unlocked at the start, finishing level 4 passes as 4 >= 4; the value after the
    // unlock, 5, would reject it.
    if (GameManager::level_no >= unlocked) push_level_complete_data(GameManager::level_no);
}

void level_complete_analytics::push_level_complete_data(int level) {
    Get_Data_From_Server* downloader = find_downloader(world());
    if (downloader == nullptr) return;
    engine::Analytics::instance().send(downloader->account_name_is + "_Level_Complete",
                                       {{"level_number", level}});
}

void Level_Fail_Analytics::reflect(engine::Reflect<Level_Fail_Analytics>&) {}

void Level_Fail_Analytics::start() {
    const int level = GameManager::level_no;
    if (level < 1 || level > kLastReportedLevel) return;
    Get_Data_From_Server* downloader = find_downloader(world());
    if (downloader == nullptr) return;
    const std::string key = keys::level_fail_count(level);
    // Read before this failure is added: a stored 2 is sent as 2, then becomes 3.
    const int k = prefs().get_int(key);
    engine::Analytics::instance().send(
        downloader->account_name_is + "_Level_no_" + std::to_string(level),
        {{"_Fail_count_is", k}});
    prefs().set_int(key, k + 1);
}

}  // namespace game
