#pragma once
// Shared button looks: the follow button ("关注", and "已关注" while selected: callers select
// the button when the user is followed) in its filled and outlined forms, and the two-line
// title (a number over a label) of the profile counters. Main thread only.
#include <optional>
#include <string>

#include "platform/ui/controls/button.h"

namespace kv {

inline constexpr char kFollowTitle[] = "关注";
inline constexpr char kFollowedTitle[] = "已关注";

// Filled: green / grey background images, white system-13 titles.
void setupFollowButtonWithBackground(ui::Button& button);
// Outlined: green / grey border images, system-14.5 titles in RGB 147/186/100 / 180/170/163.
void setupFollowButtonWithBorder(ui::Button& button);

// The two-line title: "first\nsecond" centred and word-wrapped in system font 12, RGB
// 91/77/74, as the normal state's attributed title, on a title label of unlimited lines.
// Stores neither text.
void addFirstText(ui::Button& button, const std::string& first, const std::string& second);
// Stores `first` as the button's first text ("0" when none) and rebuilds the title from it and
// the stored second text.
void addFirstText(ui::Button& button, const std::optional<std::string>& first);
// Stores `second` as the button's second text, resets the first text to "0" and rebuilds.
void addSecondText(ui::Button& button, const std::string& second);
// The stored texts ("" when never stored); the setters store without rebuilding.
std::string firstText(const ui::Button& button);
void setFirstText(ui::Button& button, std::string text);
std::string secondText(const ui::Button& button);
void setSecondText(ui::Button& button, std::string text);

}  // namespace kv
