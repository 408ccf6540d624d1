#include "feeds/cells/TimelineCellParts.h"

#include "Managers/GlobalManager/GlobalManager.h"
#include "base/NSString+Extensions.h"
#include "platform/graphics/drawing_context.h"
#include "platform/ui/screen.h"
#include "services/analytics/analytics_reporter.h"

namespace kv::timeline {

double screenWidth() { return ui::Screen::main().bounds().size.width; }

double singlePrecision(double value) {
  // Through a volatile, so the compiler cannot fold the round trip away.
  volatile float rounded = static_cast<float>(value);
  return rounded;
}

std::string descriptionText(const PictureModel& picture, bool trimOwnerName) {
  const Text& chosen = picture.desc ? picture.desc : picture.title;
  std::string text = trimming(chosen.value_or(""));
  if (!text.empty()) return text;
  const std::string name = picture.owner ? picture.owner->username.value_or("") : "";
  return (trimOwnerName ? trimming(name) : name) + "分享了照片";
}

void applyCardShadow(ui::View& view) {
  ui::Layer& layer = view.layer();
  layer.setShadowOffset({0, 0});
  layer.setShadowColor(gfx::Color::black());
  layer.setShadowOpacity(0.2);
  layer.setShadowPath(gfx::Path::rect(view.bounds()));
  layer.setShouldRasterize(true);
  layer.setRasterizationScale(ui::Screen::main().scale());
}

void likeWithBounce(const std::shared_ptr<ui::Button>& button, const std::shared_ptr<PictureModel>& picture,
                    std::function<void()> counted, std::function<void()> accepted) {
  constexpr double kGrowScale = 1.5;
  svc::AnalyticsReporter::shared()->event("likeButton");
  button->setUserInteractionEnabled(false);
  button->setSelected(true);
  const gfx::Rect frame = button->frame();
  ui::View::animate(
      kLikeGrowDuration, [button] { button->setTransform(gfx::AffineTransform::scale(kGrowScale, kGrowScale)); },
      [button, frame, picture, counted = std::move(counted)](bool) {
        ui::View::animate(
            kLikeSettleDuration,
            [button, frame] {
              button->setTransform(gfx::AffineTransform::identity());
              button->setFrame(frame);
            },
            [picture, counted](bool) {
              if (picture->has_liked) return;
              // Counted whatever the server says; lists keep the model, so it lasts.
              picture->has_liked = true;
              picture->likeCount += 1;
              if (counted) counted();
            });
      });
  GlobalManager::sharedManager()->likeForPicture(picture, [accepted = std::move(accepted)](bool ok) {
    if (ok && accepted) accepted();
  });
}

}  // namespace kv::timeline
