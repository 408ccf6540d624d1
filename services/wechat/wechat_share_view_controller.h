#pragma once
// The stand-in WeChat's screen for a message the app asks it to send: where it goes (a chat or
// moments), the thumbnail, title and description, and what it carries (the link, or an image),
// with a send and a cancel button. It tells its owner which was tapped; the owner closes it.
// Main thread.
#include <functional>
#include <string>

#include "platform/graphics/image.h"
#include "platform/ui/controllers/view_controller.h"

namespace svc {

class WechatShareViewController : public ui::ViewController {
 public:
  // What the screen shows.
  struct Content {
    int scene = 0;  // 0 a chat, 1 moments
    std::string title;
    std::string description;
    gfx::ImagePtr thumbnail;  // may be null
    std::string link;         // "" for an image
    gfx::ImagePtr image;      // the image carried, when it decodes
  };
  // true: send, false: cancel.
  using Choice = std::function<void(bool send)>;

  WechatShareViewController(Content content, Choice choice);

  std::string className() const override { return "WechatShareViewController"; }
  void viewDidLoad() override;

  // Accessibility identifiers of the buttons.
  static constexpr const char kSendButtonIdentifier[] = "wechat.send";
  static constexpr const char kCancelButtonIdentifier[] = "wechat.cancel";

 private:
  Content content_;
  Choice choice_;
};

}  // namespace svc
