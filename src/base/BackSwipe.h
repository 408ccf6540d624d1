#pragma once
// Lets a list's scrolling wait for the back swipe from the screen edge of the selected tab's
// navigation controller, so a swipe that starts at the edge goes back instead of scrolling.
#include "platform/ui/lists/scroll_view.h"

namespace kv {

// Makes `scrollView`'s pan wait for the selected tab's back swipe to fail. False (nothing done)
// when there is no shell yet, the selected tab is not a navigation controller, or its view has no
// back swipe.
bool requireScreenEdgePanGestureRecognizerFail(ui::ScrollView& scrollView);

}  // namespace kv
