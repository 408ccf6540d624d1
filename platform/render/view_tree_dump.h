#pragma once
// The view tree as JSON, for end-to-end tests and reviewers (format: README.md here).
#include "platform/foundation/value.h"
#include "platform/ui/core/view.h"

namespace render {

// `view` and everything below it, one node per view: class, frame in window coordinates,
// hidden, alpha, tag, accessibility identifier, the view's own fields (texts, images, states)
// and its subviews back to front. Lays the tree out first (layoutIfNeeded), so the frames are
// the ones the next picture of the screen shows. Main thread.
fnd::Value dumpViewTree(ui::View& view);

}  // namespace render
