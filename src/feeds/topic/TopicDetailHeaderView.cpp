/*
 * Builds the topic detail header. Title and description run from the top. The owner's avatar,
 * name, creator caption and the follow button sit just above a bottom bar, which holds a divider,
 * a share button and a two-segment list/grid switch. HeightForHeaderWithTopicModel measures with
 * the same fonts, width and gaps that layoutSubviews uses, so the header should be given that
 * height. setTopicModel fills every control and asks for layout. Layout places the text from the
 * top down and the avatar row and bar from the bottom up. Button taps go to the managers for the
 * profile, sharing and following. Segment changes go to topicStyleChangeAction_.
 */
#include "feeds/topic/TopicDetailHeaderView.h"

#include <algorithm>
#include <limits>

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "Managers/ShareManager.h"
#include "base/AttributedTextMetrics.h"
#include "base/ImageAddress.h"
#include "base/RoundedCorners.h"
#include "base/Style.h"
#include "base/TextHelpers.h"
#include "platform/graphics/font.h"
#include "platform/ui/core/screen.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kMargin = 15;
constexpr double kAvatarSide = 30;
// The fixed part of the header's height, before the title and description are added.
constexpr double kBaseHeight = 89;
constexpr double kTitleGap = 7;
constexpr gfx::Size kSegmentSize{90, 44};

// The description as shown and measured; a topic without one has an empty one.
gfx::AttributedString descriptionText(const TopicModel& topic) {
  gfx::ParagraphStyle paragraph;
  // Display and measurement both go through this function, so the 2-point line spacing is counted
  // in the height as well.
  paragraph.lineSpacing = 2;
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kCardTextSize);
  attributes.foregroundColor = style::kText;
  attributes.paragraphStyle = paragraph;
  return gfx::AttributedString(topic.desc.value_or(""), attributes);
}

std::shared_ptr<ui::Label> makeLabel(double fontSize, gfx::Color color) {
  auto label = std::make_shared<ui::Label>();
  label->setFont(gfx::Font::systemFont(fontSize));
  label->setTextColor(color);
  return label;
}

// `view` sized to fit within `width` (unlimited height).
gfx::Size fittedSize(ui::View& view, double width) {
  // The height is left unbounded, so a label with any number of lines gets its full height.
  return view.sizeThatFits({width, std::numeric_limits<double>::max()});
}

}  // namespace

