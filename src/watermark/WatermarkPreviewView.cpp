/*
 * Builds the preview card once from its pack: a vertical scroll view holding a square photo strip
 * that pages sideways, with a row of dots over its bottom edge, then the title with the designer
 * right-aligned on the same line, then the wrapped description. When the pack is not installed,
 * the scroll view is shortened and a buy button is pinned below it on the card's content view. The
 * card is the photo strip's scroll delegate, so scrolling moves the current dot. The button closes
 * the card and then runs the buy block.
 */
#include "watermark/WatermarkPreviewView.h"

#include "base/ImageLoadProgress.h"
#include "base/RoundedCorners.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/image_view.h"
#include "watermark/WatermarkLibraryViewCell.h"
#include "watermark/WatermarkManager.h"

namespace kv {

namespace {

constexpr double kPreviewMargin = 15;
constexpr double kDotsHeight = 10;
constexpr double kDotsFromBottom = 18;
constexpr double kButtonRoom = 55;

// A single-line label sized to its own text, so callers place it using the frame size it already
// has.
std::shared_ptr<ui::Label> lineLabel(const std::string& text, double size, gfx::Color color) {
  auto label = std::make_shared<ui::Label>();
  label->setFont(gfx::Font::systemFont(size));
  label->setTextColor(color);
  label->setText(text);
  label->sizeToFit();
  return label;
}

}  // namespace

WatermarkPreviewView::WatermarkPreviewView() = default;

std::shared_ptr<WatermarkPreviewView> WatermarkPreviewView::initWithWatermarkLibraryModel(
    std::shared_ptr<WatermarkLibraryModel> pack) {
  auto card = std::make_shared<WatermarkPreviewView>();
  // A null pack becomes an empty model, so build() can dereference libraryModel_ unchecked; each
  // optional field then shows as "".
  card->libraryModel_ = pack ? std::move(pack) : std::make_shared<WatermarkLibraryModel>();
  // build() calls shared_from_this() to set the delegate, which only works once a shared_ptr owns
  // the card, so it cannot run in the constructor.
  card->build();
  return card;
}

void WatermarkPreviewView::build() {
  const auto& content = contentView();
  // All sizes come from the content view's bounds at build time; the photo strip is a width ×
  // width square.
  const double width = content->bounds().width(), height = content->bounds().height();
  const WatermarkLibraryModel& pack = *libraryModel_;

  contentScrollView_ = std::make_shared<ui::ScrollView>(content->bounds());
  contentScrollView_->setScrollsToTop(false);
  contentScrollView_->setBounces(false);
  content->addSubview(contentScrollView_);

  photoScrollView_ = std::make_shared<ui::ScrollView>(gfx::Rect{0, 0, width, width});
  photoScrollView_->setScrollsToTop(false);
  photoScrollView_->setShowsHorizontalScrollIndicator(false);
  photoScrollView_->setPagingEnabled(true);
  photoScrollView_->setBounces(false);
  photoScrollView_->setDelegate(std::static_pointer_cast<WatermarkPreviewView>(shared_from_this()));
  contentScrollView_->addSubview(photoScrollView_);

  if (!pack.pics.empty()) {
    const int count = static_cast<int>(pack.pics.size());
    // The dots sit inside the square, 18 up from its bottom: at width 320 they span y 302 to 312.
    // They are added to the content scroll view, not the strip, so they stay put while the photos
    // page.
    pageControl_ = std::make_shared<ui::PageControl>(gfx::Rect{0, width - kDotsFromBottom, width, kDotsHeight});
    pageControl_->setNumberOfPages(count);
    pageControl_->setUserInteractionEnabled(false);
    pageControl_->setCurrentPageIndicatorTintColor(WatermarkLibraryViewCell::kAccentColor);
    contentScrollView_->addSubview(pageControl_);
    for (int i = 0; i < count; ++i) {
      // Photo i starts at x = width × i: three photos at width 320 sit at 0, 320 and 640, and the
      // content width becomes 960.
      auto photo = std::make_shared<ui::ImageView>(gfx::Rect{width * i, 0, width, width});
      photo->setBackgroundColor(kPhotoBackground);
      photo->setContentMode(gfx::ContentMode::ScaleAspectFill);
      photo->setClipsToBounds(true);
      auto url = fnd::URL::parse(pack.pics[i]);
      photoScrollView_->addSubview(photo);
      setImageProgressWithURL(photo, url ? std::optional<fnd::URL>(*url) : std::nullopt);
    }
    photoScrollView_->setContentSize({width * count, width});
  }

  titleLabel_ = lineLabel(pack.title.value_or(""), 13, WatermarkLibraryViewCell::kTitleColor);
  // The title starts 10 below the photo square, whether or not the pack has photos.
  titleLabel_->setFrame({{kPreviewMargin, width + 10}, titleLabel_->frame().size});
  contentScrollView_->addSubview(titleLabel_);

  creatorLabel_ = lineLabel("设计师：" + pack.author.value_or(""), 10, WatermarkLibraryViewCell::kDetailColor);
  const gfx::Size creator = creatorLabel_->frame().size;
  // Right-aligned to the margin and vertically centred on the title's middle.
  creatorLabel_->setFrame({width - kPreviewMargin - creator.width, titleLabel_->frame().midY() - creator.height / 2,
                           creator.width, creator.height});
  contentScrollView_->addSubview(creatorLabel_);

  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kSmallTextSize);
  attributes.foregroundColor = WatermarkLibraryViewCell::kDetailColor;
  attributes.paragraphStyle = gfx::ParagraphStyle{.lineSpacing = 5};
  // Starts 0 high; with unlimited lines, sizeToFit grows it to the wrapped text's height within
  // this width.
  descLabel_ = std::make_shared<ui::Label>(
      gfx::Rect{kPreviewMargin, titleLabel_->frame().maxY() + 10, width - 2 * kPreviewMargin, 0});
  descLabel_->setNumberOfLines(0);
  descLabel_->setAttributedText(gfx::AttributedString(pack.desc.value_or(""), attributes));
  descLabel_->sizeToFit();
  contentScrollView_->addSubview(descLabel_);

