/*
 * Maps key-path strings to layer properties and the part of each they name, checks animations
 * against them, and works out what each property shows by running the attached animations over its
 * model value. Each layer has one LayerAnimations store, made when first needed. The store keeps
 * entries, each holding a cloned animation and a start time on the main run loop. Run-loop tasks
 * send didStart and end each entry; remove and removeAll detach entries and post didStop(false). A
 * global set of stores lets hasRunningAnimationsUnder and the environment reset hook reach every
 * store without walking layer trees.
 */
#include "platform/ui/core/layer_animations.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

#include "platform/foundation/environment.h"

#include "platform/ui/core/layer.h"
#include "platform/ui/core/transform_parts.h"

namespace ui {

namespace {

// Which part of a property a key path names.
enum class Part {
  Whole,
  X,
  Y,
  Origin,
  Size,
  Width,
  Height,
  Scale,
  ScaleX,
  ScaleY,
  Rotation,
  Translation,
  TranslationX,
  TranslationY
};

// A parsed key path. `type` is compared with the variant index of every value an animation
// supplies, so a "position.x" animation must hold doubles and a "position" animation points.
struct KeyPath {
  LayerProperty property;
  Part part;
  size_t type;  // the AnimationValue alternative its values hold
};

// These must follow the order of AnimationValue's alternatives, because validate compares a
// value's index() against them; the asserts below fix two of them at compile time.
constexpr size_t kDouble = 0, kPoint = 1, kSize = 2, kRect = 3, kTransform = 4, kColor = 5;
static_assert(std::is_same_v<std::variant_alternative_t<kTransform, AnimationValue>, gfx::AffineTransform>);
static_assert(std::is_same_v<std::variant_alternative_t<kColor, AnimationValue>, gfx::Color>);

struct KeyPathName {
  std::string_view name;
  KeyPath path;
};

// Searched linearly, first match wins. keyPathOf relies on each property having exactly one
// Part::Whole entry. "transform.rotation" and "transform.rotation.z" both name the same part.
constexpr KeyPathName kKeyPaths[] = {
    {"opacity", {LayerProperty::Opacity, Part::Whole, kDouble}},
    {"position", {LayerProperty::Position, Part::Whole, kPoint}},
    {"position.x", {LayerProperty::Position, Part::X, kDouble}},
    {"position.y", {LayerProperty::Position, Part::Y, kDouble}},
    {"bounds", {LayerProperty::Bounds, Part::Whole, kRect}},
    {"bounds.origin", {LayerProperty::Bounds, Part::Origin, kPoint}},
    {"bounds.size", {LayerProperty::Bounds, Part::Size, kSize}},
    {"bounds.size.width", {LayerProperty::Bounds, Part::Width, kDouble}},
    {"bounds.size.height", {LayerProperty::Bounds, Part::Height, kDouble}},
    {"anchorPoint", {LayerProperty::AnchorPoint, Part::Whole, kPoint}},
    {"transform", {LayerProperty::Transform, Part::Whole, kTransform}},
    {"transform.scale", {LayerProperty::Transform, Part::Scale, kDouble}},
    {"transform.scale.x", {LayerProperty::Transform, Part::ScaleX, kDouble}},
    {"transform.scale.y", {LayerProperty::Transform, Part::ScaleY, kDouble}},
    {"transform.rotation", {LayerProperty::Transform, Part::Rotation, kDouble}},
    {"transform.rotation.z", {LayerProperty::Transform, Part::Rotation, kDouble}},
    {"transform.translation", {LayerProperty::Transform, Part::Translation, kSize}},
    {"transform.translation.x", {LayerProperty::Transform, Part::TranslationX, kDouble}},
    {"transform.translation.y", {LayerProperty::Transform, Part::TranslationY, kDouble}},
    {"backgroundColor", {LayerProperty::BackgroundColor, Part::Whole, kColor}},
    {"cornerRadius", {LayerProperty::CornerRadius, Part::Whole, kDouble}},
    {"borderWidth", {LayerProperty::BorderWidth, Part::Whole, kDouble}},
    {"borderColor", {LayerProperty::BorderColor, Part::Whole, kColor}},
    {"shadowColor", {LayerProperty::ShadowColor, Part::Whole, kColor}},
    {"shadowOpacity", {LayerProperty::ShadowOpacity, Part::Whole, kDouble}},
    {"shadowOffset", {LayerProperty::ShadowOffset, Part::Whole, kSize}},
    {"shadowRadius", {LayerProperty::ShadowRadius, Part::Whole, kDouble}},
};

// Matches the whole string exactly and is case-sensitive, so "position.z" or "Opacity" yields
// nullopt.
std::optional<KeyPath> parseKeyPath(std::string_view name) {
  for (const auto& k : kKeyPaths)
    if (k.name == name) return k.path;
  return std::nullopt;
}

// The named part of a whole property value.
AnimationValue partOf(const AnimationValue& whole, Part part) {
  // std::get needs `whole` to hold the property's own type. Callers pass modelValue or present for
  // the path's property, which always holds it. Example: bounds (0,0,100,50) with Part::Width
  // gives 100.0.
  switch (part) {
    case Part::Whole: return whole;
    case Part::X: return std::get<gfx::Point>(whole).x;
    case Part::Y: return std::get<gfx::Point>(whole).y;
    case Part::Origin: return std::get<gfx::Rect>(whole).origin;
    case Part::Size: return std::get<gfx::Rect>(whole).size;
    case Part::Width: return std::get<gfx::Rect>(whole).width();
    case Part::Height: return std::get<gfx::Rect>(whole).height();
    default: break;
  }
  // Transform parts come from decomposing the matrix. Part::Scale reports only scaleX.
  const TransformParts t = TransformParts::of(std::get<gfx::AffineTransform>(whole));
  switch (part) {
    case Part::Scale:
    case Part::ScaleX: return t.scaleX;
    case Part::ScaleY: return t.scaleY;
    case Part::Rotation: return t.rotation;
    case Part::Translation: return gfx::Size{t.tx, t.ty};
    case Part::TranslationX: return t.tx;
    case Part::TranslationY: return t.ty;
    default: return whole;
  }
}

// `whole` with the named part replaced by `value` (of the part's type).
AnimationValue withPart(const AnimationValue& whole, Part part, const AnimationValue& value) {
  // Whole replaces the entire value. Every other part rebuilds the whole value with one field
  // changed.
  if (part == Part::Whole) return value;
  switch (part) {
    case Part::X:
    case Part::Y: {
      gfx::Point p = std::get<gfx::Point>(whole);
      (part == Part::X ? p.x : p.y) = std::get<double>(value);
      return p;
    }
    case Part::Origin:
    case Part::Size:
    case Part::Width:
    case Part::Height: {
      gfx::Rect r = std::get<gfx::Rect>(whole);
      if (part == Part::Origin) r.origin = std::get<gfx::Point>(value);
      else if (part == Part::Size) r.size = std::get<gfx::Size>(value);
      else (part == Part::Width ? r.size.width : r.size.height) = std::get<double>(value);
      return r;
    }
    default: break;
  }
  // The matrix is decomposed, one field is changed, then it is recomposed, so the other parts are
  // kept. Example: Part::Scale with 2 on a transform scaled (1, 3) and rotated gives scale (2, 2)
  // with the same rotation and translation.
  TransformParts t = TransformParts::of(std::get<gfx::AffineTransform>(whole));
  switch (part) {
    case Part::Scale: t.scaleX = t.scaleY = std::get<double>(value); break;
    case Part::ScaleX: t.scaleX = std::get<double>(value); break;
    case Part::ScaleY: t.scaleY = std::get<double>(value); break;
    case Part::Rotation: t.rotation = std::get<double>(value); break;
    case Part::Translation: {
      const gfx::Size s = std::get<gfx::Size>(value);
      t.tx = s.width;
      t.ty = s.height;
      break;
    }
    case Part::TranslationX: t.tx = std::get<double>(value); break;
    case Part::TranslationY: t.ty = std::get<double>(value); break;
    default: break;
  }
  return t.transform();
}

// Every validation failure uses this domain and code 1; only the message tells them apart.
fnd::Error invalid(std::string message) { return fnd::Error{"ui.animation", 1, std::move(message)}; }

// Groups are checked recursively and fail on their first null or invalid member; an empty group
// passes. A property animation must name a known key path, and every value it holds must have the
// path's type. A keyframe animation also needs at least one value. Any other PropertyAnimation
// kind passes once its key path parses.
fnd::Status validate(const Animation& animation) {
  if (auto* group = dynamic_cast<const AnimationGroup*>(&animation)) {
    for (const auto& member : group->animations) {
      if (!member) return invalid("an animation group holds a null member");
      if (auto status = validate(*member); !status) return status;
    }
    return {};
  }
  auto* property = dynamic_cast<const PropertyAnimation*>(&animation);
  if (!property) return invalid("unknown kind of animation");
  const auto path = parseKeyPath(property->keyPath);
  if (!path) return invalid("\"" + property->keyPath + "\" is not an animatable key path");
  // An absent from/to/by value fits any path.
  auto fits = [&](const std::optional<AnimationValue>& v) { return !v || v->index() == path->type; };
  if (auto* basic = dynamic_cast<const BasicAnimation*>(property)) {
    if (!fits(basic->fromValue) || !fits(basic->toValue) || !fits(basic->byValue))
      return invalid("a value does not fit the key path \"" + property->keyPath + "\"");
  } else if (auto* frames = dynamic_cast<const KeyframeAnimation*>(property)) {
    if (frames->values.empty()) return invalid("a keyframe animation of \"" + property->keyPath + "\" has no values");
    for (const auto& v : frames->values)
      if (!fits(v)) return invalid("a value does not fit the key path \"" + property->keyPath + "\"");
  }
  return {};
}

// Applies `animation`, `elapsed` seconds after its start, to `value` of `property`.
void apply(const Animation& animation, double elapsed, LayerProperty property, AnimationValue& value) {
  // Elapsed time becomes the position in the group's current pass, and each member is shifted by
  // its own beginTime. Example: progress 0.5 and passDuration 2 give groupTime 1, so a member with
  // beginTime 0.25 sees 0.75. No progress (outside the group's active time) applies nothing.
  if (auto* group = dynamic_cast<const AnimationGroup*>(&animation)) {
    const auto progress = group->progressAt(elapsed);
    if (!progress) return;
    const double groupTime = *progress * group->passDuration();
    for (const auto& member : group->animations)
      if (member) apply(*member, groupTime - member->beginTime, property, value);
    return;
  }
  auto* animated = dynamic_cast<const PropertyAnimation*>(&animation);
  if (!animated) return;
  const auto path = parseKeyPath(animated->keyPath);
  // An animation of another property leaves `value` alone. That lets present run every entry for
  // every property.
  if (!path || path->property != property) return;
  const auto progress = animated->progressAt(elapsed);
  if (!progress) return;
  // The animation works on the named part only, and the result is written back into the whole
  // value.
  const AnimationValue current = partOf(value, path->part);
  AnimationValue shown = current;
  if (auto* basic = dynamic_cast<const BasicAnimation*>(animated)) shown = basic->valueAt(*progress, current);
  else if (auto* frames = dynamic_cast<const KeyframeAnimation*>(animated)) shown = frames->valueAt(*progress, current);
  // A result whose type differs from the part's type is dropped, so the std::get calls in withPart
  // and presentation keep their types.
  if (shown.index() == current.index()) value = withPart(value, path->part, shown);
}

// unit: a non-finite value gives 0, anything else is clamped to 0-1 (1.4 gives 1).
// nonNegativeDuration: a non-finite value or one at most 0 gives 0 (-2 gives 0).
double unit(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }
double nonNegativeDuration(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

}  // namespace

// Returns the Whole entry's name. Its data() is a literal, so it is null-terminated and lives for
// the whole program. "" comes back when no entry matches.
const char* keyPathOf(LayerProperty property) {
  for (const auto& k : kKeyPaths)
    if (k.path.property == property && k.path.part == Part::Whole) return k.name.data();
  return "";
}

AnimationValue modelValue(const Layer& layer, LayerProperty property) {
  switch (property) {
    case LayerProperty::Opacity: return layer.opacity();
    case LayerProperty::Position: return layer.position();
    case LayerProperty::Bounds: return layer.bounds();
    case LayerProperty::AnchorPoint: return layer.anchorPoint();
    case LayerProperty::Transform: return layer.affineTransform();
    case LayerProperty::BackgroundColor: return layer.backgroundColor();
    case LayerProperty::CornerRadius: return layer.cornerRadius();
    case LayerProperty::BorderWidth: return layer.borderWidth();
    case LayerProperty::BorderColor: return layer.borderColor();
    case LayerProperty::ShadowColor: return layer.shadowColor();
    case LayerProperty::ShadowOpacity: return layer.shadowOpacity();
    case LayerProperty::ShadowOffset: return layer.shadowOffset();
    case LayerProperty::ShadowRadius: return layer.shadowRadius();
  }
  // Reached only for a value outside the enumerators.
  return 0.0;
}

// --- LayerAnimations -------------------------------------------------------------------------

namespace {

// Every animation store that has had an animation (main thread only).
std::unordered_set<LayerAnimations*>& liveStores() {
  // Because it is never freed, it is still usable when a store's destructor runs late at program
  // exit.
  static auto* stores = new std::unordered_set<LayerAnimations*>;  // never destroyed
  return *stores;
}

}  // namespace

// The store leaves the live set first. Then each entry not yet stopped has its tasks cancelled and
// didStop(false) posted.
LayerAnimations::~LayerAnimations() {
  liveStores().erase(this);
  for (const auto& entry : entries_) detach(entry);
}

// Runs as the environment reset hook. Stores whose owning pointer is already gone fail to lock and
// are skipped. Entries are stopped here without any didStop call. `dropped` keeps them alive until
// every store is emptied, so whatever their animations' callbacks hold is released only after the
// loop.
void LayerAnimations::dropAllForNewWorld() {
  // Held until the end, so a store freed by a dropped callback is not freed while in use here.
  std::vector<std::shared_ptr<LayerAnimations>> stores;
  for (LayerAnimations* store : liveStores())
    if (auto held = store->weak_from_this().lock()) stores.push_back(std::move(held));
  std::vector<EntryPtr> dropped;
  for (const auto& store : stores) {
    for (const auto& entry : store->entries_) {
      entry->startTask.cancel();
      entry->endTask.cancel();
      entry->stopped = true;
    }
    dropped.insert(dropped.end(), store->entries_.begin(), store->entries_.end());
    store->entries_.clear();
  }
  dropped.clear();
}

// Cancelling both tasks first means neither can fire later. A stopped entry gets no second
// didStop. Otherwise didStop(false) is posted rather than called, so it runs after the caller has
// finished changing the list. The callback is copied into the task, so it outlives the entry.
void LayerAnimations::detach(const EntryPtr& entry) {
  entry->startTask.cancel();
  entry->endTask.cancel();
  if (entry->stopped) return;
  entry->stopped = true;
  if (auto stop = entry->animation->didStop) fnd::RunLoop::main().post([stop] { stop(false); });
}

// Nothing changes when validation fails. The animation is cloned, so later edits to the caller's
// object have no effect. Example: now 10 and beginTime 0.5 give start 10.5; a non-finite beginTime
// counts as 0.
fnd::Status LayerAnimations::add(const Animation& animation, const std::string& key, bool blocksInteraction) {
  if (auto status = validate(animation); !status) return status;
  auto entry = std::make_shared<Entry>();
  entry->key = key;
  entry->animation = animation.clone();
  entry->blocksInteraction = blocksInteraction;
  auto& loop = fnd::RunLoop::main();
  const double begin = std::isfinite(animation.beginTime) ? animation.beginTime : 0.0;
  entry->start = loop.now() + begin;

  // The old entry under this key is removed, and gets didStop(false), before the new one goes to
  // the end of the list.
  if (!key.empty()) remove(key);
  entries_.push_back(entry);
  // The reset hook is registered once per process. Inserting into the set again is a no-op.
  static std::once_flag hooked;
  std::call_once(hooked, [] { fnd::Environment::addResetHook(&LayerAnimations::dropAllForNewWorld); });
  liveStores().insert(this);

  // Tasks capture weak pointers, so a removed entry or a freed store turns a pending task into
  // nothing. A start task exists only when didStart is set.
  std::weak_ptr<Entry> weakEntry = entry;
  if (entry->animation->didStart) {
    entry->startTask = loop.postAt(entry->start, [weakEntry] {
      if (auto e = weakEntry.lock())
        if (auto start = e->animation->didStart) start();
    });
  }
  // Example: start 10.5 and activeDuration 2 post the end task for 12.5. With a non-finite end
  // there is no task, and the entry stays running until it is removed.
  const double end = entry->start + entry->animation->activeDuration();
  if (std::isfinite(end)) {
    std::weak_ptr<LayerAnimations> weakSelf = weak_from_this();
    entry->endTask = loop.postAt(end, [weakSelf, weakEntry] {
      auto self = weakSelf.lock();
      auto e = weakEntry.lock();
      if (self && e) self->ended(e);
    });
  }
  return {};
}

// The stopped flag makes ending happen once. Without removedOnCompletion, the entry stays in the
// list and is still passed to apply. didStop(true) is called at once here, not posted.
void LayerAnimations::ended(const EntryPtr& entry) {
  if (entry->stopped) return;
  entry->stopped = true;
  if (entry->animation->removedOnCompletion) std::erase(entries_, entry);
  // Last: the callback may release the layer and with it this object.
  if (auto stop = entry->animation->didStop) stop(true);
}

// An empty key never matches, so keyless animations cannot be looked up. The stored clone is
// returned, not a copy.
std::shared_ptr<const Animation> LayerAnimations::find(const std::string& key) const {
  if (key.empty()) return nullptr;
  for (const auto& e : entries_)
    if (e->key == key) return e->animation;
  return nullptr;
}

std::vector<std::string> LayerAnimations::keys() const {
  std::vector<std::string> keys;
  for (const auto& e : entries_) keys.push_back(e->key);
  return keys;
}

// add removes any earlier entry with the same non-empty key, so at most one entry matches.
void LayerAnimations::remove(const std::string& key) {
  if (key.empty()) return;
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const EntryPtr& e) { return e->key == key; });
  if (it == entries_.end()) return;
  EntryPtr entry = *it;
  entries_.erase(it);
  detach(entry);
}

