/*
 * Hands out the one shared pasteboard through the foundation singleton helper.
 */
#include "platform/ui/core/pasteboard.h"

#include "platform/foundation/singleton.h"

namespace ui {

std::shared_ptr<Pasteboard> Pasteboard::general() { return fnd::Singleton<Pasteboard>::get(); }

}  // namespace ui
