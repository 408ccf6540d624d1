/*
 * Free helpers shared by the picture card, the grid tile and the tool row: text builders (the
 * description with its owner fallback, an upper-cased first character, a trimmed user name, the
 * coloured topic line), layout helpers (fitting a line in a row, the card shadow, placing the pin
 * card on a photo) and the like flow. The like flow has two steps: likeFromCard gates a tap
 * through the caller's `liking` pointer and the login check, then likeWithBounce runs the button
 * animation and the network request side by side. A shared Progress record lets whichever of the
 * two finishes last decide whether the count is kept, taken back or never made.
 */
#include "feeds/cells/TimelineCellParts.h"

#include <algorithm>

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/ImageAddress.h"
#include "base/ImageLoadProgress.h"
#include "base/MessageBannerView.h"
#include "base/ScreenSize.h"
#include "base/TextHelpers.h"
#include "platform/foundation/string_transform.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/image.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/gestures/tap_gesture_recognizer.h"
#include "services/analytics/analytics_reporter.h"

namespace kv::timeline {

// Rounding goes through float and back, so 0.1 comes back as about 0.10000000149, while 172.5 is
// unchanged.
double singlePrecision(double value) {
  // Through a volatile, so the compiler cannot fold the round trip away.
  volatile float rounded = static_cast<float>(value);
  return rounded;
}

std::string descriptionText(const PictureModel& picture, bool trimOwnerName) {
  // Presence, not emptiness, picks the field. A present but blank description trims to "" and
  // falls through to the owner line, never to the title.
  const Text& chosen = picture.desc ? picture.desc : picture.title;
  std::string text = trimming(chosen.value_or(""));
  if (!text.empty()) return text;
  // With no owner the name is "", so the result is the suffix alone.
  const std::string name = picture.owner ? picture.owner->username.value_or("") : "";
  return (trimOwnerName ? trimming(name) : name) + "分享了照片";
}

// A UTF-8 sequence's continuation bytes have the form 10xxxxxx, so `length` grows over them. For
// "é" (0xC3 0xA9), 0xA9 & 0xC0 is 0x80, so length becomes 2 and both bytes are upper-cased
// together.
std::string firstCharacterUppercased(const std::string& text) {
  if (text.empty()) return {};
  size_t length = 1;
  while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
  return fnd::uppercased(std::string_view(text).substr(0, length));
}

std::string trimmedUserName(const std::shared_ptr<UserModel>& user) {
  return user ? trimming(user->username.value_or("")) : std::string();
}

// The two ranges come from std::string sizes, which count UTF-8 bytes. The accent range starts
// where the lead ends and covers "#" plus the name, so together they cover the whole title.
gfx::AttributedString topicLineTitle(const std::string& topicName) {
  constexpr std::string_view kLead = "参与了话题";
  const std::string tag = "#" + topicName;
  gfx::TextAttributes font;
  font.font = gfx::Font::systemFont(style::kCardTextSize);
  gfx::AttributedString title(std::string(kLead) + tag, font);
  gfx::TextAttributes lead, accent;
  lead.foregroundColor = style::kSecondaryText;
  accent.foregroundColor = style::kAccent;
  title.addAttributes(lead, {0, kLead.size()});
  title.addAttributes(accent, {kLead.size(), tag.size()});
  return title;
}

void fitLineInRow(ui::View& view, gfx::Point origin, double width) {
  view.sizeToFit();
  const gfx::Size size = view.frame().size;
  // The width is capped at what remains right of the origin less 10. In a 355-wide row at x 10, a
  // label that fits at 400 gets 335, and one that fits at 120 keeps 120.
  view.setFrame({origin, {std::min(size.width, width - origin.x - 10), size.height}});
}

void applyCardShadow(ui::View& view) {
  ui::Layer& layer = view.layer();
  layer.setShadowOffset({0, 0});
  layer.setShadowColor(gfx::Color::black());
  layer.setShadowOpacity(0.2);
  // The shadow path is taken from the bounds at call time, so a view whose size changes must call
  // this again. The picture card does this from its layout.
  layer.setShadowPath(gfx::Path::rect(view.bounds()));
  layer.setShouldRasterize(true);
  // The rasterised bitmap is drawn at the screen's scale, so it stays as sharp as the unrasterised
  // layer on high-density screens.
  layer.setRasterizationScale(ui::Screen::main().scale());
}

void likeWithBounce(const std::shared_ptr<ui::Button>& button, const std::shared_ptr<PictureModel>& picture,
                    std::function<void()> changed, std::function<void()> accepted) {
  constexpr double kGrowScale = 1.5;
  // The bounce and the answer may end in either order.
  struct Progress {
    bool counted = false;
    bool failed = false;
  };
  // Both the animation's completion and the request's callback hold this record, and either may
  // run last, so it is shared rather than owned by one of them.
  auto progress = std::make_shared<Progress>();
  svc::AnalyticsReporter::shared()->event("likeButton");
  // Nothing here opens the button again. A caller opens it through `changed`, as the card does by
  // refilling itself.
  button->setUserInteractionEnabled(false);
  button->setSelected(true);
  // The frame is taken before the grow transform, so the settle step restores exactly the original
  // frame.
  const gfx::Rect frame = button->frame();
  ui::View::animate(
      kLikeGrowDuration, [button] { button->setTransform(gfx::AffineTransform::scale(kGrowScale, kGrowScale)); },
      [button, frame, picture, progress, changed](bool) {
        ui::View::animate(
            kLikeSettleDuration,
            [button, frame] {
              button->setTransform(gfx::AffineTransform::identity());
              button->setFrame(frame);
            },
            [picture, progress, changed](bool) {
              // Failed already: never counted, and the button is put back once it has settled.
              if (progress->failed) {
                if (changed) changed();
                return;
              }
              // A picture already marked liked when the bounce ends is not counted again, and
              // `changed` does not run.
              if (picture->has_liked) return;
              // Lists keep the model, so it lasts.
              GlobalManager::countLike(*picture, nullptr);
              progress->counted = true;
              if (changed) changed();
            });
      });
  // The request goes out at once, in parallel with the animation, not after it.
  GlobalManager::sharedManager()->likeForPicture(
      picture, [picture, progress, changed = std::move(changed), accepted = std::move(accepted)](bool ok) {
        if (ok) {
          if (accepted) accepted();
          return;
        }
        progress->failed = true;
        GlobalManager::sharedManager()->showLikeFailed();
        // If the failure arrives before the bounce ends, no count exists yet. The settle
        // completion then sees `failed`, skips counting and only runs `changed`.
        if (!progress->counted) return;
        GlobalManager::uncountLike(*picture, nullptr);
        if (changed) changed();
      });
}

void likeFromCard(std::weak_ptr<PictureModel>& liking, const std::shared_ptr<ui::Button>& button,
                  const std::shared_ptr<PictureModel>& picture, std::function<void()> changed,
                  std::function<void()> accepted) {
  // One like per picture from a card, from the first tap on: a second tap or a double tap while
  // the first runs sends nothing.
  if (!picture || picture->has_liked || liking.lock() == picture) return;
  // A refused login leaves `liking` untouched, so a later tap can try again.
  if (!AccountManager::checkForLoginWithSheet()) return;
  // `liking` is set before the like starts, so a second tap or double tap during the bounce is
  // stopped by the check above.
  liking = picture;
  likeWithBounce(button, picture, std::move(changed), std::move(accepted));
}

std::shared_ptr<MessageBannerView> likeScoreBanner() {
  // The banner is built but not shown. The caller shows it, as the card's accepted-callback does.
  return MessageBannerView::bannerWithImage(gfx::Image::named("message_icon_score"), kLikeScoreText, kLikeScoreDelay);
}

void loadCardPhoto(const std::shared_ptr<ui::ImageView>& photo, const Text& src,
                   std::function<void(bool loaded)> done) {
  // The width is truncated to an int before doubling: 375 asks for a 750 x 750 image, and a
  // 414-point screen asks for 828.
  const int side = 2 * static_cast<int>(screenWidth());
  setImageProgressWithURL(photo, imageURLWithAddress(src, side, side),
                          [done = std::move(done)](const gfx::ImagePtr& image, const std::optional<fnd::Error>&,
                                                   svc::ImageCacheType, const std::optional<fnd::URL>&) {
                            // `loaded` is only whether an image came. The error, cache type and
                            // URL are ignored.
                            if (done) done(image != nullptr);
                          });
}

void showPinOnPhoto(ui::Button& pinButton, PinCardView& pinCard, const std::string& text) {
  pinButton.setHidden(false);
  pinButton.setSelected(true);
  pinCard.setHidden(false);
  pinCard.setText(text);
}

void placePinCard(PinCardView& pinCard, gfx::Size photo, const GoodsModel& goods) {
  constexpr double kInset = 10;
  const gfx::Size card = pinCard.bounds().size;
  // When the fraction would put the card across an edge, the centre moves so the card sits kInset
  // inside that edge. For a 355-point side and a 100-point card: fraction 0.02 gives 7.1, below
  // 50, so the centre becomes 60 (card 10..110). Fraction 0.99 gives 351.45, and 351.45 + 50 >
  // 355, so the centre becomes 295 (card 245..345).
  auto centre = [](double side, double fraction, double cardSide) {
    const double half = cardSide / 2;
    double c = side * fraction;
    if (c < half) c = half + kInset;
    if (c + half > side) c = side - half - kInset;
    return c;
  };
  pinCard.setCenter(
      {centre(photo.width, goods.position_x, card.width), centre(photo.height, goods.position_y, card.height)});
  // The animation starts only after the card has its final centre.
  pinCard.showAnimation();
}

std::shared_ptr<ui::GestureRecognizer> addDoubleTap(ui::View& photo,
                                                    std::function<void(ui::GestureRecognizer&)> handler) {
  // The recogniser fires only on a view that takes touches.
  photo.setUserInteractionEnabled(true);
  auto doubleTap = std::make_shared<ui::TapGestureRecognizer>(std::move(handler));
  doubleTap->setNumberOfTapsRequired(2);
  doubleTap->setNumberOfTouchesRequired(1);
  // Touches are held back from the photo until the double tap fails, so a single tap does not
  // reach the photo as the start of a double tap.
  doubleTap->setDelaysTouchesBegan(true);
  photo.addGestureRecognizer(doubleTap);
  // The recogniser is returned so a handler can check which recogniser called it, as the card
  // does.
  return doubleTap;
}

}  // namespace kv::timeline
