/*
 * Builds and fills the top item of a picture's detail list. The static helpers derive the
 * description text and the item height from the picture and the screen width alone, using the same
 * attributes and widths that layoutSubviews gives the labels. setPicture fills every subview and
 * starts the photo load. Its callback, photoDidArrive, reveals the pin card and prepares the
 * blurred backdrop only if picture_ still holds the picture that load was for. The pager's scrolls
 * reach scrollViewDidScroll through PagerDelegate, which cross-fades backdrop and pin card and
 * fills or empties the tag cloud. Each tap is handed to GlobalManager.
 */
#include "picture/PictureDetailHeaderViewCell.h"

#include <algorithm>

#include "Managers/GlobalManager.h"
#include "base/AttributedTextMetrics.h"
#include "base/BackSwipe.h"
#include "base/DateText.h"
#include "base/ImageAddress.h"
#include "base/ImageLoadProgress.h"
#include "base/RoundedCorners.h"
#include "base/Style.h"
#include "base/TextHelpers.h"
#include "feeds/cells/TimelineCellParts.h"
#include "feeds/cells/TimelineViewCell.h"
#include "models/RecordModels.h"
#include "picture/PictureLikeUsersViewController.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kHeaderLineSpacing = 3;
constexpr double kHeaderEdge = 10;
// Height bound for measuring the description, so only the W - 20 width limits it and no text is
// cut.
constexpr double kHeaderUnlimitedHeight = 3.4028234663852886e38;
// Height parts: the owner row below the photo (12 + 35 + 10), the topic line's gaps (7 above,
// 15 below; 15 alone without a topic) and the likers block.
constexpr double kOwnerRowHeight = 12 + 35 + 10;
constexpr double kTopicGap = 7;
constexpr double kBottomGap = 15;
constexpr double kLikersHeight = 70;
// Side of each liker avatar in the strip and of the round more button beside it.
constexpr double kStripSide = 25;

// Empty when the picture has no theme or its theme has no name; an empty topic hides the topic
// button and leaves only kBottomGap in the height.
std::string topicName(const PictureModel& picture) {
  return picture.theme ? picture.theme->theme_name.value_or("") : "";
}

// Zero when the separator image did not load, so a missing image collapses the line to no height.
double lineHeight(const ui::ImageView& line) { return line.image() ? line.image()->size().height : 0; }

}  // namespace

// The cell hears its pager through this, so the pager's weak delegate simply lapses with the cell.
class PictureDetailHeaderViewCell::PagerDelegate : public ui::ScrollViewDelegate {
 public:
  explicit PagerDelegate(PictureDetailHeaderViewCell* cell) : cell_(cell) {}
  void scrollViewDidScroll(ui::ScrollView& scrollView) override { cell_->scrollViewDidScroll(scrollView); }

 private:
  // Raw back pointer: the cell owns this delegate through pagerDelegate_, the pager holds it only
  // weakly, and the destructor detaches it, so it is not called after the cell is gone.
  PictureDetailHeaderViewCell* cell_;
};

// --- Texts and height ----------------------------------------------------------------------------

gfx::AttributedString PictureDetailHeaderViewCell::descriptionText(const PictureModel& picture) {
  // contentLabel_ shows this same string and heighForCelltWithPictureModel measures it, so a
  // change to these attributes moves both together.
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kCardTextSize);
  attributes.foregroundColor = style::kText;
  attributes.paragraphStyle = gfx::ParagraphStyle{.lineSpacing = kHeaderLineSpacing};
  return gfx::AttributedString(PictureDescriptionText(picture), attributes);
}

// Integer division drops the remainder: 999 → "999", 1000 → "1k", 12500 → "12k".
std::string PictureDetailHeaderViewCell::moreLikeTitle(std::int64_t likeCount) {
  return likeCount < 1000 ? std::to_string(likeCount) : std::to_string(likeCount / 1000) + "k";
}

double PictureDetailHeaderViewCell::heighForCelltWithPictureModel(const PictureModel& picture) {
  const double W = timeline::screenWidth();
  // Measured at W - 20, the width layoutSubviews gives contentLabel_ (10 points free on each
  // side).
  const double d = heightWithConstraints(descriptionText(picture), {W - 20, kHeaderUnlimitedHeight});
  const std::string topic = topicName(picture);
  const double t = topic.empty() ? kBottomGap
                                 : heightWithFont(topic, gfx::Font::systemFont(style::kBodyTextSize), W - 20) +
                                       kTopicGap + kBottomGap;
  const double l = picture.likeCount >= 1 ? kLikersHeight : 0;
  // Example: W = 375, a description of 40, a topic line of 20 and 3 likes give 375 + 57 + 40 + (20
  // + 7 + 15) + 70 = 584; with no topic and no likes it is 375 + 57 + 40 + 15 = 487.
  return W + kOwnerRowHeight + d + t + l;
}

