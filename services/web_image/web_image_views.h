#pragma once
// Remote images in views: loads an image URL into an image view, or into a button's image or
// background image for one state, through the shared image manager, showing a placeholder
// meanwhile. A view keeps one load per slot (the image view; each button state and kind): a new
// load into a slot cancels the one before, so a reused cell never shows an older picture.
// Loads hold their view weakly; a view that goes away cancels its loads. Main thread only.
#include <memory>
#include <optional>

#include "platform/foundation/url.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "services/web_image/web_image_manager.h"

namespace svc {

// Cancels the view's current load, shows `placeholder` (none clears the image), then loads
// `url`; the loaded image replaces the placeholder. `completed` gets the manager's four values
// on the main thread (at once for a memory hit), unless the view went away or got another
// load first. Without a URL the placeholder stays and `completed` gets an error later.
void setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::optional<fnd::URL>& url,
                     gfx::ImagePtr placeholder = nullptr, WebImageOptions options = WebImageOption::None,
                     WebImageProgress progress = {}, WebImageCompletion completed = {});
// Stops the view's load, if any; its completion is not called.
void cancelCurrentImageLoad(ui::ImageView& view);
// The URL of the view's latest load; none when it never had one or it had none.
std::optional<fnd::URL> imageURL(const ui::ImageView& view);

// The same for the image a button shows in `state`.
void setImageWithURL(const std::shared_ptr<ui::Button>& button, const std::optional<fnd::URL>& url,
                     ui::ControlState state, gfx::ImagePtr placeholder = nullptr,
                     WebImageOptions options = WebImageOption::None, WebImageCompletion completed = {});
// The same for the background image a button shows in `state`.
void setBackgroundImageWithURL(const std::shared_ptr<ui::Button>& button, const std::optional<fnd::URL>& url,
                               ui::ControlState state, gfx::ImagePtr placeholder = nullptr,
                               WebImageOptions options = WebImageOption::None, WebImageCompletion completed = {});
void cancelImageLoad(ui::Button& button, ui::ControlState state);
void cancelBackgroundImageLoad(ui::Button& button, ui::ControlState state);
std::optional<fnd::URL> imageURL(const ui::Button& button, ui::ControlState state);
std::optional<fnd::URL> backgroundImageURL(const ui::Button& button, ui::ControlState state);

}  // namespace svc