TopicDetailHeaderView::TopicDetailHeaderView(const gfx::Rect& frame) : ui::CollectionReusableView(frame) {
  setBackgroundColor(gfx::Color::whiteColor());
  titleLabel_ = makeLabel(style::kTitleTextSize, style::kAccent);
  // Zero lines lets the title wrap; its height is measured again at each layout.
  titleLabel_->setNumberOfLines(0);
  descLabel_ = makeLabel(style::kCardTextSize, style::kText);
  descLabel_->setNumberOfLines(0);

  avatarButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, kAvatarSide, kAvatarSide});
  avatarButton_->setBackgroundColor(style::kPhotoLoading);
  // A corner radius of half the 30-point side makes the avatar round.
  addRoundedCorners(*avatarButton_, kAvatarSide / 2, 1, style::kHairline);
  nameLabel_ = makeLabel(style::kCardTextSize, style::kAccent);
  creatorLabel_ = makeLabel(style::kCaptionTextSize, style::kSecondaryText);
  creatorLabel_->setText(kCreatorText);

  followButton_ = std::make_shared<ui::Button>();
  followButton_->setBackgroundImage(gfx::Image::named("topic_header_button_follow"), ui::ControlStates::Normal);
  // The Selected state shows the followed image, title and colour, so toggling selection swaps the
  // whole look.
  followButton_->setBackgroundImage(gfx::Image::named("topic_header_button_followed"), ui::ControlStates::Selected);
  followButton_->setTitle(kFollowTitle, ui::ControlStates::Normal);
  followButton_->setTitle(kFollowedTitle, ui::ControlStates::Selected);
  followButton_->setTitleColor(style::kGreen, ui::ControlStates::Normal);
  followButton_->setTitleColor(style::kSecondaryText, ui::ControlStates::Selected);
  followButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kCardTextSize));

  lineView_ = std::make_shared<ui::ImageView>(gfx::Image::named("line"));
  shareButton_ = std::make_shared<ui::Button>();
  shareButton_->setImage(gfx::Image::named("topic_header_button_share"), ui::ControlStates::Normal);

  segmentedControl_ = std::make_shared<svc::SegmentedControl>(
      std::vector<gfx::ImagePtr>{gfx::Image::named("topic_detail_list_normal"),
                                 gfx::Image::named("topic_detail_grid_normal")},
      std::vector<gfx::ImagePtr>{gfx::Image::named("topic_detail_list_selected"),
                                 gfx::Image::named("topic_detail_grid_selected")},
      gfx::Rect{{0, 0}, kSegmentSize});
  segmentedControl_->setSelectionStyle(svc::SegmentedControl::SelectionStyle::FullWidthStripe);
  segmentedControl_->setSelectionIndicatorLocation(svc::SegmentedControl::IndicatorLocation::Down);
  segmentedControl_->setSelectionIndicatorHeight(3);
  segmentedControl_->setSelectionIndicatorColor(style::kAccent);
  // The first segment matches the first image pair, the list icon.
  segmentedControl_->setSelectedSegmentIndex(0);

  for (const auto& view :
       std::initializer_list<ui::ViewPtr>{titleLabel_, descLabel_, avatarButton_, nameLabel_, creatorLabel_,
                                          followButton_, lineView_, shareButton_, segmentedControl_})
    addSubview(view);

  // The controls are this view's own, so their actions never outlive it.
  auto bind = [this](ui::Control& control, ui::ControlEvents events, void (TopicDetailHeaderView::*method)()) {
    // Registered with this view as the target; the lambda calls the given member function on it.
    control.addAction(this, events, [this, method](ui::Control&) { (this->*method)(); });
  };
  bind(*avatarButton_, ui::ControlEvent::TouchUpInside, &TopicDetailHeaderView::avatarButtonPressed);
  bind(*followButton_, ui::ControlEvent::TouchUpInside, &TopicDetailHeaderView::topicDetailFollowPressed);
  bind(*shareButton_, ui::ControlEvent::TouchUpInside, &TopicDetailHeaderView::topicHeaderShareButtonPressed);
  bind(*segmentedControl_, ui::ControlEvent::ValueChanged, &TopicDetailHeaderView::segmentedControlChange);
}

double TopicDetailHeaderView::HeightForHeaderWithTopicModel(const TopicModel* topic) {
  if (!topic) return 0;
  // On a 375-point screen the text width is 375 - 30 = 345, the same width layoutSubviews uses.
  const double width = ui::Screen::main().bounds().width() - 2 * kMargin;
  double height = kBaseHeight;
  if (topic->theme_name && !topic->theme_name->empty())
    height += heightWithFont(*topic->theme_name, gfx::Font::systemFont(style::kTitleTextSize), width) + kMargin;
  const double desc = heightWithConstraints(descriptionText(*topic), {width, std::numeric_limits<double>::max()});
  // Example: a 20-point title and a 36-point description give 89 + (20 + 15) + (36 + 7 + 10) =
  // 177. With no description, 15 is added instead.
  return height + (desc > 0 ? desc + kTitleGap + 10 : kMargin);
}

void TopicDetailHeaderView::setTopicModel(std::shared_ptr<TopicModel> topic) {
  topicModel_ = std::move(topic);
  // A null topic is shown as an empty one, so a reused header has every label cleared instead of
  // keeping old text.
  const TopicModel empty;
  const TopicModel& shown = topicModel_ ? *topicModel_ : empty;
  titleLabel_->setText(shown.theme_name.value_or(""));
  descLabel_->setAttributedText(descriptionText(shown));
  svc::setImageWithURL(avatarButton_, shown.owner ? imageURLWithAddress(shown.owner->icon) : std::nullopt,
                       ui::ControlStates::Normal);
  nameLabel_->setText(shown.owner ? shown.owner->username.value_or("") : "");
  // Official topics have no follow button.
  followButton_->setHidden(shown.official);
  // Signed out, nothing reads as followed, whatever the record says.
  followButton_->setSelected(AccountManager::sharedManager()->isAlreadyLogged() && shown.followed);
  setNeedsLayout();
}

