/*
 * Lays out the feature card: a tappable white card inset by the margin, a centred badge at its
 * top, and a square picture at y 40 whose side is the card's width less two margins. The fade and
 * three white labels sit inside the picture. setArticle fills the texts and asks for layout, and
 * layoutSubviews then sizes the labels and stacks them upward from the picture's foot.
 */
#include "feeds/discover/DiscoverFeatureHeaderView.h"

#include "base/DateText.h"
#include "base/ImageAddress.h"
#include "base/ImageLoadProgress.h"
#include "feeds/cells/TimelineCellParts.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"

namespace kv {

namespace {

constexpr double kHeaderMargin = style::kCellMargin;
// The picture's top inside the card, below the badge, which starts one margin down and is 20 high.
constexpr double kPictureTop = 40;

// Centred labels wrap with no line limit and centre each line; the date label keeps one line.
void setupWhiteLabel(ui::Label& label, double fontSize, bool bold, bool centred) {
  label.setFont(bold ? gfx::Font::boldSystemFont(fontSize) : gfx::Font::systemFont(fontSize));
  label.setTextColor(gfx::Color::whiteColor());
  if (centred) {
    label.setNumberOfLines(0);
    label.setTextAlignment(gfx::TextAlignment::Center);
  }
}

}  // namespace

DiscoverFeatureHeaderView::DiscoverFeatureHeaderView(const gfx::Rect& frame) : ui::CollectionReusableView(frame) {
  const double w = frame.width(), h = frame.height();
  cardView_ = std::make_shared<ui::Control>(
      gfx::Rect{kHeaderMargin, kHeaderMargin, w - 2 * kHeaderMargin, h - kHeaderMargin});
  cardView_->setBackgroundColor(gfx::Color::whiteColor());
  timeline::applyCardShadow(*cardView_);
  cardView_->addAction(this, ui::ControlEvent::TouchUpInside,
                       fnd::weakBind(anchor_, this, &DiscoverFeatureHeaderView::contentViewPressed));
  addSubview(cardView_);
  // With a 375-wide frame and a margin of 10, for example, the card is 355 wide and the picture
  // square 335.
  const double c = cardView_->frame().width();

  // (c - 65) / 2 centres the badge across the card.
  badgeLabel_ = std::make_shared<ui::Label>(
      gfx::Rect{(c - kBadgeSize.width) * 0.5, kHeaderMargin, kBadgeSize.width, kBadgeSize.height});
  badgeLabel_->setBackgroundColor(kBadgeColor);
  badgeLabel_->layer().setCornerRadius(4);
  // Clipping lets the corner radius cut the badge's background colour.
  badgeLabel_->setClipsToBounds(true);
  badgeLabel_->setTextAlignment(gfx::TextAlignment::Center);
  badgeLabel_->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  badgeLabel_->setTextColor(gfx::Color::whiteColor());
  badgeLabel_->setText(kBadgeText);
  cardView_->addSubview(badgeLabel_);

  const double s = c - 2 * kHeaderMargin;
  imageView_ = std::make_shared<ui::ImageView>(gfx::Rect{kHeaderMargin, kPictureTop, s, s});
  imageView_->setBackgroundColor(style::kPhotoLoading);
  // The cover fills the square whatever its shape.
  imageView_->setContentMode(gfx::ContentMode::ScaleAspectFill);
  imageView_->setClipsToBounds(true);
  cardView_->addSubview(imageView_);

  // The fade is placed in the picture's own coordinates, so it covers the bottom kFadeHeight of
  // the square whatever the card's size.
  fadeView_ = std::make_shared<ui::ImageView>(gfx::Rect{0, s - kFadeHeight, s, kFadeHeight});
  fadeView_->setImage(gfx::Image::named(kFadeImage));
  imageView_->addSubview(fadeView_);

  // Only the width matters here: it is the wrap width; layoutSubviews sets the real frames.
  titleLabel_ = std::make_shared<ui::Label>(gfx::Rect{0, 0, s - 2 * kHeaderMargin, 0});
  setupWhiteLabel(*titleLabel_, 24, true, true);
  imageView_->addSubview(titleLabel_);
  descLabel_ = std::make_shared<ui::Label>(gfx::Rect{0, 0, s - 2 * kHeaderMargin, 0});
  setupWhiteLabel(*descLabel_, 13, false, true);
  imageView_->addSubview(descLabel_);
  timeLabel_ = std::make_shared<ui::Label>();
  setupWhiteLabel(*timeLabel_, 13, false, false);
  imageView_->addSubview(timeLabel_);
}

void DiscoverFeatureHeaderView::setArticle(std::shared_ptr<ArticleModel> article) {
  article_ = std::move(article);
  static const ArticleModel none;
  // A null article is shown through a default-made model, so a reused header is cleared instead of
  // keeping the last article's texts.
  const ArticleModel& a = article_ ? *article_ : none;
  setImageProgressWithURL(imageView_, imageURLWithAddress(a.cover), nullptr);
  titleLabel_->setText(a.title.value_or(""));
  descLabel_->setText(a.desc.value_or(""));
  timeLabel_->setText(stringIssueDate(a.create_time));
  // New texts change the label sizes, so the stack has to be laid out again.
  setNeedsLayout();
}

void DiscoverFeatureHeaderView::contentViewPressed() {
  // The block is copied first and runs only when one is set; with none, a tap does nothing.
  if (auto block = clicked_) block();
}

const fnd::DateFormatter& DiscoverFeatureHeaderView::cachedDateFormatter() { return issueDateFormatter(); }

void DiscoverFeatureHeaderView::layoutSubviews() {
  ui::CollectionReusableView::layoutSubviews();
  // Works in the picture's coordinates: s is its side and the labels wrap at s less two margins.
  const double s = imageView_->bounds().width();
  const double wrap = s - 2 * kHeaderMargin;
  auto centred = [s](ui::Label& label, gfx::Size size, double bottom) {
    label.setFrame({(s - size.width) / 2, bottom - size.height, size.width, size.height});
  };
  // Bottom-up, each label's foot set by the one below it: with s 335 and a 16-high date, the date
  // spans 304 to 320, the description ends at 296, and the title ends 10 above the description's
  // top.
  centred(*timeLabel_, timeLabel_->sizeThatFits({0, 0}), s - kDateBottom);
  centred(*descLabel_, descLabel_->sizeThatFits({wrap, 0}), timeLabel_->frame().y() - kDescGap);
  centred(*titleLabel_, titleLabel_->sizeThatFits({wrap, 0}), descLabel_->frame().y() - kTitleGap);
}

}  // namespace kv