void LayerAnimations::removeAll() {
  // The list is emptied before any entry is detached, so it is already empty when the didStop
  // tasks are posted.
  auto entries = std::move(entries_);
  entries_.clear();
  for (const auto& e : entries) detach(e);
}

// Starts from the model value and applies entries in the order they were added, each to the result
// of the ones before. Stopped entries still in the list are applied too; progressAt decides what
// they show.
AnimationValue LayerAnimations::present(LayerProperty property, double now) const {
  AnimationValue value = modelValue(layer_, property);
  for (const auto& e : entries_) apply(*e->animation, now - e->start, property, value);
  return value;
}

// Stopped entries no longer block, even while they stay in the list.
bool LayerAnimations::blocksInteraction() const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [](const EntryPtr& e) { return e->blocksInteraction && !e->stopped; });
}

bool LayerAnimations::running() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const EntryPtr& e) { return !e->stopped; });
}

// isAncestorOf counts the root itself, so an animation on `root` counts too.
bool hasRunningAnimationsUnder(const Layer& root) {
  // Few layers animate at once: look at those, not at every layer of the tree.
  for (const LayerAnimations* store : liveStores())
    if (store->running() && root.isAncestorOf(&store->layer())) return true;
  return false;
}

// --- Layer's animation members ---------------------------------------------------------------

