#pragma once
// What a person reads on the permission-help screen: how to switch a refused permission back on
// in the phone's settings (notifications, the photo library or the camera), with a button that
// opens the app's page of the settings for the first two. Main thread only.
#include <memory>

#include "base/Style.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/view.h"

namespace kv {

// The permissions the help explains.
enum PrivateType : int { PrivateTypeNotifications = 0, PrivateTypePhotos = 1, PrivateTypeCamera = 2 };

class PrivateHelperView : public ui::View {
 public:
  static constexpr const char kSettingsButtonTitle[] = "进入设置";
  // Dark and light text; the settings button.
  static constexpr gfx::Color kDarkColor = style::kText;
  static constexpr gfx::Color kLightColor = style::kSecondaryText;
  static constexpr gfx::Color kButtonColor = style::kAccent;
  // How far the texts move up while the status bar is hidden.
  static constexpr double kHiddenStatusBarShift = 64;

  // The texts of `privateType` (another type shows the camera's texts, without the button).
  PrivateHelperView(const gfx::Rect& frame, int privateType);
  std::string className() const override { return "PrivateHelperView"; }

  int privateType() const { return privateType_; }

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& subtitleLabel() const { return subtitleLabel_; }
  const std::shared_ptr<ui::Label>& stepsLabel() const { return stepsLabel_; }
  // The settings button; null for the camera.
  const std::shared_ptr<ui::Button>& settingsButton() const { return settingsButton_; }

  // Opens the app's page of the phone's settings.
  void gotoSystemSettings(ui::Control* sender);

  // The texts centred as a group in the view (moved up while the status bar is hidden), the
  // steps under the subtitle's left edge, the button centred below them.
  void layoutSubviews() override;

 private:
  void commonInit();

  int privateType_;
  std::shared_ptr<ui::Label> titleLabel_, subtitleLabel_, stepsLabel_;
  std::shared_ptr<ui::Button> settingsButton_;
};

}  // namespace kv
