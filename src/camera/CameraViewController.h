#pragma once
// The camera (stands in until the camera is built): presented modally in its own navigation
// controller; its cancel item closes it.
#include "app/PlaceholderViewController.h"

namespace kv {

class CameraViewController : public PlaceholderViewController {
 public:
  CameraViewController() : PlaceholderViewController("相机", "相机正在建设中") {}
  std::string className() const override { return "CameraViewController"; }
  void viewDidLoad() override;
  // Closes the camera.
  void cancel();
};

}  // namespace kv
