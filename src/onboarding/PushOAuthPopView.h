#pragma once
// The card that asks for notifications at the end of the intro: a logo, why notifications
// help, three notification toggles that only change their own look, and "好！", which closes
// the card and runs its owner's action as the closing starts. It has no close button. Main
// thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/PopView.h"
#include "platform/graphics/attributed_string.h"

namespace kv {

class PushOAuthPopView : public PopView {
 public:
  static constexpr const char kMessage[] = "选择合适的通知方式，\n不错过每一个互动瞬间。";
  static constexpr const char kOkTitle[] = "好！";
  // The accessibility identifier of "好！".
  static constexpr const char kOkIdentifier[] = "push.ok";
  static constexpr double kExitDuration = 0.3;

  // A card with the logo of `type` (0 the plain logo "push_logo0", any other the quiz's
  // "push_logo_game"), laid out, its close button hidden; the caller shows it.
  static std::shared_ptr<PushOAuthPopView> initWithType(std::int64_t type);
  PushOAuthPopView();  // use initWithType
  std::string className() const override { return "PushOAuthPopView"; }

  std::int64_t type() const { return type_; }
  // Run when "好！" is pressed, right after the card starts to close.
  void setPushOAuthActionBlock(std::function<void()> block) { pushOAuthActionBlock_ = std::move(block); }

  // One toggle: the attributed title, "push_normal" / "push_selected" as its image, flipping
  // its selected state when tapped.
  std::shared_ptr<ui::Button> buttonWithFrame(const gfx::Rect& frame, const gfx::AttributedString& attributedTitle);
  void buttonPressed(ui::Button& toggle);
  // Closes the card (exitAnimation), then runs the action when one is set.
  void okButtonPressed();
  // Over kExitDuration the card fades; the dimmed overlay stays until the card and the
  // overlay are taken away at the end.
  void exitAnimation();

  // The logo, the three toggles (comments, likes, activities) and "好！".
  const std::shared_ptr<ui::ImageView>& logoView() const { return logoView_; }
  const std::vector<std::shared_ptr<ui::Button>>& toggles() const { return toggles_; }
  const std::shared_ptr<ui::Button>& okButton() const { return okButton_; }

 private:
  void setupContentView();

  std::function<void()> pushOAuthActionBlock_;
  std::int64_t type_ = 0;
  std::shared_ptr<ui::ImageView> logoView_;
  std::vector<std::shared_ptr<ui::Button>> toggles_;
  std::shared_ptr<ui::Button> okButton_;
};

}  // namespace kv
