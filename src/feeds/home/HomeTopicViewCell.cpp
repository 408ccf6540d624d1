/*
 * Draws one topic tile and sizes the grid. itemSize gives three tiles across the screen.
 * setTopicModel loads the cover, title and card background, and layoutSubviews places the square
 * cover with the title below it. Font sizes, insets and the card image depend on an exact
 * screen-height match with 667 or 736 points; any other height takes the default values. A null
 * topic is replaced by an empty TopicModel, so after setTopicModel the cell holds a model.
 */
#include "feeds/home/HomeTopicViewCell.h"

#include <cfloat>
#include <cmath>

#include "Managers/AccountManager.h"
#include "base/ImageAddress.h"
#include "base/Style.h"
#include "platform/ui/core/screen.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr int kCoverPixels = 300;

double screenHeight() { return ui::Screen::main().bounds().height(); }
// DBL_EPSILON makes this an exact match: a screen even slightly off 667 or 736 counts as neither.
bool isHeight(double height) { return std::fabs(screenHeight() - height) < DBL_EPSILON; }
bool is667() { return isHeight(667); }
bool is736() { return isHeight(736); }

}  // namespace

gfx::Size HomeTopicViewCell::itemSize() {
  const float W = static_cast<float>(ui::Screen::main().bounds().width());
  // For W = 375: (375 − 40) / 3 = 111.6666…, floored to thousandths gives 111.666, and the height
  // is 1.4 × 111.666 ≈ 156.33.
  const float w = std::floor((W - 40.0f) / 3.0f * 1000.0f) / 1000.0f;
  return {w, 1.4f * w};
}

std::string HomeTopicViewCell::cardImageName(const TopicModel& topic) {
  // The "_new" card is chosen only when signed in and the topic has a positive unread count.
  const bool unread = AccountManager::sharedManager()->isAlreadyLogged() && topic.unread > 0;
  // A 667-point screen with unread posts gives "home_topic_cell_bg_i6_new".
  std::string name = is667() ? "home_topic_cell_bg_i6" : "home_topic_cell_bg";
  return unread ? name + "_new" : name;
}

HomeTopicViewCell::HomeTopicViewCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
  backgroundImageView_ = std::make_shared<ui::ImageView>(bounds());
  backgroundImageView_->setBackgroundColor(style::kBackground);
  contentView()->addSubview(backgroundImageView_);
  imageView_ = std::make_shared<ui::ImageView>();
  imageView_->setContentMode(gfx::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  backgroundImageView_->addSubview(imageView_);
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setNumberOfLines(2);
  backgroundImageView_->addSubview(titleLabel_);
}

void HomeTopicViewCell::setTopicModel(std::shared_ptr<TopicModel> topicModel) {
  // Reuse always replaces the previous topic, so an old cover or title cannot linger on a null
  // topic.
  topicModel_ = topicModel ? std::move(topicModel) : std::make_shared<TopicModel>();
  const TopicModel& topic = *topicModel_;
  svc::setImageWithURL(imageView_, imageURLWithAddress(topic.cover, kCoverPixels, kCoverPixels));

  gfx::ParagraphStyle paragraph;
  paragraph.alignment = gfx::TextAlignment::Center;
  paragraph.lineBreakMode = gfx::LineBreakMode::TruncateTail;
  paragraph.lineSpacing = 2;
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(is667() || is736() ? 11.5 : 10);
  attributes.foregroundColor = style::kText;
  attributes.paragraphStyle = paragraph;
  titleLabel_->setAttributedText(gfx::AttributedString(topic.theme_name.value_or(""), attributes));
  backgroundImageView_->setImage(gfx::Image::named(cardImageName(topic)));
  setNeedsLayout();
}

void HomeTopicViewCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  backgroundImageView_->setFrame(contentView()->bounds());
  // s is the cover's side inset and t its top inset: 11.5 and 14.5 on a 667-point screen.
  const double s = is667() ? 11.5 : is736() ? 10 : 9.5;
  const double t = is667() || is736() ? 14.5 : 12;
  const double cw = backgroundImageView_->bounds().width(), ch = backgroundImageView_->bounds().height();
  // The cover is square, as wide as the card less both insets: a 111.666 card with s = 11.5 gives
  // 88.666 at (11.5, 14.5).
  imageView_->setFrame({s, t, cw - 2 * s, cw - 2 * s});
  const double b = imageView_->frame().maxY();
  const gfx::Size fitted = titleLabel_->sizeThatFits({cw - 2 * s, 0});
  const double width = std::min(fitted.width, cw - 2 * s);
  // The title sits centred across the card, its centre 3 points above the middle of the space
  // under the cover. With b = 103.166 and ch = 156.33, that centre is at y = 126.75.
  titleLabel_->setFrame({(cw - width) / 2, b + (ch - b) / 2 - 3 - fitted.height / 2, width, fitted.height});
}

}  // namespace kv
