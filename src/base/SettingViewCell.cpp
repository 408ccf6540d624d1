/*
 * Lays out the settings rows by hand in layoutSubviews: labels are sized to fit, then each subview
 * is vertically centred in the content view at a fixed distance from an edge. The switch cell runs
 * the base layout first, then places the switch. The detail label and the disclosure image are
 * both positioned on every layout, whichever of them the caller shows.
 */
#include "base/SettingViewCell.h"

#include "platform/graphics/font.h"
#include "platform/graphics/image.h"

namespace kv {

namespace {
// Vertically centres `view` in `height` at x, keeping its size.
void placeCentred(ui::View& view, double x, double height) {
  gfx::Rect frame = view.frame();
  // Example: a content height of 44 and a label 17 high gives y 13.5.
  frame.origin = {x, (height - frame.size.height) / 2};
  view.setFrame(frame);
}
}  // namespace

// The style argument is dropped in favour of Value1, so the detail label always exists.
SettingViewCell::SettingViewCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : TableViewCell(ui::TableViewCellStyle::Value1, std::move(reuseIdentifier)) {
  textLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  textLabel()->setTextColor(kTextColor);
  auto detail = detailTextLabel();
  detail->setFont(gfx::Font::systemFont(style::kDetailTextSize));
  detail->setTextColor(kTextColor);
  detail->setHidden(true);

  accessoryIndicator_ = std::make_shared<ui::ImageView>(gfx::Image::named("cell_accessory_indicator"));
  contentView()->addSubview(accessoryIndicator_);
}

void SettingViewCell::setTitle(std::string title) {
  title_ = std::move(title);
  textLabel()->setText(title_);
  // The new title changes the label's fitted size, so layout must run again.
  setNeedsLayout();
}

void SettingViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // The inset and margins are reset on every layout, so values set elsewhere do not last.
  setSeparatorInset({});
  setPreservesSuperviewLayoutMargins(false);
  setLayoutMargins({});

  const double width = bounds().size.width;
  const double height = contentView()->bounds().size.height;
  textLabel()->sizeToFit();
  placeCentred(*textLabel(), 15, height);
  // Example: width 320 and an image 8 wide gives x 302.
  placeCentred(*accessoryIndicator_, width - 10 - accessoryIndicator_->frame().size.width, height);
  auto detail = detailTextLabel();
  detail->sizeToFit();
  // The detail label is placed even while hidden, so showing it needs no extra layout.
  placeCentred(*detail, width - 15 - detail->frame().size.width, height);
}

SettingSwitchViewCell::SettingSwitchViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : SettingViewCell(style, std::move(reuseIdentifier)) {
  switchy_ = std::make_shared<ui::Switch>();
  switchy_->setOnTintColor(kSwitchOnColor);
  contentView()->addSubview(switchy_);
}

void SettingSwitchViewCell::layoutSubviews() {
  SettingViewCell::layoutSubviews();
  // The switch takes the disclosure image's right-edge place; this cell does not hide the image.
  placeCentred(*switchy_, bounds().size.width - 10 - switchy_->frame().size.width, contentView()->bounds().size.height);
}

}  // namespace kv
