#pragma once
// The widgets' small enumerations. Scene files spell them by name ("center") or by number.

namespace engine {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

enum class ImageType { Simple, Filled };
// Numbered as the scene editor numbers them; 2 and 3 (quarter and half radial) are not used.
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };
// Where a fill starts. Horizontal: left 0, right 1. Vertical: bottom 0, top 1.
// Radial 360: bottom 0, right 1, top 2, left 3.

enum class ButtonTransition { None, ColorTint, SpriteSwap };
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
enum class ScrollMovement { Unrestricted, Clamped };

}  // namespace engine
