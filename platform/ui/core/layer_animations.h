#pragma once
// The animations attached to one layer: their clock times, the run-loop tasks that start and end
// them, and how they turn the layer's model values into presented ones. Internal to platform/ui:
// the app uses Layer::addAnimation and friends (layer.h) and View::animate (view.h).
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/core/animation.h"

namespace ui {

class Layer;

// The animatable properties of a layer.
enum class LayerProperty : int {
  Opacity,
  Position,
  Bounds,
  AnchorPoint,
  Transform,
  BackgroundColor,
  CornerRadius,
  BorderWidth,
  BorderColor,
  ShadowColor,
  ShadowOpacity,
  ShadowOffset,
  ShadowRadius,
};

// The key path naming `property` as a whole ("opacity", "position", ...).
const char* keyPathOf(LayerProperty property);

// The layer's model value of `property`.
AnimationValue modelValue(const Layer& layer, LayerProperty property);

// Whether `root` or a layer below it (sublayers and masks) has an animation that has not ended.
bool hasRunningAnimationsUnder(const Layer& root);

class LayerAnimations : public std::enable_shared_from_this<LayerAnimations> {
 public:
  explicit LayerAnimations(Layer& layer) : layer_(layer) {}
  // Animations still running are stopped: their didStop(false) is posted to the main run loop.
  ~LayerAnimations();
  LayerAnimations(const LayerAnimations&) = delete;
  LayerAnimations& operator=(const LayerAnimations&) = delete;

  // Attaches a copy of `animation` under `key` (replacing and stopping one under the same
  // non-empty key), starting now plus its begin time. `blocksInteraction` marks the view
  // animations that keep their views from being touched while they run. An error, and nothing
  // attached, when a key path is not animatable or a value does not fit its key path.
  fnd::Status add(const Animation& animation, const std::string& key, bool blocksInteraction = false);
  std::shared_ptr<const Animation> find(const std::string& key) const;
  std::vector<std::string> keys() const;
  void remove(const std::string& key);
  void removeAll();

  // What the layer shows of `property` at clock time `now`: the model value with every attached
  // animation that shows at that time applied, in the order they were added.
  AnimationValue present(LayerProperty property, double now) const;
  // Whether an animation marked `blocksInteraction` is attached and has not ended.
  bool blocksInteraction() const;
  // Whether an attached animation has not ended: it waits for its begin time or runs.
  bool running() const;
  bool empty() const { return entries_.empty(); }
  const Layer& layer() const { return layer_; }

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<Animation> animation;
    double start = 0;  // clock time of the animation's start
    bool stopped = false;
    bool blocksInteraction = false;
    fnd::TaskHandle startTask, endTask;
  };
  using EntryPtr = std::shared_ptr<Entry>;

  // Takes `entry` off the list: its tasks are cancelled and, unless it ended already, its
  // didStop(false) is posted.
  static void detach(const EntryPtr& entry);
  void ended(const EntryPtr& entry);
  // When the world is replaced (fnd::Environment::setUp) every animation is dropped without its
  // didStop: the run loop that would have ended it is gone, and what its callbacks hold (often
  // the animated view itself, which holds this object) must be let go.
  static void dropAllForNewWorld();

  Layer& layer_;
  std::vector<EntryPtr> entries_;
};

}  // namespace ui
