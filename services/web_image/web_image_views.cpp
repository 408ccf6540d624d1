/*
 * Binds remote-image loads to views. Each view carries a Loads record as an associated value,
 * mapping a slot (the image view, or a button's image or background for one state) to its latest
 * load id, URL and operation. A new load cancels the slot's previous operation, takes a fresh id
 * from one global counter, shows the placeholder and asks the shared manager. The completion
 * writes the image only while the view lives and the slot still holds that id. Cancelling a slot
 * bumps its id so late results are dropped, and the Loads record's destructor cancels every
 * operation still held.
 */
#include "services/web_image/web_image_views.h"

#include <cstdint>
#include <map>
#include <utility>

namespace svc {

namespace {

// Which image of a view a load fills: the image view's, or a button's image or background
// image for one state.
enum class Kind { ImageView, ButtonImage, ButtonBackground };
using Slot = std::pair<Kind, ui::ControlState>;

// id is compared by each completion against the id it captured at start. op is null once the load
// finished or was cancelled.
struct Load {
  std::uint64_t id = 0;
  std::optional<fnd::URL> url;
  std::shared_ptr<WebImageOperation> op;
};

// The loads of one view, kept with the view; a view that goes away stops them.
struct Loads {
  std::map<Slot, Load> slots;
  // Finished loads have already reset op, so only loads still in flight are cancelled here.
  ~Loads() {
    for (auto& [slot, load] : slots)
      if (load.op) load.op->cancel();
  }
};

// Its address is the key a view keeps its loads under.
char kLoadsKey;
// This plain counter is read and bumped without locking, which is why these functions are
// main-thread only. Pre-increment makes the first id 1, so a default-constructed Load's 0 is never
// issued.
std::uint64_t nextLoadId = 0;

// It never creates a record, so querying or cancelling a view that never loaded attaches nothing.
// The static cast holds only because Loads is the sole type stored under kLoadsKey.
std::shared_ptr<Loads> findLoads(const ui::View& view) {
  return std::static_pointer_cast<Loads>(view.associatedValue(&kLoadsKey));
}

std::shared_ptr<Loads> loadsOf(ui::View& view) {
  auto loads = findLoads(view);
  if (!loads) {
    loads = std::make_shared<Loads>();
    view.setAssociatedValue(&kLoadsKey, loads);
  }
  return loads;
}

void cancelSlot(ui::View& view, Slot slot) {
  auto loads = findLoads(view);
  if (!loads) return;
  auto it = loads->slots.find(slot);
  if (it == loads->slots.end()) return;
  // The op is moved out before cancelling, but the URL stays, so imageURL still reports the
  // cancelled load's URL.
  std::shared_ptr<WebImageOperation> op = std::move(it->second.op);
  ++it->second.id;  // whatever is still on its way for this slot is stale now
  if (op) op->cancel();
}

std::optional<fnd::URL> urlOf(const ui::View& view, Slot slot) {
  auto loads = findLoads(view);
  if (!loads) return std::nullopt;
  auto it = loads->slots.find(slot);
  // This is also none for a load that was started without a URL.
  return it == loads->slots.end() ? std::nullopt : it->second.url;
}

// Starts a load into `slot` of `view`; `show` puts an image into the slot.
template <class V, class Show>
void load(const std::shared_ptr<V>& view, Slot slot, const std::optional<fnd::URL>& url, gfx::ImagePtr placeholder,
          WebImageOptions options, WebImageProgress progress, WebImageCompletion completed, Show show) {
  // For a null view nothing happens and `completed` is never called.
  if (!view) return;
  auto loads = loadsOf(*view);
  Load& current = loads->slots[slot];
  // The old load's completion would be dropped by the id check anyway. Cancelling it also releases
  // its share of the transfer.
  if (auto old = std::move(current.op)) old->cancel();
  current.id = ++nextLoadId;
  current.url = url;
  const std::uint64_t id = current.id;
  // The placeholder is shown before the request so that a memory hit, which completes inside the
  // call below, replaces it rather than being covered by it.
  show(*view, placeholder);

  // This flag tells a synchronous completion apart: only a memory hit completes before
  // downloadImageWithURL returns, because errors are posted to a later main-queue turn.
  auto finished = std::make_shared<bool>(false);
  std::weak_ptr<V> weak = view;
  auto op = WebImageManager::sharedManager()->downloadImageWithURL(
      url, options, std::move(progress),
      [weak, slot, id, show, finished, completed = std::move(completed)](
          const gfx::ImagePtr& image, const std::optional<fnd::Error>& error, ImageCacheType cacheType,
          const std::optional<fnd::URL>& imageURL) {
        *finished = true;
        // The view is held weakly, so a pending load never keeps a discarded view alive.
        auto view = weak.lock();
        if (!view) return;
        auto loads = findLoads(*view);
        if (!loads) return;
        auto it = loads->slots.find(slot);
        if (it == loads->slots.end() || it->second.id != id) return;  // the slot took a newer load
        // With op cleared, the Loads destructor and cancelSlot have nothing left to cancel for
        // this slot.
        it->second.op.reset();
        // On failure the placeholder stays.
        if (image) show(*view, image);
        if (completed) completed(image, error, cacheType, imageURL);
      });
  // A memory hit has already completed (and its completion may have started another load).
  if (*finished) return;
  // The op is stored only if the slot still holds this load. Otherwise nobody would ever cancel
  // it, so it is cancelled at once to release its transfer.
  auto it = loads->slots.find(slot);
  if (it != loads->slots.end() && it->second.id == id) it->second.op = std::move(op);
  else op->cancel();
}

}  // namespace

void setImageWithURL(const std::shared_ptr<ui::ImageView>& view, const std::optional<fnd::URL>& url,
                     gfx::ImagePtr placeholder, WebImageOptions options, WebImageProgress progress,
                     WebImageCompletion completed) {
  // An image view has one slot, keyed with the Normal state. The placeholder also goes through
  // this show function.
  load(view, {Kind::ImageView, ui::ControlStates::Normal}, url, std::move(placeholder), options, std::move(progress),
       std::move(completed), [](ui::ImageView& v, const gfx::ImagePtr& image) {
         v.setImage(image);
         v.setNeedsLayout();
       });
}

void cancelCurrentImageLoad(ui::ImageView& view) { cancelSlot(view, {Kind::ImageView, ui::ControlStates::Normal}); }

std::optional<fnd::URL> imageURL(const ui::ImageView& view) {
  return urlOf(view, {Kind::ImageView, ui::ControlStates::Normal});
}

void setImageWithURL(const std::shared_ptr<ui::Button>& button, const std::optional<fnd::URL>& url,
                     ui::ControlState state, gfx::ImagePtr placeholder, WebImageOptions options,
                     WebImageCompletion completed) {
  // Button loads pass no progress callback.
  load(button, {Kind::ButtonImage, state}, url, std::move(placeholder), options, {}, std::move(completed),
       [state](ui::Button& b, const gfx::ImagePtr& image) { b.setImage(image, state); });
}

void setBackgroundImageWithURL(const std::shared_ptr<ui::Button>& button, const std::optional<fnd::URL>& url,
                               ui::ControlState state, gfx::ImagePtr placeholder, WebImageOptions options,
                               WebImageCompletion completed) {
  load(button, {Kind::ButtonBackground, state}, url, std::move(placeholder), options, {}, std::move(completed),
       [state](ui::Button& b, const gfx::ImagePtr& image) { b.setBackgroundImage(image, state); });
}

// Image and background are separate slots, so cancelling one leaves the other's load for the same
// state running.
void cancelImageLoad(ui::Button& button, ui::ControlState state) { cancelSlot(button, {Kind::ButtonImage, state}); }

void cancelBackgroundImageLoad(ui::Button& button, ui::ControlState state) {
  cancelSlot(button, {Kind::ButtonBackground, state});
}

std::optional<fnd::URL> imageURL(const ui::Button& button, ui::ControlState state) {
  return urlOf(button, {Kind::ButtonImage, state});
}

std::optional<fnd::URL> backgroundImageURL(const ui::Button& button, ui::ControlState state) {
  return urlOf(button, {Kind::ButtonBackground, state});
}

}  // namespace svc
