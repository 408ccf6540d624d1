/*
 * Builds and measures one row of the friends' activity list. ActivityDescriptionAttributedText
 * makes the row's text, and both heighForCelltWithActivityModel and layoutSubviews wrap it at the
 * width textWidth gives for the kind. The row is laid out top to bottom: the text, then the time
 * kGap below it, then at most one extra (chips, goods line or strip) kGap below the time. The
 * measure adds kTextFrame and one extra's height to the text height, so a change to the layout's
 * spacing must be matched there. setActivity picks which parts show by the kind, and the three
 * press handlers hand each tap to GlobalManager.
 */
#include "feeds/cells/HomeActivityViewCell.h"

#include <algorithm>

#include "Managers/GlobalManager.h"
#include "base/AttributedTextMetrics.h"
#include "base/DateText.h"
#include "base/ImageAddress.h"
#include "base/RoundedCorners.h"
#include "base/ScreenSize.h"
#include "base/Style.h"
#include "feeds/cells/TimelineCellParts.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/ui/core/screen.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kTop = 15;
constexpr double kGap = 10;
// The text and the time take the text's height plus this; extras add their own height and 15.
constexpr double kTextFrame = 46;
constexpr double kExtraBottom = 15;
constexpr double kGoodsLineHeight = 16;
// The thumbnail is asked for at this many pixels a side.
constexpr int kThumbnailPixels = 80;

// Every kind but followed-topic and user-tags has a thumbnail place, including kinds the row has
// no words for.
bool hasThumbnailPlace(std::int64_t kind) { return kind != kActivityTopicFollowed && kind != kActivityUserTagsAdded; }
bool showsChips(std::int64_t kind) { return kind == kActivityTagGiven || kind == kActivityUserTagsAdded; }
bool showsStrip(const ActivityModel& activity) {
  return activity.event_type == kActivityTopicFollowed && !activity.pictures.empty();
}
bool showsGoods(const ActivityModel& activity) {
  return activity.event_type == kActivityGoodsRecorded && activity.goods;
}

// The width the text wraps at: beside the thumbnail's place, or the whole width right of the
// avatar for the kinds without one.
double textWidth(std::int64_t kind) { return screenWidth() - (hasThumbnailPlace(kind) ? 108 : 63); }

// Everything right of the avatar.
double extrasWidth() { return screenWidth() - 63; }

// An unknown kind gives an empty action, so the text is the name and two spaces, and the colouring
// loop skips the action.
const char* actionWords(std::int64_t kind) {
  switch (kind) {
    case kActivityTagGiven: return "对好物表态了";
    case kActivityTopicJoined: return "参与了话题";
    case kActivityTopicFollowed: return "关注了话题";
    case kActivityTopicCreated: return "创建了话题";
    case kActivityUserTagsAdded: return "添加了个性标签";
    case kActivityGoodsRecorded: return "记录了好物";
    default: return "";
  }
}

gfx::TextAttributes activityColour(gfx::Color color) {
  gfx::TextAttributes attributes;
  attributes.foregroundColor = color;
  return attributes;
}

}  // namespace

// A missing user, a missing username and an empty username all fall back to the anonymous name.
gfx::AttributedString ActivityDescriptionAttributedText(const ActivityModel& activity) {
  const std::string name = activity.user && activity.user->username && !activity.user->username->empty()
                               ? *activity.user->username
                               : "匿名";
  const std::string action = actionWords(activity.event_type);
  const bool topicKind = activity.event_type == kActivityTopicJoined || activity.event_type == kActivityTopicFollowed ||
                         activity.event_type == kActivityTopicCreated;
  // The topic line appears only for the three topic kinds with a theme present; a theme without a
  // name still gives "\n#".
  const std::string topic = topicKind && activity.theme ? "\n#" + activity.theme->theme_name.value_or("")
                                                        : std::string();

  gfx::TextAttributes whole;
  whole.font = gfx::Font::systemFont(style::kCardTextSize);
  whole.paragraphStyle = gfx::ParagraphStyle{.lineSpacing = 3, .lineBreakMode = gfx::LineBreakMode::CharWrap};
  // The pieces are joined with single spaces, so a topic line is always preceded by a space before
  // its line break.
  gfx::AttributedString text(name + " " + action + " " + topic, whole);

  // Each piece is coloured where it stands, looked for after the one before it, so a name that
  // happens to hold the action words does not take their activityColour.
  size_t from = 0;
  for (const auto& [piece, color] :
       {std::pair{&name, style::kAccent}, {&action, style::kText}, {&topic, style::kAccent}}) {
    if (piece->empty()) continue;
    const size_t at = text.text().find(*piece, from);
    // A piece not found after the previous one is left in the default colour, and the search point
    // does not move.
    if (at == std::string::npos) continue;
    text.addAttributes(activityColour(color), {at, piece->size()});
    from = at + piece->size();
  }
  return text;
}