// --- The cell ------------------------------------------------------------------------------------

PictureDetailHeaderViewCell::PictureDetailHeaderViewCell(const gfx::Rect& frame)
    : ui::CollectionViewCell(frame), pagerDelegate_(std::make_shared<PagerDelegate>(this)) {
  const double W = timeline::screenWidth();
  // The buttons belong to the cell, so their actions cannot outlive it.
  auto action = [this](void (PictureDetailHeaderViewCell::*method)()) {
    return [this, method](ui::Control&) { (this->*method)(); };
  };
  setBackgroundColor(gfx::Color::whiteColor());

  // The photo is a W × W square at the cell's top-left; the tag page sits beside it at x = W
  // inside the pager.
  pictureView_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, W, W});
  pictureView_->setBackgroundColor(style::kPhotoLoading);
  pictureView_->setUserInteractionEnabled(true);

  // The backdrop covers the photo with its tint removed and a 50% black layer on top; it stays
  // hidden until the photo loads or the pager is swiped.
  blurView_ = std::make_shared<svc::BlurView>(pictureView_->bounds());
  blurView_->setTintColor(std::nullopt);
  auto dimming = std::make_shared<ui::View>(blurView_->bounds());
  dimming->setBackgroundColor(gfx::Color::black().withAlpha(0.5));
  dimming->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  blurView_->addSubview(dimming);
  blurView_->setHidden(true);

  // Paging without bounce keeps the offset resting at exactly 0 or one width, which
  // scrollViewDidScroll relies on for its page tests.
  scrollView_ = std::make_shared<ui::ScrollView>();
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setScrollsToTop(false);
  scrollView_->setPagingEnabled(true);
  scrollView_->setBounces(false);
  scrollView_->setDelegate(pagerDelegate_);
  // The pager's pan waits for the screen-edge pan to fail, so a swipe from the left edge goes back
  // rather than turning the page.
  requireScreenEdgePanGestureRecognizerFail(*scrollView_);

  pageControl_ = std::make_shared<ui::PageControl>();
  pageControl_->setCurrentPage(0);

  tagCloudView_ = std::make_shared<TagCloudView>(gfx::Rect{W, 0, W, W});
  tagCloudView_->setTagCloudSelectedBlock([](const std::shared_ptr<TagModel>& tag) {
    if (tag) GlobalManager::sharedManager()->pushRecommendViewWithRecommendModel(RecommendModelWithTag(*tag));
  });
  scrollView_->addSubview(tagCloudView_);

  pinButton_ = std::make_shared<PinCardView>();
  pinButton_->addAction(this, ui::ControlEvent::TouchUpInside, action(&PictureDetailHeaderViewCell::pinButtonPressed));
  pinButton_->setHidden(true);

  avatarButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, kAvatarSide, kAvatarSide});
  addRoundedCorners(*avatarButton_, 18, 0.5, style::kHairline);
  avatarButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           action(&PictureDetailHeaderViewCell::pictureDetailAvatarPressed));

  nameLabel_ = std::make_shared<ui::Label>();
  nameLabel_->setTextAlignment(gfx::TextAlignment::Left);
  nameLabel_->setFont(gfx::Font::systemFont(style::kCardTextSize));
  nameLabel_->setTextColor(style::kAccent);
  nameLabel_->setLineBreakMode(gfx::LineBreakMode::TruncateTail);

  timeLabel_ = std::make_shared<ui::Label>();
  timeLabel_->setFont(gfx::Font::systemFont(style::kCaptionTextSize));
  timeLabel_->setTextColor(style::kSecondaryText);

  contentLabel_ = std::make_shared<ui::Label>();
  contentLabel_->setNumberOfLines(0);

  takeTopicButton_ = std::make_shared<ui::Button>();
  takeTopicButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  takeTopicButton_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
  takeTopicButton_->titleLabel()->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
  takeTopicButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                              action(&PictureDetailHeaderViewCell::takeTopicButtonPressed));
  takeTopicButton_->setHidden(true);

  likeCountLabel_ = std::make_shared<ui::Label>();
  likeCountLabel_->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  likeCountLabel_->setTextColor(style::kSecondaryText);

  likedUsersView_ = std::make_shared<PictureHorizontalView>(gfx::Size{kStripSide, kStripSide}, 5);

  moreLikeButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, kStripSide, kStripSide});
  moreLikeButton_->setBackgroundColor(gfx::Color::whiteColor());
  addRoundedCorners(*moreLikeButton_, kStripSide / 2, 0.5, style::kHairline);
  moreLikeButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kSmallTextSize));
  moreLikeButton_->setTitleColor(style::kAccent, ui::ControlStates::Normal);
  moreLikeButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                             action(&PictureDetailHeaderViewCell::moreLikeButtonPressed));

  // Both separators show the same image; their heights come from it through lineHeight.
  centerLineView_ = std::make_shared<ui::ImageView>(gfx::Image::named("line"));
  bottomLineView_ = std::make_shared<ui::ImageView>(gfx::Image::named("line"));

  // Later views draw over earlier ones: the backdrop over the photo, the pager over both so its
  // tag page covers them, and the page dots and pin card over the pager so they stay visible and
  // tappable.
  for (const ui::ViewPtr& view :
       std::initializer_list<ui::ViewPtr>{pictureView_, blurView_, scrollView_, pageControl_, pinButton_, avatarButton_,
                                          nameLabel_, timeLabel_, contentLabel_, takeTopicButton_, likeCountLabel_,
                                          likedUsersView_, moreLikeButton_, centerLineView_, bottomLineView_})
    contentView()->addSubview(view);
}

