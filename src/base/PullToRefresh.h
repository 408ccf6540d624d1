#pragma once
// The pull-down header and load-more footer of a scroll view, addressed by number so the list
// framework can treat them alike: 0 the header, 1 the footer, 2 both. Main thread only.
#include <functional>

#include "platform/ui/lists/scroll_view.h"

namespace kv {

enum RefreshControl : long { kRefreshHeader = 0, kRefreshFooter = 1, kRefreshBoth = 2 };

// Adds the header (0), whose pull runs handler(0), the footer (1), whose trigger runs
// handler(1), or both (2). Other values add nothing.
void addRefreshWithType(ui::ScrollView& scrollView, long type, std::function<void(long)> handler);
// Ends the loading animation of the header (0), the footer (1) or both (2), where present.
// Other values do nothing.
void stopRefreshing(ui::ScrollView& scrollView, long type);
// true: the footer shows and loads more at the end of the content; false: hidden, disabled, no
// room taken and nothing triggered. Nothing without a footer.
void setupFooterRefreshEnabled(ui::ScrollView& scrollView, bool enabled);

}  // namespace kv
