/*
 * Builds the strip's buttons from a list of pictures or users and turns their taps into pushes.
 * setPictures and setUsers each store their list and call setItems, which rebuilds every button.
 * Each button's tag holds its place index, which is also its position. A tap reads the tag back
 * through the button's superview and calls the handler for the list kind.
 */
#include "feeds/cells/PictureHorizontalView.h"

#include "Managers/GlobalManager.h"
#include "base/ImageAddress.h"
#include "base/RoundedCorners.h"
#include "platform/ui/controls/button.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

// The index of the first entry of `list` equal to `list[i]`.
template <class Model>
size_t firstEqual(const ModelList<Model>& list, size_t i) {
  // This compares the entry with each earlier one, so filling a list of n entries takes about n² /
  // 2 comparisons.
  for (size_t j = 0; j < i; ++j)
    if (sameModel(list[j], list[i])) return j;
  return i;
}

}  // namespace

PictureHorizontalView::PictureHorizontalView(gfx::Size itemSize, double itemSpace)
    : View(gfx::Rect{}), itemSize_(itemSize), itemSpace_(itemSpace) {}

void PictureHorizontalView::setPictures(ModelList<PictureModel> pictures) {
  pictures_ = std::move(pictures);
  setItems(pictures_, false);
}

void PictureHorizontalView::setUsers(ModelList<UserModel> users) {
  users_ = std::move(users);
  setItems(users_, true);
}

template <class Model>
void PictureHorizontalView::setItems(const ModelList<Model>& list, bool avatars) {
  // The subviews are copied first, because removing a view changes the list being walked.
  for (const ui::ViewPtr& item : std::vector(subviews())) item->removeFromSuperview();
  const double w = itemSize_.width, h = itemSize_.height;
  for (size_t i = 0; i < list.size(); ++i) {
    const size_t place = firstEqual(list, i);
    // Buttons sit at place × (width + space). With 60-point items 3 apart, an entry whose first
    // equal is entry 2 sits at x = 126.
    auto button = std::make_shared<ui::Button>(gfx::Rect{place * (w + itemSpace_), 0, w, h});
    button->setBackgroundColor(kItemBackgroundColor);
    button->setTag(static_cast<int>(place));
    if constexpr (std::is_same_v<Model, UserModel>) {
      addRoundedCorners(*button, h / 2, 0.5, kAvatarBorderColor);
      svc::setImageWithURL(button, imageURLWithAddress(list[i] ? list[i]->icon : Text()), ui::ControlStates::Normal);
    } else {
      // The request asks for twice the item's points, so a 60-point item asks for 120 × 120
      // pixels.
      svc::setImageWithURL(button, imageURLWithAddress(list[i] ? list[i]->src : Text(), int(2 * w), int(2 * h)),
                           ui::ControlStates::Normal);
    }
    // The button reaches the strip through its superview: one taken out calls nobody.
    button->addAction(this, ui::ControlEvent::TouchUpInside, [avatars](ui::Control& sender) {
      auto* strip = dynamic_cast<PictureHorizontalView*>(sender.superview());
      if (!strip) return;
      if (avatars) strip->userButtonPressed(sender.tag());
      else strip->pictureButtonPressed(sender.tag());
    });
    addSubview(button);
  }
  const double n = static_cast<double>(list.size());
  gfx::Rect frame = this->frame();
  // The width is taken from the list's size, not from the number of places: five 60-point items 3
  // apart make 5 × 60 + 4 × 3 = 312.
  frame.size.width = list.empty() ? 0 : n * w + (n - 1) * itemSpace_;
  setFrame(frame);
}

void PictureHorizontalView::pictureButtonPressed(int index) {
  GlobalManager::sharedManager()->pushPictureDetailViewWithDataSource(pictures_, index);
}

void PictureHorizontalView::userButtonPressed(int index) {
  // An index outside the users opens nothing.
  if (index < 0 || static_cast<size_t>(index) >= users_.size()) return;
  GlobalManager::sharedManager()->pushProfileViewWithUserModel(users_[index]);
}

}  // namespace kv