// Detaches the delegate so the pager cannot call into this cell once it is destroyed.
PictureDetailHeaderViewCell::~PictureDetailHeaderViewCell() { scrollView_->setDelegate({}); }

void PictureDetailHeaderViewCell::setPicture(std::shared_ptr<PictureModel> picture) {
  // A null picture becomes an empty model, so picture_ is never null after this call.
  picture_ = picture ? std::move(picture) : std::make_shared<PictureModel>();
  const PictureModel& p = *picture_;
  // A reused cell may still show the last picture's backdrop and pin card; they stay hidden until
  // this picture's photo arrives.
  blurView_->setHidden(true);
  pinButton_->setHidden(true);

  // Twice the screen's whole width: the guess screen finds the photo under this address.
  const int side = 2 * static_cast<int>(timeline::screenWidth());
  // weakBind drops the callback once the cell is gone, and `shown` records which picture this load
  // was for, so a load that finishes after reuse is recognised as stale.
  setImageWithURL(pictureView_, imageURLWithAddress(p.src, side, side),
                  fnd::weakBind(this,
                                [shown = picture_](PictureDetailHeaderViewCell& self, const gfx::ImagePtr& image) {
                                  self.photoDidArrive(shown, image != nullptr);
                                }),
                  {kProgressSide, kProgressSide});

  // Without an owner the address is built from an empty Text and the placeholder image stays.
  svc::setImageWithURL(avatarButton_, imageURLWithAddress(p.owner ? p.owner->icon : Text()), ui::ControlStates::Normal,
                       gfx::Image::named("image_placeholder70"));
  nameLabel_->setText(timeline::trimmedUserName(p.owner));
  timeLabel_->setText(stringTimestamp(p.create_time.value_or("")));
  contentLabel_->setAttributedText(descriptionText(p));

  const std::string topic = topicName(p);
  takeTopicButton_->setHidden(topic.empty());
  if (!topic.empty()) takeTopicButton_->setAttributedTitle(timeline::topicLineTitle(topic), ui::ControlStates::Normal);

  const bool liked = p.likeCount >= 1;
  for (const ui::ViewPtr& view : std::initializer_list<ui::ViewPtr>{centerLineView_, likeCountLabel_, likedUsersView_})
    view->setHidden(!liked);
  // The more button appears only when there are more likes than listed users; for example, 12
  // likes with 5 users listed shows it titled "12".
  const bool more = liked && p.likeCount > static_cast<std::int64_t>(p.like_user_list.size());
  moreLikeButton_->setHidden(!more);
  if (liked) {
    likeCountLabel_->setText(std::to_string(p.likeCount) + "人喜欢了：");
    likedUsersView_->setUsers(p.like_user_list);
  }
  if (more) moreLikeButton_->setTitle(moreLikeTitle(p.likeCount), ui::ControlStates::Normal);

  // Without tags there is one page, no dots and no swiping to the tag page.
  pageControl_->setNumberOfPages(hasTags() ? 2 : 1);
  pageControl_->setHidden(!hasTags());
  scrollView_->setScrollEnabled(hasTags());
  setNeedsLayout();
}

