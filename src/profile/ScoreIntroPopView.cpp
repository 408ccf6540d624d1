/*
 * Lays out the points explanation card inside PopView's content view. The title is centred 30
 * points from the top. The body text sits 25 points below it, wrapped to the content width less 20
 * on each side.
 */
#include "profile/ScoreIntroPopView.h"

#include "platform/graphics/font.h"
#include "platform/ui/label.h"

namespace kv {

namespace {

constexpr gfx::Color kAccent = gfx::Color::rgb(187, 94, 78);
constexpr gfx::Color kBodyText = gfx::Color::rgb(91, 77, 74);
constexpr double kMargin = 20;

}  // namespace

ScoreIntroPopView::ScoreIntroPopView() {
  const auto& content = contentView();
  const double width = content->bounds().width();

  auto title = std::make_shared<ui::Label>();
  title->setText(kTitle);
  title->setFont(gfx::Font::systemFont(18));
  title->setTextColor(kAccent);
  title->sizeToFit();
  // Centred by halving the spare width: a 300-wide content and a 72-wide title give x = 114.
  title->setFrame({{(width - title->frame().width()) / 2, 30}, title->frame().size});
  content->addSubview(title);

  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(13);
  attributes.foregroundColor = kBodyText;
  attributes.paragraphStyle = gfx::ParagraphStyle{.lineSpacing = 4};
  auto text = std::make_shared<ui::Label>(gfx::Rect{kMargin, title->frame().maxY() + 25, width - 2 * kMargin, 0});
  text->setNumberOfLines(0);
  text->setAttributedText(gfx::AttributedString(kText, attributes));
  // Unlimited lines plus sizeToFit grow the label's height to hold the wrapped text within its set
  // width.
  text->sizeToFit();
  content->addSubview(text);
}

}  // namespace kv
