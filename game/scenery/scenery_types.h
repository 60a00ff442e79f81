#pragma once
// Registers the scenery and scene-utility component types so scene files can name them.

namespace game {

void register_scenery_types();

}  // namespace game
