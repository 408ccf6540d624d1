/*
 * Lays out four equal buttons across a bar sized at construction and tags each with its action
 * number plus kFirstTag. The buttons stay disabled until setPicture shows a record's counts and
 * states. Every press goes through toolbarItemsPressed, which gates and animates a like before
 * handing the action number to the block.
 */
#include "picture/PictureDetailToolBar.h"

#include "Managers/AccountManager.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/image_view.h"

namespace kv {

PictureDetailToolBar::PictureDetailToolBar(const gfx::Rect& frame) : ui::Toolbar(frame) {
  commentButton_ = makeButton(kComment, "picture_detail_toolbar_comment", nullptr);
  tagButton_ = makeButton(kTag, "picture_detail_toolbar_tag", nullptr);
  likeButton_ = makeButton(kLike, "picture_detail_toolbar_like", "picture_detail_toolbar_liked");
  pinButton_ = makeButton(kGuess, "picture_detail_toolbar_pinned", "picture_detail_toolbar_pin");
  // Separators sit at a quarter, a half and three quarters of the width: a 375-wide bar puts them
  // at 93.75, 187.5 and 281.25.
  const double W = frame.width(), h = frame.height();
  for (double x : {W / 4, W / 2, 3 * W / 4}) {
    auto separator = std::make_shared<ui::ImageView>(gfx::Rect{x, 0, 0.5, h});
    separator->setBackgroundColor(kSeparatorColor);
    addSubview(separator);
  }
}

std::shared_ptr<ui::Button> PictureDetailToolBar::makeButton(int index, const char* image, const char* selectedImage) {
  const double W = frame().width(), h = frame().height();
  // Each button is placed at its index times a quarter of the width: index 2 of a 320-wide bar
  // starts at 160 and is 80 wide.
  auto button = std::make_shared<ui::Button>(gfx::Rect{index * W / 4, 0, W / 4, h});
  button->setTag(kFirstTag + index);
  button->setImage(gfx::Image::named(image), ui::ControlStates::Normal);
  if (selectedImage) button->setImage(gfx::Image::named(selectedImage), ui::ControlStates::Selected);
  button->titleLabel()->setFont(gfx::Font::systemFont(kTitleFontSize));
  button->setTitleColor(kTitleColor, ui::ControlStates::Normal);
  button->setEnabled(false);
  button->addAction(this, ui::ControlEvent::TouchUpInside,
                    [this](ui::Control& sender) { toolbarItemsPressed(static_cast<ui::Button&>(sender)); });
  addSubview(button);
  return button;
}

void PictureDetailToolBar::setPicture(std::shared_ptr<PictureModel> picture) {
  picture_ = std::move(picture);
  // A null record leaves the titles, selection and enabled state from the last record in place.
  if (!picture_) return;
  const gfx::EdgeInsets inset{0, kTitleInset, 0, 0};
  auto show = [&](ui::Button& button, std::int64_t count) {
    button.setTitle(std::to_string(count), ui::ControlStates::Normal);
    button.setTitleEdgeInsets(inset);
  };
  show(*commentButton_, picture_->commentCount);
  show(*tagButton_, picture_->tagCount);
  show(*likeButton_, picture_->likeCount);
  likeButton_->setSelected(picture_->has_liked);
  // Guess is selected only for canPin 2.
  pinButton_->setSelected(picture_->canPin == 2);
  for (const auto& button : {commentButton_, tagButton_, likeButton_, pinButton_}) button->setEnabled(true);
}

void PictureDetailToolBar::toolbarItemsPressed(ui::Button& sender) {
  if (sender.tag() == kFirstTag + kLike) {
    // Without a login, nothing is selected, popped or reported.
    if (!AccountManager::checkForLoginWithSheet()) return;
    // Like only ever turns selected here; only setPicture clears it.
    sender.setSelected(true);
    const gfx::Rect before = sender.frame();
    // Held weakly, so a button removed mid-animation is not kept alive. The frame is put back once
    // the scale returns to identity.
    std::weak_ptr<ui::View> weak = sender.shared_from_this();
    ui::View::animate(
        kPopDuration,
        [weak] {
          if (auto button = weak.lock()) button->setTransform(gfx::AffineTransform::scale(kPopScale, kPopScale));
        },
        [weak, before](bool) {
          ui::View::animate(kPopDuration, [weak, before] {
            if (auto button = weak.lock()) {
              button->setTransform(gfx::AffineTransform::identity());
              button->setFrame(before);
            }
          });
        });
  }
  // The block is copied before the call, so a block that replaces itself keeps running to its end.
  if (auto block = toolBarItemsActionBlock_) block(sender.tag() - kFirstTag);
}

}  // namespace kv
