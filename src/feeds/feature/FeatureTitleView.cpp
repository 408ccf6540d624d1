/*
 * Stacks an article's title, description and issue date as centred labels in a block sized to
 * them. The constructor builds the three labels once. setArticle sets their texts and calls
 * setupSubviews, which measures each label at its wrap width and places it under the previous one.
 */
#include "feeds/feature/FeatureTitleView.h"

#include "base/DateText.h"
#include "base/ScreenSize.h"
#include "feeds/feature/FeatureHeaderView.h"
#include "platform/graphics/font.h"

namespace kv {

namespace {

// The zero frame is replaced once setupSubviews measures the label.
std::shared_ptr<ui::Label> centredLabel(const gfx::Font& font, gfx::Color color, int lines) {
  auto label = std::make_shared<ui::Label>(gfx::Rect{0, 0, 0, 0});
  label->setFont(font);
  label->setTextColor(color);
  label->setNumberOfLines(lines);
  label->setTextAlignment(gfx::TextAlignment::Center);
  return label;
}

}  // namespace

FeatureTitleView::FeatureTitleView(const gfx::Rect& frame) : ui::View(frame) {
  titleLabel_ = centredLabel(gfx::Font::boldSystemFont(kTitleFontSize), style::kText, 0);
  descLabel_ = centredLabel(gfx::Font::systemFont(kTextFontSize), style::kText, 0);
  timeLabel_ = centredLabel(gfx::Font::systemFont(kTextFontSize), style::kSecondaryText, 1);
  addSubview(titleLabel_);
  addSubview(descLabel_);
  addSubview(timeLabel_);
}

const fnd::DateFormatter& FeatureTitleView::cachedDateFormatter() { return issueDateFormatter(); }

void FeatureTitleView::setArticle(std::shared_ptr<ArticleModel> article) {
  article_ = std::move(article);
  // A missing article reads as an empty model, leaving the title and description empty.
  const ArticleModel empty;
  const ArticleModel& a = article_ ? *article_ : empty;
  titleLabel_->setText(a.title.value_or(""));
  descLabel_->setText(a.desc.value_or(""));
  timeLabel_->setText(stringIssueDate(a.create_time));
  setupSubviews();
}

void FeatureTitleView::setupSubviews() {
  const double tw = FeatureHeaderView::titleWidth();
  // Each label wraps at `width`, then is centred in the block at `y`.
  auto place = [tw](ui::Label& label, double width, double y) {
    // Fixing the width before sizeToFit makes multi-line labels wrap there. The date passes 0 and
    // is one line, so it takes the width sizeToFit gives it.
    label.setFrame({0, 0, width, 0});
    label.sizeToFit();
    const gfx::Size size = label.frame().size;
    label.setFrame({(tw - size.width) / 2, y, size.width, size.height});
  };
  place(*titleLabel_, tw - 20, 0);
  // Example on a 375-wide screen: Tw = floor(350.625) = 350, so the title wraps at 330 and the
  // description at 270.
  place(*descLabel_, tw - (isScreenHeight(568) ? 60 : 80), titleLabel_->frame().maxY() + 10);
  place(*timeLabel_, 0, descLabel_->frame().maxY() + 8);
  const gfx::Rect f = frame();
  // Keeps the origin and takes Tw as width and the date's bottom as height.
  setFrame({f.x(), f.y(), tw, timeLabel_->frame().maxY()});
}

}  // namespace kv
