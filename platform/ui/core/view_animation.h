#pragma once
// Options of view animations (View::animate, view.h). Flags, or-ed together, with the curve in
// bits 16-19; the values are the ones the app writes as numbers (128: allow animated content).
#include <functional>

#include "platform/ui/core/timing_function.h"

namespace ui {

using AnimationOptions = unsigned;
namespace AnimationOption {
inline constexpr AnimationOptions None = 0;
// The animated views take touches while they move (by default hit testing passes them over
// until the animation ends).
inline constexpr AnimationOptions AllowUserInteraction = 1u << 1;
// Starts from what is on screen (the presentation value of an animation in flight) instead of
// the model value before the change.
inline constexpr AnimationOptions BeginFromCurrentState = 1u << 2;
// Redraw the content while animating. Views draw their model content, so it changes nothing.
inline constexpr AnimationOptions AllowAnimatedContent = 1u << 7;
inline constexpr AnimationOptions CurveEaseInOut = 0u << 16;  // the default
inline constexpr AnimationOptions CurveEaseIn = 1u << 16;
inline constexpr AnimationOptions CurveEaseOut = 2u << 16;
inline constexpr AnimationOptions CurveLinear = 3u << 16;
}  // namespace AnimationOption

// The curves of view animations, as numbers in notifications (the keyboard's curve).
enum class AnimationCurve : int { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

// The option bits that choose `curve`; a number that names no curve gives ease-in-out.
AnimationOptions animationOptionsForCurve(int curve);
// The timing function the curve bits of `options` choose (an unknown curve: ease-in-out).
TimingFunction timingFunctionForOptions(AnimationOptions options);

using AnimationsBlock = std::function<void()>;
// Told whether every animation of the block ran to its end (false: one was cut off).
using AnimationCompletion = std::function<void(bool finished)>;

}  // namespace ui
