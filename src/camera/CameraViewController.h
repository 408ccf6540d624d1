#pragma once
// The camera (stands in until the camera is built): presented modally in its own navigation
// controller; its cancel item (in the app's body text colour) closes it. While it is on screen GlobalManager's isTakingPhoto is
// YES.
#include "app/PlaceholderViewController.h"

namespace kv {

class CameraViewController : public PlaceholderViewController {
 public:
  CameraViewController() : PlaceholderViewController("相机", "相机正在建设中") {}
  std::string className() const override { return "CameraViewController"; }
  void viewDidLoad() override;
  // Marks the camera as in use (GlobalManager's isTakingPhoto) each time it comes on screen.
  void viewWillAppear(bool animated) override;
  // Closes the camera; it is no longer in use.
  void cancel();
};

}  // namespace kv
