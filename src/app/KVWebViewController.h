#pragma once
// The in-app web page screen: the platform's web screen with its tool bar shown or not, as the
// creator chooses. Creators set the title (`setTitle`) and the page (`setURL`) afterwards.
// Main thread only.
#include "platform/ui/web_view_controller.h"

namespace kv {

class KVWebViewController : public ui::WebViewController {
 public:
  explicit KVWebViewController(bool showToolbar) { setShowsToolbar(showToolbar); }
  std::string className() const override { return "KVWebViewController"; }
};

}  // namespace kv