double HomeActivityViewCell::stripItemSide() { return (screenWidth() - 53 - 10 - 12) / 5; }

// The order of the tests decides which single extra is measured. A followed-topic activity with
// pictures adds the strip, the chip kinds add the chips' wrapped height, and a recorded-goods
// activity with goods adds the 16-point line, each plus 15. For example, a 40-point text gives
// base 86, and with a strip on a 375-point screen 86 + 60 + 15 = 161.
double HomeActivityViewCell::heighForCelltWithActivityModel(const ActivityModel& activity) {
  const std::int64_t kind = activity.event_type;
  const double t = heightWithConstraints(ActivityDescriptionAttributedText(activity),
                                         {textWidth(kind), 3.4028234663852886e38});
  const double base = t + kTextFrame;
  if (showsStrip(activity)) return base + stripItemSide() + kExtraBottom;
  if (showsChips(kind))
    return base +
           TagItemsDisplayView::heightForDisplayView(activity.tags, extrasWidth(),
                                                     TagItemsDisplayView::kDefaultItemHeight,
                                                     gfx::Font::systemFont(TagItemsDisplayView::kDefaultFontSize)) +
           kExtraBottom;
  if (showsGoods(activity)) return base + kGoodsLineHeight + kExtraBottom;
  // Only rows without an extra get the minimum: a 20-point text gives base 66 and the row is
  // raised to 82. The result passes through float.
  return static_cast<float>(std::max(base, kMinimumHeight));
}

HomeActivityViewCell::HomeActivityViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setBackgroundColor(style::kBackground);

  avatarButton_ = std::make_shared<ui::Button>(gfx::Rect{10, kTop, kAvatarSide, kAvatarSide});
  addRoundedCorners(*avatarButton_, kAvatarSide / 2, 3, gfx::Color::whiteColor());
  avatarButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           fnd::weakBind(anchor_, this, &HomeActivityViewCell::avatarViewPressed));

  contentLabel_ = std::make_shared<ui::Label>();
  contentLabel_->setNumberOfLines(0);

  timeLabel_ = std::make_shared<ui::Label>();
  timeLabel_->setFont(gfx::Font::systemFont(style::kCaptionTextSize));
  timeLabel_->setTextColor(style::kSecondaryText);

  // A tap on the thumbnail is a tap on the row.
  rightImageButton_ = std::make_shared<ui::Button>();
  rightImageButton_->setUserInteractionEnabled(false);

  const double side = stripItemSide();
  // The strip's items are square, stripItemSide on each side, kStripSpace apart; the item size is
  // fixed when the row is made.
  pictureView_ = std::make_shared<PictureHorizontalView>(gfx::Size{side, side}, kStripSpace);

  tagDispalyView_ = std::make_shared<TagItemsDisplayView>(gfx::Rect{0, 0, extrasWidth(), 0});
  // The handler is static, so a chip tap needs only the tag and not the row.
  tagDispalyView_->setTagItemAction(&HomeActivityViewCell::tagItemPressed);

  pinButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, extrasWidth(), kGoodsLineHeight});
  pinButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  pinButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kCardTextSize));
  pinButton_->setTitleColor(style::kAccent, ui::ControlStates::Normal);
  pinButton_->setImage(gfx::Image::named("picture_detail_toolbar_pinned"), ui::ControlStates::Normal);
  pinButton_->setTitleEdgeInsets({0, 5, 0, 0});
  pinButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                        fnd::weakBind(anchor_, this, &HomeActivityViewCell::activityPinButtonPressed));
  pinButton_->setHitTestEdgeInsets({-10, -10, -10, -10});

  // All seven parts are added once; setActivity only hides or shows them, so a reused row never
  // adds views again.
  for (const ui::ViewPtr& view : std::initializer_list<ui::ViewPtr>{
           avatarButton_, contentLabel_, timeLabel_, rightImageButton_, pictureView_, tagDispalyView_, pinButton_})
    contentView()->addSubview(view);
}

