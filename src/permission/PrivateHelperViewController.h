#pragma once
// The permission-help screen: titled "权限", it explains how to switch a refused permission back
// on (PrivateHelperView) and closes itself once a return from the phone's settings finds the
// permission granted. Pushed onto a navigation controller by its creator. Main thread only.
#include <memory>

#include "base/BaseViewController.h"
#include "base/Style.h"
#include "permission/PrivateHelperView.h"
#include "platform/foundation/notification_center.h"

namespace kv {

class PrivateHelperViewController : public BaseViewController {
 public:
  static constexpr const char kTitle[] = "权限";
  // The background of the photo library's and the camera's help.
  static constexpr gfx::Color kDarkBackgroundColor = style::kDarkBackground;

  // Observes the application's returns to the foreground from now until it goes.
  explicit PrivateHelperViewController(int privateType);
  std::string className() const override { return "PrivateHelperViewController"; }

  int privateType() const { return privateType_; }
  // The help text view (loading the view on first use).
  std::shared_ptr<PrivateHelperView> helperView();

  void viewDidLoad() override;
  // Types other than notifications hide the status bar, without animation.
  void viewWillAppear(bool animated) override;

  // Back from the background: pops this screen, animated, when the permission is now granted
  // (notifications: the system lets the app alert; others: the photo library is authorised).
  void appEnterForegroundNotification(const fnd::Notification& notification);

 private:
  bool permissionGranted() const;

  int privateType_;
  fnd::ObserverToken foregroundObserver_;
  std::shared_ptr<PrivateHelperView> helperView_;
};

}  // namespace kv
