#pragma once
// The bar along the bottom of a picture's detail list: comment, tags, like and guess, each a
// quarter of the width with thin separators between. The first three show the picture's counts;
// like is selected once the user liked it, guess while the picture is open for guesses. All four
// stay disabled until the first record arrives. A press of like first passes the login gate and
// pops the button; every press is handed on as its action number. Main thread only.
#include <functional>
#include <memory>

#include "base/Style.h"
#include "models/CoreModels.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/toolbar.h"

namespace kv {

class PictureDetailToolBar : public ui::Toolbar {
 public:
  // The actions, as the buttons' tags less kFirstTag.
  enum Action : long { kComment = 0, kTag = 1, kLike = 2, kGuess = 3 };
  using ToolBarItemsActionBlock = std::function<void(long action)>;

  static constexpr double kHeight = 49;
  static constexpr int kFirstTag = 1000;
  static constexpr double kTitleFontSize = style::kBodyTextSize;
  static constexpr double kTitleInset = 5;
  static constexpr double kPopScale = 1.5;
  static constexpr double kPopDuration = 0.3;
  static constexpr gfx::Color kTitleColor = style::kSecondaryText;
  static constexpr gfx::Color kSeparatorColor = style::kHairline;

  explicit PictureDetailToolBar(const gfx::Rect& frame = {});
  std::string className() const override { return "PictureDetailToolBar"; }

  const std::shared_ptr<PictureModel>& picture() const { return picture_; }
  // Shows the record's counts and states and enables the buttons.
  void setPicture(std::shared_ptr<PictureModel> picture);
  void setToolBarItemsActionBlock(ToolBarItemsActionBlock block) { toolBarItemsActionBlock_ = std::move(block); }

  void toolbarItemsPressed(ui::Button& sender);

  const std::shared_ptr<ui::Button>& commentButton() const { return commentButton_; }
  const std::shared_ptr<ui::Button>& tagButton() const { return tagButton_; }
  const std::shared_ptr<ui::Button>& likeButton() const { return likeButton_; }
  const std::shared_ptr<ui::Button>& pinButton() const { return pinButton_; }

 private:
  std::shared_ptr<ui::Button> makeButton(int index, const char* image, const char* selectedImage);

  std::shared_ptr<PictureModel> picture_;
  ToolBarItemsActionBlock toolBarItemsActionBlock_;
  std::shared_ptr<ui::Button> commentButton_, tagButton_, likeButton_, pinButton_;
};

}  // namespace kv
