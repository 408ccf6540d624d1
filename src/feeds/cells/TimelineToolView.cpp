/*
 * The bottom row of the picture card. setPictureModel keeps the model and writes its like, comment
 * and tag counts as button titles, with the like button selected when liked. layoutSubviews chains
 * the three count buttons from the left edge, each placed after the previous one's right edge, and
 * pins the share button near the right edge, all centred vertically. Only the share button has an
 * action, bound weakly to the row, which hands the kept model to the share sheet.
 */
#include "feeds/cells/TimelineToolView.h"

#include "Managers/ShareManager.h"
#include "base/Style.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"

namespace kv {

namespace {

// The count stands this far right of its icon; its button is as much wider than it fits.
constexpr double kCountGap = 5;
// The like button's left edge, and the gap between buttons and from the right edge.
constexpr double kToolEdge = 10;
constexpr double kSpacing = 15;

// The title is inset kCountGap from the icon. Only the like button passes a selected image; for
// the others the selected state has no image of its own here.
std::shared_ptr<ui::Button> countButton(const char* image, const char* selectedImage) {
  auto button = std::make_shared<ui::Button>();
  button->titleLabel()->setFont(gfx::Font::systemFont(style::kSmallTextSize));
  button->setTitleColor(style::kSecondaryText, ui::ControlStates::Normal);
  button->setTitleEdgeInsets({0, kCountGap, 0, 0});
  button->setImage(gfx::Image::named(image), ui::ControlStates::Normal);
  if (selectedImage) button->setImage(gfx::Image::named(selectedImage), ui::ControlStates::Selected);
  return button;
}

// Sized to fit, `extra` wider, at `x`, centred in a row `height` high.
void placeCentred(ui::Button& button, double x, double height, double extra) {
  button.sizeToFit();
  const gfx::Size size = button.frame().size;
  // The button is centred vertically: in a 32-high row, a 20-high button gets y 6.
  button.setFrame({x, (height - size.height) / 2, size.width + extra, size.height});
}

}  // namespace

TimelineToolView::TimelineToolView(const gfx::Rect& frame) : ui::View(frame) {
  likeButton_ = countButton("timeline_tool_like", "timeline_tool_liked");
  commentButton_ = countButton("timeline_tool_comment", nullptr);
  tagButton_ = countButton("timeline_tool_tag", nullptr);

  moreButton_ = std::make_shared<ui::Button>();
  moreButton_->setImage(gfx::Image::named("timeline_tool_more"), ui::ControlStates::Normal);
  // Negative insets widen the hit area by kShareTouchOutset on every side.
  moreButton_->setHitTestEdgeInsets({-kShareTouchOutset, -kShareTouchOutset, -kShareTouchOutset, -kShareTouchOutset});
  moreButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                         fnd::weakBind(anchor_, this, &TimelineToolView::timelineMoreButtonPressed));

  for (const auto& button : {likeButton_, commentButton_, tagButton_, moreButton_}) addSubview(button);
}

void TimelineToolView::setPictureModel(std::shared_ptr<PictureModel> pictureModel) {
  pictureModel_ = std::move(pictureModel);
  const PictureModel empty;
  // With a null model the titles and selection come from a default-constructed model, and the
  // share sheet later still receives null.
  const PictureModel& p = pictureModel_ ? *pictureModel_ : empty;
  likeButton_->setSelected(p.has_liked);
  likeButton_->setTitle(std::to_string(p.likeCount), ui::ControlStates::Normal);
  commentButton_->setTitle(std::to_string(p.commentCount), ui::ControlStates::Normal);
  tagButton_->setTitle(std::to_string(p.tagCount), ui::ControlStates::Normal);
  setNeedsLayout();
}

void TimelineToolView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  // Each count button gets kCountGap extra width to cover its title inset. A like button at x 10
  // that fits at 40 is 45 wide, so the comment button starts at 70.
  placeCentred(*likeButton_, kToolEdge, h, kCountGap);
  placeCentred(*commentButton_, likeButton_->frame().maxX() + kSpacing, h, kCountGap);
  placeCentred(*tagButton_, commentButton_->frame().maxX() + kSpacing, h, kCountGap);
  // The share button's x comes from its fitting width before placeCentred sizes it, so its right
  // edge ends kSpacing from the row's right.
  placeCentred(*moreButton_, w - kSpacing - moreButton_->sizeThatFits({}).width, h, 0);
}

void TimelineToolView::timelineMoreButtonPressed() {
  // The model is passed as kept, null included.
  ShareManager::sharedManager()->showShareSheetWithPicture(pictureModel_);
}

}  // namespace kv
