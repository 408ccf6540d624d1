/*
 * Turns the property changes made inside a View::animate block into layer animations. run pushes a
 * Context on a static stack while the block runs. Each change a view's layer makes reaches record
 * through Layer::willChangeAnimatable, which keeps one starting value per layer and property.
 * After the block, run builds one BasicAnimation per change, from that start to the layer's final
 * model value. A shared Batch counts the animations still running, so the completion runs once,
 * after the last one stops.
 */
#include "platform/ui/core/view_animation.h"

#include <cmath>
#include <memory>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/ui/core/layer_animations.h"
#include "platform/ui/core/view.h"

namespace ui {

AnimationOptions animationOptionsForCurve(int curve) {
  // Curves 0-3 move into bits 16-19: 2 (ease-out) gives 2 << 16, the CurveEaseOut bit. Anything
  // outside, such as -1 or 4, gives CurveEaseInOut, which is 0.
  return curve >= 0 && curve <= 3 ? AnimationOptions(curve) << 16 : AnimationOption::CurveEaseInOut;
}

TimingFunction timingFunctionForOptions(AnimationOptions options) {
  // Reads all four curve bits, so 0 and the unnamed values 4-15 all fall to ease-in-out.
  switch ((options >> 16) & 0xf) {
    case 1: return TimingFunction::easeIn();
    case 2: return TimingFunction::easeOut();
    case 3: return TimingFunction::linear();
    default: return TimingFunction::easeInEaseOut();
  }
}

// Collects what the animation blocks change and turns it into layer animations.
struct ViewAnimationRecorder {
  struct Change {
    std::weak_ptr<LayerAnimations> store;
    LayerProperty property;
    AnimationValue from;
  };
  struct Context {
    double duration, delay;
    AnimationOptions options;
    TimingFunction timing;
    std::vector<Change> changes;
  };
  // The completion of one block, run when its last animation stops.
  struct Batch {
    AnimationCompletion completion;
    int pending = 0;
    bool finished = true;
  };

  // The blocks being run, innermost last.
  static std::vector<Context*>& contexts() {
    // Holds pointers to Contexts on run's stack frame; each is popped before run goes on, so no
    // entry outlives its Context.
    static std::vector<Context*> stack;
    return stack;
  }

  // Callers check that the stack is not empty; changes always go to the innermost block.
  static void record(Layer& layer, LayerProperty property) {
    Context& context = *contexts().back();
    LayerAnimations& store = layer.animationStore();
    const std::weak_ptr<LayerAnimations> weak = layer.animations_;
    // Neither weak pointer ordering before the other means both share one owner, so this matches
    // the same layer's animations by identity without locking them.
    for (const auto& change : context.changes)
      if (change.property == property && !change.store.owner_before(weak) && !weak.owner_before(change.store))
        return;  // the first value before the block is the one to start from
    const bool fromScreen = context.options & AnimationOption::BeginFromCurrentState;
    AnimationValue from = fromScreen ? store.present(property, fnd::RunLoop::main().now())
                                     : modelValue(layer, property);
    context.changes.push_back({weak, property, std::move(from)});
  }

  static void run(double duration, double delay, AnimationOptions options, const TimingFunction& timing,
                  const AnimationsBlock& animations, AnimationCompletion completion) {
    // Non-finite or negative values become 0: with a NaN duration no animation is made, and the
    // completion comes after the delay alone.
    if (!std::isfinite(duration) || duration < 0) duration = 0;
    if (!std::isfinite(delay) || delay < 0) delay = 0;
    Context context{duration, delay, options, timing, {}};
    if (animations) {
      contexts().push_back(&context);
      struct Pop {
        // Pops in a destructor so the stack stays balanced even when the block throws.
        ~Pop() { contexts().pop_back(); }
      } pop;
      animations();
    }

    auto batch = std::make_shared<Batch>();
    batch->completion = std::move(completion);
    if (duration > 0) {
      for (const auto& change : context.changes) {
        const auto store = change.store.lock();
        if (!store) continue;  // the layer went away inside the block
        BasicAnimation animation(keyPathOf(change.property));
        animation.fromValue = change.from;
        // Read after the block has run, so the target is the value the block left in the model.
        animation.toValue = modelValue(store->layer(), change.property);
        animation.duration = duration;
        animation.beginTime = delay;
        animation.fillMode = FillMode::Backwards;  // shows the old value during the delay
        animation.timingFunction = timing;
        // One cut-off animation makes the whole batch report false; the completion runs when the
        // count falls to 0.
        animation.didStop = [batch](bool finished) {
          if (!finished) batch->finished = false;
          if (--batch->pending == 0 && batch->completion) batch->completion(batch->finished);
        };
        ++batch->pending;
        const bool blocks = !(options & AnimationOption::AllowUserInteraction);
        // Counted before add and taken back when add refuses, so a refused animation never holds
        // the completion back.
        if (!store->add(animation, keyPathOf(change.property), blocks)) --batch->pending;
      }
    }
    // With nothing animated (zero duration, no changes, or every add refused), the completion
    // still runs with true, posted after delay + duration rather than at once.
    if (batch->pending == 0 && batch->completion)
      fnd::RunLoop::main().postDelayed(delay + duration, [batch] { batch->completion(true); });
  }
};

void Layer::willChangeAnimatable(LayerProperty property) {
  // Only a view's own layer follows the view animation blocks.
  if (!ViewAnimationRecorder::contexts().empty() && delegate_) ViewAnimationRecorder::record(*this, property);
}

void View::animate(double duration, double delay, AnimationOptions options, AnimationsBlock animations,
                   AnimationCompletion completion) {
  ViewAnimationRecorder::run(duration, delay, options, timingFunctionForOptions(options), animations,
                             std::move(completion));
}

void View::animate(double duration, AnimationsBlock animations, AnimationCompletion completion) {
  // No delay and no options, so the curve bits are 0: ease-in-out.
  animate(duration, 0, AnimationOption::None, std::move(animations), std::move(completion));
}

void View::animate(double duration, double delay, double dampingRatio, double initialVelocity, AnimationOptions options,
                   AnimationsBlock animations, AnimationCompletion completion) {
  // The spring's velocity counts in whole changes per pass; the caller's per second.
  const double perPass = std::isfinite(duration) && duration > 0 ? initialVelocity * duration : 0;
  // For example, initialVelocity 2 over a 0.5 s duration gives the spring 1. A non-finite or zero
  // duration gives 0, and run clamps the duration itself.
  ViewAnimationRecorder::run(duration, delay, options, TimingFunction::spring(dampingRatio, perPass), animations,
                             std::move(completion));
}

}  // namespace ui
