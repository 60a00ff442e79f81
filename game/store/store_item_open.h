#pragma once
// A panel that shows the page of one weapon: its item page, its upgrade page and its
// button look, one entry per weapon. At start it shows the selected weapon's; a weapon's
// button shows that one's.

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object_ref.h"

namespace game {

class store_item_open : public engine::Component {
  public:
    static constexpr int kWeapons = 3;

    // Indexed by weapon number (weapons are numbered from 1, so entry 0 stands for none).
    // Empty entries are skipped.
    std::vector<engine::ObjectRef> items = std::vector<engine::ObjectRef>(kWeapons);
    std::vector<engine::ObjectRef> items_upgrade = std::vector<engine::ObjectRef>(kWeapons);
    std::vector<engine::ObjectRef> items_button = std::vector<engine::ObjectRef>(kWeapons);

    void start() override;
    void item_clicked(int no);

    static void reflect(engine::Reflect<store_item_open>& r);
};

}  // namespace game
