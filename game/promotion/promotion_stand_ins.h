#pragma once
// What the rating, sharing and analytics pieces need from the promotion downloader, in the
// small form this build has until the downloader itself arrives: it sits on the ads object
// (tagged "ads_obj"), keeps that object alive across scene loads, and holds the account code
// every analytics event name begins with. The real downloader keeps the name and the field,
// so its callers stay as they are.

#include <string>

#include "platform/scene/component.h"

namespace engine {
class World;
}

namespace game {

class Get_Data_From_Server : public engine::Component {
  public:
    // Short account code of the publisher (the downloader's account table gives it).
    std::string account_name_is = "sniper";

    void awake() override;

    static void reflect(engine::Reflect<Get_Data_From_Server>& r);
};

// The downloader on the ads object, or null when there is no ads object or none on it.
Get_Data_From_Server* find_downloader(engine::World& world);

}  // namespace game