LayerAnimations& Layer::animationStore() {
  // Held by shared_ptr because add and dropAllForNewWorld rely on weak_from_this. The store keeps
  // a reference back to this layer.
  if (!animations_) animations_ = std::make_shared<LayerAnimations>(*this);
  return *animations_;
}

fnd::Status Layer::addAnimation(const Animation& animation, const std::string& key) {
  return animationStore().add(animation, key);
}

// Const readers never create a store; with none there is nothing to find.
std::shared_ptr<const Animation> Layer::animationForKey(const std::string& key) const {
  return animations_ ? animations_->find(key) : nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  return animations_ ? animations_->keys() : std::vector<std::string>{};
}

void Layer::removeAnimationForKey(const std::string& key) {
  if (animations_) animations_->remove(key);
}

void Layer::removeAllAnimations() {
  if (animations_) animations_->removeAll();
}

// The whole property is computed first, then the named part is taken. Example: "position.x"
// presents the whole position and returns its x.
std::optional<AnimationValue> Layer::presentationValue(std::string_view keyPath) const {
  const auto path = parseKeyPath(keyPath);
  if (!path) return std::nullopt;
  const AnimationValue whole = animations_ ? animations_->present(path->property, fnd::RunLoop::main().now())
                                           : modelValue(*this, path->property);
  return partOf(whole, path->part);
}