void HomeActivityViewCell::setActivity(std::shared_ptr<ActivityModel> activity) {
  // A null activity is replaced by an empty model, so activity_ is never null after this call.
  // Every part then shows the defaults of an empty model.
  activity_ = activity ? std::move(activity) : std::make_shared<ActivityModel>();
  const ActivityModel& a = *activity_;
  const std::int64_t kind = a.event_type;

  svc::setImageWithURL(avatarButton_, imageURLWithAddress(a.user ? a.user->icon : Text()), ui::ControlStates::Normal,
                       gfx::Image::named("image_placeholder70"));

  // A kind with a thumbnail place but no pictures hides the thumbnail, and the text still wraps at
  // the narrower width.
  const bool thumbnail = hasThumbnailPlace(kind) && !a.pictures.empty();
  rightImageButton_->setHidden(!thumbnail);
  if (thumbnail) {
    const Text src = a.pictures.front() ? a.pictures.front()->src : Text();
    svc::setImageWithURL(rightImageButton_, imageURLWithAddress(src, kThumbnailPixels, kThumbnailPixels),
                         ui::ControlStates::Normal);
  } else {
    // The row is reused, so the thumbnail's image load is cancelled whenever this activity shows
    // none.
    svc::cancelImageLoad(*rightImageButton_, ui::ControlStates::Normal);
  }

  pictureView_->setHidden(!showsStrip(a));
  if (showsStrip(a)) pictureView_->setPictures(a.pictures);

  contentLabel_->setAttributedText(ActivityDescriptionAttributedText(a));

  tagDispalyView_->setHidden(!showsChips(kind));
  if (showsChips(kind)) tagDispalyView_->setTagsData(a.tags);

  pinButton_->setHidden(!showsGoods(a));
  if (showsGoods(a)) pinButton_->setTitle(a.goods->title, ui::ControlStates::Normal);

  timeLabel_->setText(stringTimestamp(a.create_time.value_or("")));
  // The frames depend on which parts are shown, so they are only placed in layoutSubviews.
  setNeedsLayout();
}

void HomeActivityViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = bounds().size.width;
  // Before any activity is set, kind 0 has a thumbnail place, so the text wraps at the narrow
  // width.
  const std::int64_t kind = activity_ ? activity_->event_type : 0;
  avatarButton_->setFrame({10, kTop, kAvatarSide, kAvatarSide});
  rightImageButton_->setFrame({w - kAvatarSide - 10, kTop, kAvatarSide, kAvatarSide});

  // The frame fixes the wrap width with a zero height, and sizeToFit then gives the height of the
  // wrapped text.
  contentLabel_->setFrame({kContentX, kTop, textWidth(kind), 0});
  contentLabel_->sizeToFit();
  timeLabel_->sizeToFit();
  // The time goes kGap below the bottom of the text, however many lines the text takes.
  timeLabel_->setFrame({{kContentX, contentLabel_->frame().maxY() + kGap}, timeLabel_->frame().size});

  const double extrasY = timeLabel_->frame().maxY() + kGap;
  if (!tagDispalyView_->isHidden()) tagDispalyView_->setFrame({{kContentX, extrasY}, tagDispalyView_->frame().size});
  // The goods line is placed by kind alone; when it is hidden, placing it changes nothing on
  // screen.
  if (kind == kActivityGoodsRecorded) pinButton_->setFrame({{kContentX, extrasY}, pinButton_->frame().size});
  // The strip keeps the width setPictures gave it and takes its height from stripItemSide.
  if (activity_ && showsStrip(*activity_))
    pictureView_->setFrame({kContentX, extrasY, pictureView_->frame().size.width, stripItemSide()});
}

void HomeActivityViewCell::avatarViewPressed() {
  // The taps happen only on a shown row, so activity_ has normally been set before them.
  if (activity_) GlobalManager::sharedManager()->pushProfileViewWithUserModel(activity_->user);
}

void HomeActivityViewCell::activityPinButtonPressed() {
  if (!activity_) return;
  // Without a picture there is no goods page to open: the push refuses a none id.
  Text pictureId = !activity_->pictures.empty() && activity_->pictures.front() ? activity_->pictures.front()->picid
                                                                               : Text();
  GlobalManager::sharedManager()->pushGoodsDetailViewWithPictureId(pictureId, activity_->goods);
}

// A null tag, or a tag RecommendModelWithTag gives no model for, opens nothing.
void HomeActivityViewCell::tagItemPressed(const std::shared_ptr<TagModel>& tag) {
  if (!tag) return;
  if (auto recommend = RecommendModelWithTag(*tag))
    GlobalManager::sharedManager()->pushRecommendViewWithRecommendModel(recommend);
}

}  // namespace kv
