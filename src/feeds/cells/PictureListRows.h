#pragma once
// What the picture lists (the following timeline, a topic's pictures) do alike to their rows
// when a picture is published or deleted elsewhere. Main thread only.
#include <memory>

#include "base/BaseListView.h"
#include "models/CoreModels.h"
#include "platform/foundation/notification_center.h"

namespace kv {

// Loads `list` again from the first page, as a plain load (rows replaced).
void reloadPictureList(BaseListView& list);
// Puts `picture` first in `list`'s rows and collection view without asking the server, unless
// a row shows it already; none reloads from the first page.
void insertPictureFirst(BaseListView& list, const std::shared_ptr<PictureModel>& picture);
// Takes out of `list` the first row showing the notification's picture (by picid); nothing
// without a picture or when none shows it.
void removeDeletedPicture(BaseListView& list, const fnd::Notification& notification);

}  // namespace kv