void PictureDetailHeaderViewCell::photoDidArrive(const std::shared_ptr<PictureModel>& shown, bool loaded) {
  // A load of the picture shown before, or none at all, leaves pin card and backdrop hidden.
  if (!loaded || shown != picture_) return;
  if (hasGoods()) {
    pinButton_->setHidden(false);
    // The pin card shows the first goods' title with its first character uppercased.
    pinButton_->setText(timeline::firstCharacterUppercased(picture_->goods_list.front()->title.value_or("")));
  }
  if (!hasTags()) return;
  // If the user swiped to the tag page before the photo arrived, the backdrop is shown at once.
  if (pageControl_->currentPage() != 0) {
    blurView_->setHidden(false);
    return;
  }
  // A strong reference keeps the cell alive until the delayed work runs; `shown` is checked again
  // there because the cell may be reused within kBlurDelay.
  auto self = std::static_pointer_cast<PictureDetailHeaderViewCell>(shared_from_this());
  fnd::DispatchQueue::main().after(kBlurDelay, [self, shown] {
    if (shown != self->picture_) return;
    // The blur is rendered once from the loaded photo instead of following it; when ready it is
    // unhidden at alpha 0, so it stays invisible until scrolling raises its alpha.
    self->blurView_->setDynamic(false);
    self->blurView_->updateAsynchronously(true, [self] {
      self->blurView_->setHidden(false);
      self->blurView_->setAlpha(0);
    });
  });
}

void PictureDetailHeaderViewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();

  // Photo and backdrop keep their origins and only take the cell's width as a square.
  pictureView_->setFrame({pictureView_->frame().origin, {w, w}});
  blurView_->setFrame({blurView_->frame().origin, {w, w}});
  scrollView_->setFrame({0, 0, w, w});
  scrollView_->setContentSize({2 * w, w});
  tagCloudView_->setFrame({w, 0, w, w});
  const gfx::Rect photo = pictureView_->frame();

  if (hasGoods()) timeline::placePinCard(*pinButton_, photo.size, *picture_->goods_list.front());

  const gfx::Size dots = pageControl_->frame().size;
  // The page dots keep their own size, centred, with their bottom 10 points above the photo's
  // bottom.
  pageControl_->setFrame({(w - dots.width) / 2, w - 10 - dots.height, dots.width, dots.height});

  // Owner row: avatar 12 below the photo at the 10-point edge, name 5 right of the avatar, time 3
  // below the name.
  avatarButton_->setFrame({kHeaderEdge, photo.maxY() + 12, kAvatarSide, kAvatarSide});
  const gfx::Rect avatar = avatarButton_->frame();
  auto fitLine = [w](ui::View& view, gfx::Point origin) { timeline::fitLineInRow(view, origin, w); };
  fitLine(*nameLabel_, {avatar.maxX() + 5, photo.maxY() + 12});
  fitLine(*timeLabel_, {nameLabel_->frame().x(), nameLabel_->frame().maxY() + 3});

  // The width w - 20 is set before sizeToFit so the text wraps at the width it was measured with;
  // sizeToFit then gives the label the text's height.
  contentLabel_->setFrame({avatar.minX(), avatar.maxY() + 10, w - 20, contentLabel_->frame().height()});
  contentLabel_->sizeToFit();
  const gfx::Rect content = contentLabel_->frame();

  // A long topic is cut at the cell's text width rather than run off its edge.
  takeTopicButton_->sizeToFit();
  const double topicWidth = std::min(takeTopicButton_->frame().width(), w - 20);
  // The topic line starts kTopicGap below the description and is as tall as its title text.
  takeTopicButton_->setFrame({content.minX(), content.maxY() + kTopicGap, topicWidth,
                              takeTopicButton_->titleLabel()->sizeThatFits({}).height});

  const double line = lineHeight(*bottomLineView_);
  bottomLineView_->setFrame({kHeaderEdge, h - line, w - 20, line});

  // The likers block is built upward from the bottom, and only when there are likes; otherwise
  // setPicture has already hidden its views.
  if (!picture_ || picture_->likeCount < 1) return;
  const gfx::Rect strip{kHeaderEdge, h - 12 - kStripSide, likedUsersView_->frame().width(), kStripSide};
  likedUsersView_->setFrame(strip);
  likeCountLabel_->sizeToFit();
  const gfx::Size count = likeCountLabel_->frame().size;
  // Example: h = 584 puts the strip at y = 584 - 12 - 25 = 547; a count label 17 tall goes to 547
  // - 8 - 17 = 522, and a separator 1 tall to 522 - 12 - 1 = 509.
  likeCountLabel_->setFrame({kHeaderEdge, strip.minY() - 8 - count.height, count.width, count.height});
  // The more button keeps its size and sits 5 points right of the strip, level with its top.
  moreLikeButton_->setFrame({{strip.maxX() + 5, strip.minY()}, moreLikeButton_->frame().size});
  centerLineView_->setFrame({kHeaderEdge, likeCountLabel_->frame().minY() - 12 - lineHeight(*centerLineView_), w - 20,
                             lineHeight(*centerLineView_)});
}

