#pragma once
// The game's analytics service: custom events, each a name and named integer values. An event
// is logged, kept for the run (the headless dump lists the run's events in order) and stored at
// once as a record in the preference file, so the events of a run that crashes are not lost.
// Nothing is sent anywhere: the stored records are what a later upload would read.

#include <string>
#include <utility>
#include <vector>

#include "platform/prefs/prefs.h"

namespace engine {

class Analytics {
  public:
    using Values = std::vector<std::pair<std::string, int>>;
    using Event = Prefs::Record;

    static Analytics& instance();

    void send(std::string name, Values values);
    // This run's events, oldest first.
    const std::vector<Event>& run_events() const { return run_; }
    // Starts a fresh run (tests); what is stored stays.
    void clear_run() { run_.clear(); }

  private:
    std::vector<Event> run_;
};

}  // namespace engine