  // Installed needs all three: obtained, an id, and the pack present in the manager. An obtained
  // pack whose files are absent still gets the button, titled kOfflineTitle.
  const bool installed = pack.buy && pack.objectId && WatermarkManager::existWithId(*pack.objectId);
  if (!installed) {
    // Leaves kButtonRoom (55) at the bottom. The 35-high button sits 10 above the bottom edge,
    // from height − 45 to height − 10.
    contentScrollView_->setFrame({0, 0, width, height - kButtonRoom});
    buyButton_ = std::make_shared<ui::Button>(
        gfx::Rect{kPreviewMargin, height - 10 - kButtonHeight, width - 2 * kPreviewMargin, kButtonHeight});
    buyButton_->setBackgroundColor(kBuyColor);
    addRoundedCorners(*buyButton_, 4);
    buyButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    buyButton_->setTitleEdgeInsets({0, 10, 0, 0});
    buyButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
    buyButton_->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
    buyButton_->setTitle(pack.buy ? std::string(kOfflineTitle) : "所需积分：" + pack.price.value_or(""),
                         ui::ControlStates::Normal);
    buyButton_->addAction(this, ui::ControlEvent::TouchUpInside, [this](ui::Control&) { buyButtonPressed(); });
    auto mark = std::make_shared<ui::ImageView>(gfx::Image::named(kButtonImage));
    mark->sizeToFit();
    const gfx::Size size = mark->frame().size;
    // The icon is right-aligned 10 in from the button's right edge and centred vertically.
    mark->setFrame(
        {buyButton_->bounds().width() - 10 - size.width, (kButtonHeight - size.height) / 2, size.width, size.height});
    buyButton_->addSubview(mark);
    content->addSubview(buyButton_);
  }
  // The content ends 10 below the description, so the whole text can be scrolled into view.
  contentScrollView_->setContentSize({width, descLabel_->frame().maxY() + 10});
}

void WatermarkPreviewView::buyButtonPressed() {
  // The close button's action removes the card; the block may still run with it kept here.
  auto self = shared_from_this();
  cancelButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  // The block is called through a local copy, so it keeps running even if it replaces the card's
  // block while it runs.
  if (auto block = previewBuyWatermarkBlock_) block();
}

void WatermarkPreviewView::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (!pageControl_ || &scrollView != photoScrollView_.get()) return;
  const double width = scrollView.bounds().width();
  // Guards the division below against a zero-width strip.
  if (width <= 0) return;
  // The dot changes only once the next photo fully arrives: an offset of 479 at width 320 still
  // gives page 1.
  pageControl_->setCurrentPage(static_cast<int>(scrollView.contentOffset().x / width));
}

}  // namespace kv
