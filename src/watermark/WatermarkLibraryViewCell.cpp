/*
 * Draws one library row and keeps it in step with its pack. setLibraryModel fills the icon, title
 * and designer. showStatus derives the status line, button and spinner from three things: the
 * pack's buy flag, whether WatermarkManager holds it installed, and whether WatermarkPackTasks is
 * busy with it. The row listens for pack-state notifications and repaints only when the notified
 * id is that of its current pack, so a reused row follows the pack it now shows. layoutSubviews
 * stacks the three text lines and shrinks the spaces between them when they do not fit the row.
 */
#include "watermark/WatermarkLibraryViewCell.h"

#include <algorithm>

#include "platform/foundation/notification_center.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "services/web_image/web_image_views.h"
#include "watermark/WatermarkManager.h"
#include "watermark/WatermarkPackTasks.h"

namespace kv {

namespace {

constexpr double kIconSide = 50;
constexpr double kMargin = 10;
constexpr double kTextX = kMargin + kIconSide + kMargin;  // 70
constexpr double kTitleY = 12;
constexpr double kTitleGap = 7;
constexpr double kStatusGap = 5;
// Room kept below the status line, and the least of each space given up for it.
constexpr double kBottomRoom = 6;
constexpr double kLeastSpace = 2;
constexpr double kRightRoom = 40;
// The status button takes touches this far outside its frame.
constexpr double kButtonTouchMargin = 10;

// Null text, or text that does not parse as a URL, gives no address.
std::optional<fnd::URL> addressOf(const Text& text) {
  if (!text) return std::nullopt;
  auto url = fnd::URL::parse(*text);
  if (!url) return std::nullopt;
  return *url;
}

// `label` sized to its text, no wider than `maxWidth`, at (x, 0).
void fitLine(ui::Label& label, double x, double maxWidth) {
  label.sizeToFit();
  // The width is capped at maxWidth, and a negative maxWidth counts as 0. The height stays the
  // fitted one, and y is set later by layoutSubviews.
  label.setFrame({x, 0, std::min(label.frame().width(), std::max(0.0, maxWidth)), label.frame().height()});
}

}  // namespace

gfx::AttributedString WatermarkLibraryStatusText(const std::string& label, const Text& value) {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kSmallTextSize);
  attributes.foregroundColor = WatermarkLibraryViewCell::kDetailColor;
  // With no value, only the label is shown and nothing is accented.
  const std::string shown = value.value_or("");
  gfx::AttributedString text(label + shown, attributes);
  // The value where it stands, after the label (never an earlier occurrence inside the label).
  if (!shown.empty()) {
    gfx::TextAttributes accent;
    accent.foregroundColor = WatermarkLibraryViewCell::kAccentColor;
    text.addAttributes(accent, {label.size(), shown.size()});
  }
  return text;
}

WatermarkLibraryViewCell::WatermarkLibraryViewCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : TableViewCell(ui::TableViewCellStyle::Subtitle, std::move(reuseIdentifier)) {
  setBackgroundColor(kBackgroundColor);
  auto icon = imageView();
  // The icon fills its square, and anything beyond it is cropped rather than drawn outside.
  icon->setContentMode(gfx::ContentMode::ScaleAspectFill);
  icon->setClipsToBounds(true);
  textLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  textLabel()->setTextColor(kTitleColor);
  detailTextLabel()->setFont(gfx::Font::systemFont(style::kSmallTextSize));
  detailTextLabel()->setTextColor(kDetailColor);

  statusLabel_ = std::make_shared<ui::Label>();
  contentView()->addSubview(statusLabel_);

  statusButton_ = std::make_shared<ui::Button>();
  statusButton_->setImage(gfx::Image::named(kDownloadImage), ui::ControlStates::Normal);
  statusButton_->setImage(gfx::Image::named(kDownloadedImage), ui::ControlStates::Selected);
  statusButton_->sizeToFit();
  statusButton_->setHitTestEdgeInsets(
      {-kButtonTouchMargin, -kButtonTouchMargin, -kButtonTouchMargin, -kButtonTouchMargin});
  statusButton_->addAction(this, ui::ControlEvent::TouchUpInside, [this](ui::Control&) { statusButtonPressed(); });
  contentView()->addSubview(statusButton_);

  activityIndicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
  activityIndicatorView_->setHidesWhenStopped(true);
  contentView()->addSubview(activityIndicatorView_);

  // Rows run from edge to edge.
  setSeparatorInset({});
  setLayoutMargins({});
  setPreservesSuperviewLayoutMargins(false);

  // Whichever row shows a pack follows its run, not the row that started it. The registration
  // goes with the row (its token), and the tasks announce on the main thread.
  packStateToken_ = fnd::NotificationCenter::defaultCenter()->addObserver(
      WatermarkPackTasks::kPackStateChanged, [this](const fnd::Notification& n) {
        // The pointer form of any_cast yields null for an object that is not a string, so such
        // notifications are ignored.
        const auto* packId = std::any_cast<std::string>(&n.object);
        // An unset objectId never equals a string, so a row with no pack or no id never repaints
        // here.
        if (packId && libraryModel_ && libraryModel_->objectId == *packId) showStatus();
      });
}