LayerPresentation Layer::presentation() const {
  const double now = fnd::RunLoop::main().now();
  // Every property is read at the same `now`, so they all agree on one instant.
  auto value = [&](LayerProperty p) { return animations_ ? animations_->present(p, now) : modelValue(*this, p); };
  LayerPresentation p;
  p.bounds = std::get<gfx::Rect>(value(LayerProperty::Bounds));
  p.position = std::get<gfx::Point>(value(LayerProperty::Position));
  p.anchorPoint = std::get<gfx::Point>(value(LayerProperty::AnchorPoint));
  p.transform = std::get<gfx::AffineTransform>(value(LayerProperty::Transform));
  // Shown doubles are brought into range: an opacity of 1.3 during an overshoot reports 1, and a
  // negative corner radius reports 0.
  p.opacity = unit(std::get<double>(value(LayerProperty::Opacity)));
  p.backgroundColor = std::get<gfx::Color>(value(LayerProperty::BackgroundColor));
  p.cornerRadius = nonNegativeDuration(std::get<double>(value(LayerProperty::CornerRadius)));
  p.borderWidth = nonNegativeDuration(std::get<double>(value(LayerProperty::BorderWidth)));
  p.borderColor = std::get<gfx::Color>(value(LayerProperty::BorderColor));
  p.shadowColor = std::get<gfx::Color>(value(LayerProperty::ShadowColor));
  p.shadowOpacity = unit(std::get<double>(value(LayerProperty::ShadowOpacity)));
  p.shadowOffset = std::get<gfx::Size>(value(LayerProperty::ShadowOffset));
  p.shadowRadius = nonNegativeDuration(std::get<double>(value(LayerProperty::ShadowRadius)));
  return p;
}

// False when the layer has never had a store.
bool Layer::hasInteractionBlockingAnimation() const { return animations_ && animations_->blocksInteraction(); }

}  // namespace ui
