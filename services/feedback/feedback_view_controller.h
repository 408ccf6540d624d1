#pragma once
// The stand-in feedback service's screen: a navigation bar titled "意见反馈" with a "关闭"
// button that dismisses it, and a short grey note that the feedback service is not reachable
// from this build. Shown inside its own navigation controller. Main thread.
#include <memory>

#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/label.h"

namespace svc {

class FeedbackViewController : public ui::ViewController {
 public:
  static constexpr const char kTitle[] = "意见反馈";
  static constexpr const char kCloseTitle[] = "关闭";
  static constexpr const char kNote[] = "意见反馈服务暂未接入，当前无法提交反馈。";

  FeedbackViewController();

  std::string className() const override { return "FeedbackViewController"; }
  void viewDidLoad() override;

  // The grey note; null until the view is loaded.
  const std::shared_ptr<ui::Label>& noteLabel() const { return note_; }

 private:
  std::shared_ptr<ui::Label> note_;
};

}  // namespace svc
