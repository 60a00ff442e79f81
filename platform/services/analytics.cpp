/*
 * Turns each event into a log line, a stored preference record and an entry in the run list, in
 * that order.
 */
#include "platform/services/analytics.h"

#include "platform/scene/log.h"

namespace engine {

Analytics& Analytics::instance() {
    static Analytics analytics;
    return analytics;
}

void Analytics::send(std::string name, Values values) {
    std::string line = "analytics: " + cut_for_log(name);
    for (const auto& [key, value] : values)
        line += " " + cut_for_log(key) + "=" + std::to_string(value);
    Log::info(line);
    Event event{std::move(name), std::move(values)};
    // Must precede the move below, which empties the event.
    Prefs::instance().add_record(event);
    run_.push_back(std::move(event));
}

}  // namespace engine
