/*
 * Sets up the follow button's two looks and builds the counters' two-line titles, keeping each
 * button's two texts as associated values under the addresses of two private chars. The one-text
 * addFirstText and addSecondText both store a text, then read both stored texts back and rebuild
 * the attributed title. A counter is therefore given its label once with addSecondText and its
 * number afterwards with the one-text addFirstText. Calling addSecondText later puts the number
 * back to "0".
 */
#include "base/ButtonStyles.h"

#include <memory>

#include "base/Style.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"

namespace kv {

namespace {

// Their addresses are the keys a button keeps its two texts under.
char kFirstTextKey;
char kSecondTextKey;

// Only the titles are set here; each look sets its own images, font and colours before calling
// this.
void setFollowTitles(ui::Button& button) {
  button.setTitle(kFollowTitle, ui::ControlStates::Normal);
  button.setTitle(kFollowedTitle, ui::ControlStates::Selected);
}

// An unset key gives a null pointer, read as ""; the cast relies on every value under these keys
// having been put there by store, as a std::string.
std::string stored(const ui::Button& button, const void* key) {
  auto value = std::static_pointer_cast<std::string>(button.associatedValue(key));
  return value ? *value : std::string();
}

// Each call replaces whatever string was held before under the same key.
void store(ui::Button& button, const void* key, std::string text) {
  button.setAssociatedValue(key, std::make_shared<std::string>(std::move(text)));
}

}  // namespace

void setupFollowButtonWithBackground(ui::Button& button) {
  button.setBackgroundImage(gfx::Image::named("follow_button_background_green"), ui::ControlStates::Normal);
  button.setBackgroundImage(gfx::Image::named("follow_button_background_gray"), ui::ControlStates::Selected);
  button.titleLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  button.setTitleColor(gfx::Color::rgb(255, 255, 255), ui::ControlStates::Normal);
  setFollowTitles(button);
}

void setupFollowButtonWithBorder(ui::Button& button) {
  button.setBackgroundImage(gfx::Image::named("follow_button_border_green"), ui::ControlStates::Normal);
  button.setBackgroundImage(gfx::Image::named("follow_button_border_gray"), ui::ControlStates::Selected);
  button.titleLabel()->setFont(gfx::Font::systemFont(style::kCardTextSize));
  button.setTitleColor(style::kGreen, ui::ControlStates::Normal);
  button.setTitleColor(style::kBorder, ui::ControlStates::Selected);
  setFollowTitles(button);
}

void addFirstText(ui::Button& button, const std::string& first, const std::string& second) {
  button.titleLabel()->setNumberOfLines(0);
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kDetailTextSize);
  attributes.foregroundColor = style::kText;
  attributes.paragraphStyle = gfx::ParagraphStyle{gfx::TextAlignment::Center, 0, gfx::LineBreakMode::WordWrap};
  // Example: first "12" and second "followers" give the title "12\nfollowers", two centred lines
  // with the number above the label.
  button.setAttributedTitle(gfx::AttributedString(first + "\n" + second, attributes), ui::ControlStates::Normal);
}

void addFirstText(ui::Button& button, const std::optional<std::string>& first) {
  setFirstText(button, first.value_or("0"));
  addFirstText(button, firstText(button), secondText(button));
}

void addSecondText(ui::Button& button, const std::string& second) {
  setSecondText(button, second);
  setFirstText(button, "0");
  addFirstText(button, firstText(button), secondText(button));
}

std::string firstText(const ui::Button& button) { return stored(button, &kFirstTextKey); }
void setFirstText(ui::Button& button, std::string text) { store(button, &kFirstTextKey, std::move(text)); }
std::string secondText(const ui::Button& button) { return stored(button, &kSecondTextKey); }
void setSecondText(ui::Button& button, std::string text) { store(button, &kSecondTextKey, std::move(text)); }

}  // namespace kv
