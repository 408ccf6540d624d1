#pragma once
// The house style: the palette, the text sizes and the margins every screen draws with, named by
// the role they play. A colour spelled out in more than one screen belongs here; a screen keeps
// to itself only what no other screen uses.
#include "platform/graphics/color.h"

namespace kv::style {

// --- Palette: the light screens and cells ------------------------------------------------------

// The common background of screens, lists and cells.
inline constexpr gfx::Color kBackground = gfx::Color::rgb(226, 224, 220);
// Body text, and the dark titles of buttons.
inline constexpr gfx::Color kText = gfx::Color::rgb(91, 77, 74);
// The brand colour: names, topic names, accents, selection marks and a switch that is on.
inline constexpr gfx::Color kAccent = gfx::Color::rgb(187, 94, 78);
// Secondary text: ages, counts, placeholders, the empty-list text, quiet titles.
inline constexpr gfx::Color kSecondaryText = gfx::Color::rgb(152, 144, 138);
// Light borders, tag chips, tips and the followed state.
inline constexpr gfx::Color kBorder = gfx::Color::rgb(180, 170, 163);
// Hairlines, separators and the rings around avatars.
inline constexpr gfx::Color kHairline = gfx::Color::rgb(222, 222, 222);
// Separators between the rows of a list.
inline constexpr gfx::Color kListSeparator = gfx::Color::rgb(249, 249, 248);
// The text of a list still loading.
inline constexpr gfx::Color kLoadingText = gfx::Color::rgb(136, 136, 136);
// Where a photo or a thumbnail stands until its picture arrives.
inline constexpr gfx::Color kPhotoLoading = gfx::Color::rgb(244, 242, 239);
// An avatar's ground until its picture arrives.
inline constexpr gfx::Color kAvatarBackground = gfx::Color::rgb(250, 250, 250);
// Follow, confirm and buy: the green of a call to act.
inline constexpr gfx::Color kGreen = gfx::Color::rgb(147, 186, 100);
// The field of a search bar on a light bar.
inline constexpr gfx::Color kSearchField = gfx::Color::rgb(240, 238, 234, 0.8);
// A small badge over a picture (a feature's kind).
inline constexpr gfx::Color kBadge = gfx::Color::rgb(158, 79, 64);
// The send button of a comment or tag input.
inline constexpr gfx::Color kSendButton = gfx::Color::rgb(49, 120, 210);
// The kinds of a photo: "other" (also the moments share button) and "edible".
inline constexpr gfx::Color kCategoryOther = gfx::Color::rgb(94, 205, 160);
inline constexpr gfx::Color kCategoryEdible = gfx::Color::rgb(246, 200, 90);

// --- Palette: the dark screens (camera, pin, watermark, the search panel) ----------------------

// Their background and panels.
inline constexpr gfx::Color kDarkBackground = gfx::Color::rgb(22, 18, 17);
// Buttons, fields and the selected segment on them.
inline constexpr gfx::Color kDarkControl = gfx::Color::rgb(59, 49, 47);
// Their hairlines and tool bars.
inline constexpr gfx::Color kDarkHairline = gfx::Color::rgb(40, 30, 28);
// The border of a field on them.
inline constexpr gfx::Color kDarkFieldBorder = gfx::Color::rgb(134, 125, 124);

// --- Text sizes (points, the system font) ------------------------------------------------------

// Titles of screens, bars and pop-ups, and the buttons beside them.
inline constexpr double kTitleTextSize = 18;
// Search bars and input fields, and the buttons that go with them.
inline constexpr double kFieldTextSize = 16;
// Prompts, section titles and the titles of full-width buttons.
inline constexpr double kPromptTextSize = 15;
// Names, descriptions and the text of cards, rows and comments.
inline constexpr double kCardTextSize = 14.5;
// Body text of pop-ups, chips and secondary rows.
inline constexpr double kBodyTextSize = 13;
// Detail lines of a row and small buttons.
inline constexpr double kDetailTextSize = 12;
// Captions: times, creators and short descriptions.
inline constexpr double kCaptionTextSize = 11;
// Counts, badges and the smallest buttons.
inline constexpr double kSmallTextSize = 10;

// --- Margins (points) --------------------------------------------------------------------------

// The status bar and a navigation bar together: where content starts below them.
inline constexpr double kTopBarsHeight = 64;
// Between a cell's edge and its contents, and between cards.
inline constexpr double kCellMargin = 10;
// How far outside its frame a follow button still takes a touch.
inline constexpr double kFollowTouchMargin = 20;

}  // namespace kv::style
