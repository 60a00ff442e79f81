#pragma once
// The back key (Escape; a phone's back button arrives as Escape) closes one layer a press,
// the top one open:
//   1. a full-screen ad: the test network's interstitial or video, the makers' own
//      interstitial (the test network takes the key itself: nothing is above it);
//   2. a dialog over the screen: the rating prompt; a loading panel, which nothing closes;
//   3. the screen's open panel, then the screen itself (the main menu, the level's HUD).
// A layer asks `pending` for its height, acts, and `take`s the press; once taken the press is
// gone for the rest of the frame. So whichever component runs first, one press never reaches
// the layer under the one it closed.

namespace engine {
class World;
}

namespace game::back_key {

enum class Layer { Screen = 0, Dialog = 1, Ad = 2 };

// The highest layer open now.
Layer top(engine::World& world);
// The back key went down this frame, no layer has taken it, and nothing above `layer` is open.
bool pending(engine::World& world, Layer layer);
// Takes this frame's press.
void take();

}  // namespace game::back_key
