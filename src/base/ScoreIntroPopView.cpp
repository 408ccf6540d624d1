/*
 * Builds the points card by stacking elements down its content view with a local Column helper,
 * and colours the card's texts so that chosen words stand out. The constructor feeds Column one
 * element at a time, and each element lands a given gap below the previous one's bottom, so the
 * order of the calls is the card's top-to-bottom order. The three explanations go through
 * ScoreIntroAttributedText; the footnote is styled directly, without highlights.
 */
#include "base/ScoreIntroPopView.h"

#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

namespace kv {

namespace {

// The content view's elements, laid top to bottom, each centred horizontally.
class Column {
 public:
  // The width is read once, here, so the content view must already have its final width; a later
  // resize does not recentre the elements.
  explicit Column(const std::shared_ptr<ui::View>& content) : content_(content), width_(content->bounds().width()) {}

  // A one-line label sized to fit, `gap` below the last element.
  void line(const std::string& text, double fontSize, gfx::Color color, double gap) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(gfx::Font::systemFont(fontSize));
    label->setTextColor(color);
    label->sizeToFit();
    place(label, gap);
  }
  // A label `inset` narrower than the content, as many lines high as `text` needs there.
  void block(const gfx::AttributedString& text, double inset, double gap) {
    // Example: content 280 wide with inset 30 gives a 250-wide label, which is centred and so
    // leaves 15 points on each side.
    const double width = width_ - inset;
    auto label = std::make_shared<ui::Label>(gfx::Rect{0, 0, width, 0});
    label->setNumberOfLines(0);
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setAttributedText(text);
    // The width has to be fixed before measuring: sizeThatFits with that width and height 0 gives
    // the wrapped height of every line.
    label->setFrame({0, 0, width, label->sizeThatFits({width, 0}).height});
    place(label, gap);
  }
  void image(const gfx::ImagePtr& picture, double gap) { place(std::make_shared<ui::ImageView>(picture), gap); }

 private:
  void place(const std::shared_ptr<ui::View>& view, double gap) {
    const gfx::Size size = view->frame().size;
    // Example: content 280 wide and a view 100 wide gives x 90; the first element, with bottom_ 0
    // and gap 25, gets y 25.
    view->setFrame({(width_ - size.width) / 2, bottom_ + gap, size.width, size.height});
    // The next element is placed from this bottom, so each gap is measured from the frame actually
    // set.
    bottom_ = view->frame().maxY();
    content_->addSubview(view);
  }

  std::shared_ptr<ui::View> content_;
  double width_;
  double bottom_ = 0;
};

}  // namespace

gfx::AttributedString ScoreIntroAttributedText(const std::string& text, const gfx::Font& font,
                                               const std::vector<std::string>& keywords) {
  gfx::TextAttributes base;
  base.font = font;
  base.foregroundColor = ScoreIntroPopView::kBaseColor;
  base.paragraphStyle = gfx::ParagraphStyle{.alignment = gfx::TextAlignment::Center, .lineSpacing = 5};
  gfx::AttributedString out(text, base);
  gfx::TextAttributes highlight;
  highlight.foregroundColor = ScoreIntroPopView::kKeywordColor;
  for (const std::string& keyword : keywords) {
    // Empty keywords are skipped.
    if (keyword.empty()) continue;
    // Only the first occurrence gets the highlight; a keyword missing from the text changes
    // nothing.
    if (const size_t at = text.find(keyword); at != std::string::npos)
      out.addAttributes(highlight, {at, keyword.size()});
  }
  return out;
}

ScoreIntroPopView::ScoreIntroPopView() {
  Column column(contentView());
  column.line(kTitle, 18, style::kAccent, 25);
  // The gaps run 25, 20, 20, 20, 10, 20, 10 and then 30 for the footnote; the explanations use
  // inset 30 and the footnote 25.
  column.block(ScoreIntroAttributedText(kAboutText, gfx::Font::systemFont(style::kPromptTextSize), {"个性化"}), 30, 20);
  column.image(gfx::Image::named(kDividerImage), 20);
  column.line(kEarnHeading, 15, style::kText, 20);
  column.block(ScoreIntroAttributedText(kEarnText, gfx::Font::systemFont(style::kBodyTextSize), {"评论", "点赞"}), 30,
               10);
  column.line(kSpendHeading, 15, style::kText, 20);
  column.block(ScoreIntroAttributedText(kSpendText, gfx::Font::systemFont(style::kBodyTextSize), {"新话题", "水印"}),
               30, 10);

  // The footnote has no keywords and no line spacing, so it is built from its own attributes
  // rather than through ScoreIntroAttributedText.
  gfx::TextAttributes footnote;
  footnote.font = gfx::Font::systemFont(style::kBodyTextSize);
  footnote.foregroundColor = kBaseColor;
  footnote.paragraphStyle = gfx::ParagraphStyle{.alignment = gfx::TextAlignment::Center};
  column.block(gfx::AttributedString(kFootnote, footnote), 25, 30);
}

}  // namespace kv
