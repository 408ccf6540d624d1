#pragma once
// The edges of a rectangle or of the screen, as flags or-ed together: the edges a screen
// extends under bars at, the edges a screen-edge pan starts from.

namespace ui {

using RectEdges = unsigned;
using RectEdgeMask = RectEdges;
namespace RectEdge {
inline constexpr RectEdges None = 0;
inline constexpr RectEdges Top = 1u << 0;
inline constexpr RectEdges Left = 1u << 1;
inline constexpr RectEdges Bottom = 1u << 2;
inline constexpr RectEdges Right = 1u << 3;
inline constexpr RectEdges All = Top | Left | Bottom | Right;
}  // namespace RectEdge

}  // namespace ui