void TopicDetailHeaderView::layoutSubviews() {
  ui::CollectionReusableView::layoutSubviews();
  const double width = bounds().width();
  const double height = bounds().height();
  const double textWidth = width - 2 * kMargin;

  const gfx::Size title = fittedSize(*titleLabel_, textWidth);
  titleLabel_->setFrame({kMargin, kMargin, title.width, title.height});
  const gfx::Size desc = fittedSize(*descLabel_, textWidth);
  // Without a title, the description starts at the top margin instead of 7 points under the title.
  descLabel_->setFrame(
      {kMargin, title.height > 0 ? titleLabel_->frame().maxY() + kTitleGap : kMargin, desc.width, desc.height});

  // The avatar row ends kMargin above the bottom bar, measured from the current bounds.
  const double creatorBottom = height - kBottomBarHeight - kMargin;
  avatarButton_->setFrame({kMargin, creatorBottom - kAvatarSide, kAvatarSide, kAvatarSide});
  // A {0, 0} size asks for each control's natural size.
  const gfx::Size follow = followButton_->sizeThatFits({0, 0});
  followButton_->setFrame({width - kMargin - follow.width, creatorBottom - follow.height, follow.width, follow.height});

  const double avatarRight = avatarButton_->frame().maxX();
  const double avatarMid = avatarButton_->frame().midY();
  const gfx::Size name = nameLabel_->sizeThatFits({0, 0});
  const double nameX = avatarRight + 5;
  // The name sits above the avatar's midline and is clipped to end 5 points before the follow
  // button. The caption starts 3 points below the midline.
  nameLabel_->setFrame(
      {nameX, avatarMid - name.height, std::min(name.width, followButton_->frame().minX() - nameX - 5), name.height});
  const gfx::Size creator = creatorLabel_->sizeThatFits({0, 0});
  creatorLabel_->setFrame({avatarRight + 5, avatarMid + 3, creator.width, creator.height});

  // Without the "line" image, the divider falls back to half a point.
  const double lineHeight = lineView_->image() ? lineView_->image()->size().height : 0.5;
  lineView_->setFrame({kMargin, height - 44.5, textWidth, lineHeight});
  const gfx::Size share = shareButton_->sizeThatFits({0, 0});
  // The share button is centred vertically in the bottom bar.
  shareButton_->setFrame({kMargin, height - kBottomBarHeight / 2 - share.height / 2, share.width, share.height});
  // The switch is flush right, with its top on the bottom bar's top edge.
  segmentedControl_->setFrame(
      {width - kMargin - kSegmentSize.width, height - kBottomBarHeight, kSegmentSize.width, kSegmentSize.height});
}

void TopicDetailHeaderView::avatarButtonPressed() {
  // A topic with no owner makes the avatar tap do nothing.
  if (topicModel_ && topicModel_->owner)
    GlobalManager::sharedManager()->pushProfileViewWithUserModel(topicModel_->owner);
}

void TopicDetailHeaderView::topicHeaderShareButtonPressed() {
  if (topicModel_) ShareManager::sharedManager()->showShareSheetWithTopic(topicModel_);
}

void TopicDetailHeaderView::topicDetailFollowPressed() {
  if (!topicModel_) return;
  auto manager = GlobalManager::sharedManager();
  // The choice follows the record's followed flag, not the button's state. Signed out, the button
  // never shows as selected even when the flag is true.
  if (topicModel_->followed) manager->unfollowTopic(topicModel_, followButton_, nullptr);
  else manager->followTopic(topicModel_, followButton_, nullptr);
}

void TopicDetailHeaderView::segmentedControlChange() {
  // Passes the new index, 0 for list and 1 for grid. With no action set, the change is ignored.
  if (topicStyleChangeAction_) topicStyleChangeAction_(segmentedControl_->selectedSegmentIndex());
}

}  // namespace kv
