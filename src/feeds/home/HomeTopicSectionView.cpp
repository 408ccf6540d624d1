/*
 * Provides two reusable collection views. The header lays out a centred title between two fixed
 * rule images on each layout pass. The footer holds a rounded "more" button whose tap runs the
 * action most recently stored with setLoadMoreAction. The two share no state.
 */
#include "feeds/home/HomeTopicSectionView.h"

#include "base/RoundedCorners.h"
#include "base/Style.h"

namespace kv {

HomeTopicSectionHeaderView::HomeTopicSectionHeaderView(const gfx::Rect& frame) : ui::CollectionReusableView(frame) {
  leftImageView_ = std::make_shared<ui::ImageView>(gfx::Image::named("home_topic_sectionheader_line_left"));
  rightImageView_ = std::make_shared<ui::ImageView>(gfx::Image::named("home_topic_sectionheader_line_right"));
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(gfx::Font::systemFont(style::kPromptTextSize));
  titleLabel_->setTextColor(style::kText);
  addSubview(leftImageView_);
  addSubview(rightImageView_);
  addSubview(titleLabel_);
}

void HomeTopicSectionHeaderView::setTitle(std::string title) {
  title_ = std::move(title);
  titleLabel_->setText(title_);
  setNeedsLayout();
}

void HomeTopicSectionHeaderView::layoutSubviews() {
  const gfx::Size text = titleLabel_->sizeThatFits({0, 0});
  // Centres the label in both axes: a 320×40 header with an 80×17 title puts the label at (120,
  // 11.5).
  const gfx::Rect label{(bounds().width() - text.width) / 2, (bounds().height() - text.height) / 2, text.width,
                        text.height};
  titleLabel_->setFrame(label);
  const double middle = label.midY();
  // The rules keep the size their images gave them; only their origins move.
  const gfx::Size left = leftImageView_->frame().size, right = rightImageView_->frame().size;
  // The left rule ends 10 points before the label: a label at x = 120 and a 40-wide rule give x =
  // 70.
  leftImageView_->setFrame({label.minX() - 10 - left.width, middle - left.height / 2, left.width, left.height});
  rightImageView_->setFrame({label.maxX() + 10, middle - right.height / 2, right.width, right.height});
}

HomeTopicSectionFooterView::HomeTopicSectionFooterView(const gfx::Rect& frame) : ui::CollectionReusableView(frame) {
  // Inset 15 points on each side and 30 high, sized once from the construction frame; nothing
  // later resizes it.
  loadMoreButton_ = std::make_shared<ui::Button>(gfx::Rect{15, 0, frame.width() - 30, 30});
  addRoundedCorners(*loadMoreButton_, 4, 1, gfx::Color::rgb(210, 202, 196));
  loadMoreButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kPromptTextSize));
  loadMoreButton_->setTitleColor(style::kSecondaryText, ui::ControlStates::Normal);
  loadMoreButton_->setTitle(std::string(kTitle), ui::ControlStates::Normal);
  // The button lives and dies with the footer.
  loadMoreButton_->addAction(this, ui::ControlEvent::TouchUpInside, [this](ui::Control&) {
    // The local copy keeps the function alive even if it replaces itself through setLoadMoreAction
    // while running; an empty action does nothing.
    if (auto action = loadMoreAction_) action();
  });
  addSubview(loadMoreButton_);
}

}  // namespace kv