// --- The pager -----------------------------------------------------------------------------------

void PictureDetailHeaderViewCell::scrollViewDidScroll(ui::ScrollView& scrollView) {
  const double width = scrollView.bounds().width();
  // Before its first layout the pager has no width: there is no page to speak of.
  if (width <= 0) return;
  // p runs from 0 on the photo page to 1 on the tag page; with width 375 and offset 187.5, p = 0.5
  // and backdrop and pin card are both half visible.
  const double p = scrollView.contentOffset().x / width;
  blurView_->setHidden(false);
  blurView_->setAlpha(p);
  pinButton_->setAlpha(1 - p);
  // Only resting positions match these exact tests; in between, only the alphas change.
  if (p == 1) {
    pageControl_->setCurrentPage(1);
    tagCloudView_->setTagsArray(picture_ ? picture_->tags : ModelList<TagModel>{});
  } else if (p == 0) {
    pageControl_->setCurrentPage(0);
    tagCloudView_->removeAllTags();
    blurView_->setHidden(true);
  }
}

void PictureDetailHeaderViewCell::turnToTagPage() {
  // Swiping is enabled and two dots are shown even for a picture without tags; hiddenTagCloudView
  // undoes this.
  scrollView_->setScrollEnabled(true);
  scrollView_->setContentOffset({scrollView_->bounds().width(), 0}, true);
  pageControl_->setNumberOfPages(2);
  pageControl_->setHidden(false);
}

void PictureDetailHeaderViewCell::updateTags(const std::optional<ModelList<TagModel>>& tags) {
  turnToTagPage();
  // The given list fills the cloud at once; when the animation reaches page 1, scrollViewDidScroll
  // refills it with picture_->tags.
  if (tags) tagCloudView_->setTagsArray(*tags);
}

void PictureDetailHeaderViewCell::showTagCloudView() { turnToTagPage(); }

void PictureDetailHeaderViewCell::hiddenTagCloudView() {
  // A picture with tags keeps its tag page; otherwise returning to offset 0 lets
  // scrollViewDidScroll empty the cloud and hide the backdrop.
  if (hasTags()) return;
  scrollView_->setContentOffset({0, 0}, true);
  scrollView_->setScrollEnabled(false);
  pageControl_->setNumberOfPages(1);
  pageControl_->setHidden(true);
}

// --- Taps ----------------------------------------------------------------------------------------

void PictureDetailHeaderViewCell::pictureDetailAvatarPressed() {
  // Before the first setPicture, picture_ is null and the taps do nothing.
  if (picture_) GlobalManager::sharedManager()->pushProfileViewWithUserModel(picture_->owner);
}

void PictureDetailHeaderViewCell::pinButtonPressed() {
  // Opens the goods page of the first goods, the one the pin card shows.
  if (hasGoods())
    GlobalManager::sharedManager()->pushGoodsDetailViewWithPictureId(picture_->picid, picture_->goods_list.front());
}

void PictureDetailHeaderViewCell::takeTopicButtonPressed() {
  if (picture_) GlobalManager::sharedManager()->pushTopicDetailViewWithTopicModel(picture_->theme);
}

void PictureDetailHeaderViewCell::moreLikeButtonPressed() {
  if (!picture_) return;
  // The likers list is given the picture id and its total count.
  GlobalManager::sharedManager()->pushOnCurrentNavigation(
      std::make_shared<PictureLikeUsersViewController>(picture_->picid, picture_->likeCount));
}

}  // namespace kv