void WatermarkLibraryViewCell::setLibraryModel(std::shared_ptr<WatermarkLibraryModel> pack) {
  libraryModel_ = std::move(pack);
  // A null pack fills the row from an empty model, so the previous pack's texts and icon are
  // replaced on reuse.
  static const WatermarkLibraryModel kEmpty;
  const WatermarkLibraryModel& p = libraryModel_ ? *libraryModel_ : kEmpty;
  svc::setImageWithURL(imageView(), addressOf(p.icon), gfx::Image::named(kPlaceholderImage));
  textLabel()->setText(p.title.value_or(""));
  // With no author, the line shows only "设计师：".
  detailTextLabel()->setText("设计师：" + p.author.value_or(""));
  showStatus();
}

void WatermarkLibraryViewCell::showStatus() {
  const auto& p = libraryModel_;
  // A pack counts as installed only when it is bought, has an id, and WatermarkManager holds it.
  const bool installed = p && p->buy && p->objectId && WatermarkManager::existWithId(*p->objectId);
  // There are three cases. No pack or not bought shows the price, bought but not installed shows
  // "离线", and installed shows the installed text with no accent.
  if (!p || !p->buy) {
    statusLabel_->setAttributedText(WatermarkLibraryStatusText(kPriceLabel, p ? p->price : Text()));
  } else if (!installed) {
    statusLabel_->setAttributedText(WatermarkLibraryStatusText(kStatusLabel, std::string(kOfflineText)));
  } else {
    statusLabel_->setAttributedText(WatermarkLibraryStatusText(kInstalledText, std::nullopt));
  }
  // The button is selected, showing the finished image, only for an installed pack.
  statusButton_->setSelected(installed);
  const bool busy = p && WatermarkPackTasks::shared()->isBusy(p->objectId);
  // Busy hides the button and turns the spinner. Otherwise the spinner stops and hides itself, so
  // the two never show together in their shared spot.
  statusButton_->setHidden(busy);
  if (busy) activityIndicatorView_->startAnimating();
  else activityIndicatorView_->stopAnimating();
  // The status text may change width, so the lines are laid out again.
  setNeedsLayout();
}

void WatermarkLibraryViewCell::statusButtonPressed() {
  // A true result marks the button selected at once. The next pack-state notification sets it
  // again from the installed state.
  if (WatermarkPackTasks::shared()->performStatusAction(libraryModel_)) statusButton_->setSelected(true);
}

void WatermarkLibraryViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double width = bounds().width();
  imageView()->setFrame({kMargin, kMargin, kIconSide, kIconSide});
  // For example, a row 320 wide leaves 320 − 40 − 70 = 210 points for each line.
  const double textWidth = width - kRightRoom - kTextX;
  auto title = textLabel();
  auto detail = detailTextLabel();
  for (const auto& line : {title, detail, statusLabel_}) fitLine(*line, kTextX, textWidth);
  // Where the three lines are taller than the row was drawn for (fonts differ), the space above
  // and the two gaps give up what the status line needs to stay inside the row.
  double top = kTitleY, titleGap = kTitleGap, statusGap = kStatusGap;
  const double lines = title->frame().height() + detail->frame().height() + statusLabel_->frame().height();
  // For example, in a 70-point row with lines of 18, 13 and 13, the overflow is 12 + 7 + 5 + 44 +
  // 6 − 70 = 4. Each space then loses 4/3, giving a top of about 10.67 and gaps of 5.67 and 3.67.
  const double overflow = top + titleGap + statusGap + lines + kBottomRoom - bounds().height();
  if (overflow > 0) {
    // Each space stops at 2 points, so an overflow too large for all three spaces is only partly
    // taken up.
    top = std::max(kLeastSpace, top - overflow / 3);
    titleGap = std::max(kLeastSpace, titleGap - overflow / 3);
    statusGap = std::max(kLeastSpace, statusGap - overflow / 3);
  }
  title->setFrame({{kTextX, top}, title->frame().size});
  detail->setFrame({{kTextX, title->frame().maxY() + titleGap}, detail->frame().size});
  statusLabel_->setFrame({{kTextX, detail->frame().maxY() + statusGap}, statusLabel_->frame().size});

  const double middle = bounds().height() / 2;
  for (const ui::ViewPtr& view : {ui::ViewPtr(statusButton_), ui::ViewPtr(activityIndicatorView_)}) {
    // Both views get their natural size and the same right-aligned, vertically centred spot.
    const gfx::Size size = view->sizeThatFits({});
    view->setFrame({width - kMargin - size.width, middle - size.height / 2, size.width, size.height});
  }
}

}  // namespace kv
