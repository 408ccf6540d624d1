/*
 * Fills the compact search row from a topic, picture or user. Each setter first forgets all three
 * records, then sets image, title, detail line and follow button. The button's action reads
 * searchType_ and the record the last fill kept, and layoutSubviews narrows the text lines by the
 * button's width.
 */
#include "search/SearchResultViewCell.h"

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/ButtonStyles.h"
#include "base/RoundedCorners.h"
#include "base/TextHelpers.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kTitleY = 11;
constexpr double kLineGap = 3;
// The follow button takes touches this far outside its frame.
constexpr double kFollowTouchMargin = style::kFollowTouchMargin;

// The photo address asking the image service for twice the shown size; none without one.
Text sizedImageURL(const Text& url) {
  // An empty address gives none, so the placeholder stays. For a side of 35, a non-empty address
  // gets ?imageView/1/w/70/h/70 appended.
  if (!url || url->empty()) return std::nullopt;
  const int side = static_cast<int>(2 * SearchResultViewCell::kImageSide);
  return *url + "?imageView/1/w/" + std::to_string(side) + "/h/" + std::to_string(side);
}

std::string trimmedText(const Text& text) { return text ? trimming(*text) : std::string(); }

// The record, or one with nothing set for a null one (which then fills the row with blanks).
template <class M>
const M& orEmpty(const std::shared_ptr<M>& record) {
  // One default-built record per type is shared by every call, so a null record reads as blanks
  // and the returned reference never dangles.
  static const M empty;
  return record ? *record : empty;
}

}  // namespace

std::string SearchResultDistanceText(const Text& distance) {
  // An empty distance names no place either; "米以内" alone would read as a distance.
  if (!distance || distance->empty() || *distance == "(null)") return "";
  if (*distance == "同城") return *distance;
  return *distance + "米以内";
}

SearchResultViewCell::SearchResultViewCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : ThumbnailRowCell(std::move(reuseIdentifier)) {
  followButton_ = std::make_shared<ui::Button>();
  setupFollowButtonWithBackground(*followButton_);
  // The button may outlive the row (a pending unfollow keeps it): the action checks the row.
  followButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           fnd::weakBind(anchor_, this, &SearchResultViewCell::searchFollowPressed));
  followButton_->setHitTestEdgeInsets(
      {-kFollowTouchMargin, -kFollowTouchMargin, -kFollowTouchMargin, -kFollowTouchMargin});
  contentView()->addSubview(followButton_);
}

void SearchResultViewCell::showImage(const Text& url, bool round) {
  auto image = imageView();
  // Corners are removed before they may be added, so a reused row that showed a round user image
  // shows a square one for a topic or picture.
  removeRoundedCorners(*image);
  if (round) addRoundedCorners(*image, kImageSide / 2);
  std::optional<fnd::URL> address;
  if (url) {
    // Text that does not parse as a URL loads no address, leaving the placeholder.
    if (auto parsed = fnd::URL::parse(*url)) address = *parsed;
  }
  svc::setImageWithURL(image, address, gfx::Image::named(kPlaceholderImage));
}

void SearchResultViewCell::showFollowButton(bool shown, bool followed) {
  followButton_->setHidden(!shown);
  // The button is selected only while signed in: a signed-out user sees every record as not
  // followed, whatever its followed flag says.
  followButton_->setSelected(shown && followed && AccountManager::sharedManager()->isAlreadyLogged());
}

void SearchResultViewCell::showRecord(const Text& imageURL, bool round, gfx::Color titleColor, std::string title) {
  showImage(imageURL, round);
  textLabel()->setTextColor(titleColor);
  textLabel()->setText(std::move(title));
  setNeedsLayout();
}

void SearchResultViewCell::setTopicModel(std::shared_ptr<TopicModel> topic) {
  forgetRecords();
  topicModel_ = std::move(topic);
  const TopicModel& t = orEmpty(topicModel_);
  showRecord(sizedImageURL(t.cover), false, kTitleColor, trimmedText(t.theme_name));
  detailTextLabel()->setText(trimmedText(t.desc));
  showFollowButton(true, t.followed);
}

void SearchResultViewCell::setPictureModel(std::shared_ptr<PictureModel> picture) {
  forgetRecords();
  pictureModel_ = std::move(picture);
  const PictureModel& p = orEmpty(pictureModel_);
  const std::string title = trimmedText(p.title);
  // An empty trimmed title falls back to the untrimmed description, then to an empty string.
  showRecord(sizedImageURL(p.src), false, kTitleColor, !title.empty() ? title : p.desc.value_or(""));

  gfx::TextAttributes small;
  small.font = gfx::Font::systemFont(style::kSmallTextSize);
  small.foregroundColor = kDetailColor;
  const std::string prefix = "作者：";
  const std::string owner = p.owner && p.owner->username ? *p.owner->username : "";
  gfx::AttributedString byline(prefix + owner, small);
  gfx::TextAttributes name;
  name.foregroundColor = kAccentColor;
  // The range starts at prefix.size() and spans owner.size(), so only the owner name takes
  // kAccentColor over the small detail style.
  byline.addAttributes(name, {prefix.size(), owner.size()});
  detailTextLabel()->setAttributedText(std::move(byline));
  showFollowButton(false, false);
}

void SearchResultViewCell::setUserModel(std::shared_ptr<UserModel> user) {
  forgetRecords();
  userModel_ = std::move(user);
  const UserModel& u = orEmpty(userModel_);
  showRecord(u.icon, true, kAccentColor, trimmedText(u.username));
  // showDistance_ is read only here, so changing it later has no effect until the next fill.
  detailTextLabel()->setText(showDistance_ ? SearchResultDistanceText(u.distance) : u.desc.value_or(""));

  const auto& me = AccountManager::sharedManager()->userModel();
  // The signed-in user's own row hides the button. The comparison needs both ids present, so a
  // record or account without one shows it.
  const bool isMe = me && me->didudozed && u.didudozed && *me->didudozed == *u.didudozed;
  showFollowButton(!isMe, u.followed);
}

void SearchResultViewCell::forgetRecords() {
  topicModel_.reset();
  pictureModel_.reset();
  userModel_.reset();
}

void SearchResultViewCell::searchFollowPressed() {
  auto global = GlobalManager::sharedManager();
  // searchType_ picks the record: 2 uses topicModel_, 0 does nothing, and any other value uses
  // userModel_. A missing record of that kind makes the tap do nothing, such as a user row whose
  // type was left at 2.
  if (searchType_ == kTopicRow) {
    if (!topicModel_) return;
    if (topicModel_->followed) global->unfollowTopic(topicModel_, followButton_, nullptr);
    else global->followTopic(topicModel_, followButton_, nullptr);
  } else if (searchType_ != kPictureRow) {
    if (!userModel_) return;
    if (userModel_->followed) global->unfollowUser(userModel_, followButton_, nullptr);
    else global->followUser(userModel_, followButton_, nullptr);
  }
}

void SearchResultViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double width = bounds().size.width;
  const double height = bounds().size.height;
  followButton_->sizeToFit();
  const gfx::Size button = followButton_->frame().size;
  followButton_->setFrame({width - button.width - kMargin, (height - button.height) / 2, button.width, button.height});
  // With a 60-point button and a 10-point margin, the lines stop 80 points before the edge: 10
  // between them and the button, and 10 after it.
  layoutThumbnailRow(kTitleY, kLineGap, followButton_->isHidden() ? kMargin : button.width + 2 * kMargin);
}

}  // namespace kv
