/*
 * Builds a photo watermark from a `WatermarkInfoModel` and lets the user drag it, tap it to edit
 * text, and double-tap it to delete it. Any change to the model, the default texts or the edited
 * texts calls `loadSubviews`, which clears everything and lays out the images, texts and any
 * official label again. Dragged centres, the latest typed texts and the delete flag are kept in
 * members, so they survive each rebuild. A text-change notification delivers new text for
 * whichever text was tapped last. The canvas must be made through `create`, because `setUp` needs
 * an owning `shared_ptr`.
 */
#include "watermark/WatermarkCanvasView.h"

#include <algorithm>
#include <string_view>

#include "Managers/AppConstants.h"
#include "Managers/GPSManager.h"
#include "base/DateText.h"
#include "platform/foundation/date.h"
#include "platform/foundation/string_transform.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/animation.h"
#include "platform/ui/core/device.h"
#include "platform/ui/core/layer.h"
#include "platform/ui/core/screen.h"
#include "watermark/WatermarkImage.h"

namespace kv {
namespace {

// A name that begins with one of these makes the first text entry the detail text; an exact match
// also marks both texts as edited.
constexpr std::string_view kSpecialTemplates[] = {"default01", "default02", "default03"};
const gfx::Color kShadowColor{0.17, 0.17, 0.17, 1};
constexpr char kFlashKey[] = "flashPhase";

// Template lengths are in a 320-unit design space; the photo is as wide as the screen.
double scale() { return ui::Screen::main().bounds().size.width / 320; }

bool isSpecialName(const Text& name) {
  return name &&
         std::find(std::begin(kSpecialTemplates), std::end(kSpecialTemplates), *name) != std::end(kSpecialTemplates);
}
bool beginsWithSpecialName(const Text& name) {
  if (!name) return false;
  return std::any_of(std::begin(kSpecialTemplates), std::end(kSpecialTemplates),
                     [&](std::string_view special) { return name->starts_with(special); });
}

bool empty(const Text& text) { return !text || text->empty(); }
// A non-empty text wins; otherwise the fallback is returned even when it is empty. The static
// empty string keeps the returned reference valid after the call.
const std::string& orDefault(const Text& text, const Text& fallback) {
  static const std::string none;
  return !empty(text) ? *text : fallback ? *fallback : none;
}

gfx::TextAlignment alignmentOf(std::int64_t align) {
  switch (align) {
    case WatermarkTextAlignmentCenter: return gfx::TextAlignment::Center;
    case WatermarkTextAlignmentRight: return gfx::TextAlignment::Right;
    // Any other value gives left alignment, including values the template does not define.
    default: return gfx::TextAlignment::Left;
  }
}

// The soft dark halo every template text gets, offset by the template's shadow position.
void applyTextShadow(ui::View& view, const TextModel& entry, double s) {
  ui::Layer& layer = view.layer();
  // Without this, the shadow outside the view's bounds would be clipped away.
  layer.setMasksToBounds(false);
  layer.setShadowColor(kShadowColor);
  layer.setShadowOpacity(1.0);
  layer.setShadowRadius(1.0);
  const gfx::Point offset = entry.shadow ? entry.shadow->position : gfx::Point{};
  layer.setShadowOffset({offset.x * s, offset.y * s});
}

// The automatic text in capitals of the Latin alphabet: "北京市" gives "BEI JING".
std::string romanised(const std::string& text) {
  std::string plain = text;
  const std::string city = "市";
  // The search restarts at `at` because erasing moves the following bytes back onto that position.
  for (size_t at = plain.find(city); at != std::string::npos; at = plain.find(city, at)) plain.erase(at, city.size());
  // The steps run in order: transliterate, then strip the diacritics, then uppercase.
  return fnd::uppercased(fnd::stripDiacritics(fnd::transliterateMandarinToLatin(plain)));
}

bool isOutline(const ui::Layer& layer) {
  // Outline layers are recognised by their dash pattern, which `addShapeLayerAtView` gives to each
  // one.
  auto* shape = dynamic_cast<const ui::ShapeLayer*>(&layer);
  return shape && !shape->lineDashPattern().empty();
}

}  // namespace

std::string WatermarkTextFontName(const std::string& fontName) {
  if (fontName == "system") return "FZLanTingHeiS-R-GB";
  if (fontName == "SentyTEA-Basic" && ui::compareVersions(ui::Device::systemVersion(), "8.0") >= 0)
    return "SentyTEA-4800";
  // Any other name passes through unchanged.
  return fontName;
}

gfx::Font WatermarkTextFont(const TextModel& text) {
  // Example: size 14 at scale 1.171875 gives 16.40625 points.
  return gfx::Font::named(WatermarkTextFontName(text.font_name.value_or("")), text.font_size * scale());
}

Text WatermarkTextContent(const TextModel& text) {
  // Type 1 is the current city name and type 2 is a date. Any other type has no automatic content.
  if (text.type == 1) return GPSManager::sharedManager()->cityName();
  if (text.type != 2) return std::nullopt;
  if (text.time_style == 0) return stringTodayDate();
  // For type 2, time_style 0 uses the helper's date for today, time_style 3 wraps the English date
  // in dashes, and any other style shows the English date as it is.
  const std::string date = fnd::DateFormatter("MMM dd, yyyy", "en").string(fnd::Date::now());
  if (text.time_style == 3) return "- " + date + " -";
  return date;
}

// --- Creation -------------------------------------------------------------------------------

WatermarkCanvasView::WatermarkCanvasView(const gfx::Rect& frame) : View(frame) {}

std::shared_ptr<WatermarkCanvasView> WatermarkCanvasView::create(const gfx::Rect& frame) {
  std::shared_ptr<WatermarkCanvasView> canvas(new WatermarkCanvasView(frame));
  // Runs after construction, because `setUp` calls `shared_from_this`, which needs an owning
  // pointer to already exist.
  canvas->setUp();
  return canvas;
}

// Keeps the notification centre from calling a destroyed canvas.
WatermarkCanvasView::~WatermarkCanvasView() { fnd::NotificationCenter::defaultCenter()->removeObserver(this); }

std::weak_ptr<WatermarkCanvasView> WatermarkCanvasView::weakSelf() {
  return std::static_pointer_cast<WatermarkCanvasView>(shared_from_this());
}

void WatermarkCanvasView::setUp() {
  setUserInteractionEnabled(true);
  // The container starts as large as the canvas; `loadSubviews` gives it the template's frame.
  containerView_ = std::make_shared<ui::View>(bounds());
  containerView_->setBackgroundColor(gfx::Color::clear());
  addSubview(containerView_);
  latestText_.clear();
  latestDetailText_.clear();
  currentTextIndex_ = kMainTextTag;
  resetPositionCenter();

  auto self = std::static_pointer_cast<WatermarkCanvasView>(shared_from_this());
  fnd::NotificationCenter::defaultCenter()->addObserver(
      self, notificationWatermarkTextChange,
      [](WatermarkCanvasView& canvas, const fnd::Notification& n) { canvas.watermarkTextChange(n); });

  auto weak = weakSelf();
  // One action serves both tap recognisers; `handleDoubleRecognizer` tells them apart by
  // `numberOfTapsRequired`. The weak capture keeps the recognisers from keeping the canvas alive.
  auto tapAction = [weak](ui::GestureRecognizer& r) {
    if (auto canvas = weak.lock()) canvas->handleDoubleRecognizer(static_cast<ui::TapGestureRecognizer&>(r));
  };
  singleTap_ = std::make_shared<ui::TapGestureRecognizer>(tapAction);
  // Only the single tap gets the delegate, so `shouldReceiveTouch` filters only that recogniser.
  singleTap_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self));
  addGestureRecognizer(singleTap_);
  // A watermark cannot be deleted while a topic is being created.
  if (!fnd::UserDefaults::standard()->boolForKey(UDKeyNameCreateTopic)) {
    doubleTap_ = std::make_shared<ui::TapGestureRecognizer>(tapAction);
    doubleTap_->setNumberOfTapsRequired(2);
    addGestureRecognizer(doubleTap_);
  }
}

// --- What is drawn --------------------------------------------------------------------------

void WatermarkCanvasView::setInfoModel(std::shared_ptr<WatermarkInfoModel> info) {
  infoModel_ = std::move(info);
  loadSubviews();
}

void WatermarkCanvasView::setDefaultText(Text text) {
  defaultText_ = std::move(text);
  loadSubviews();
}

void WatermarkCanvasView::setDefaultDetailText(Text text) {
  defaultDetailText_ = std::move(text);
  loadSubviews();
}

std::shared_ptr<ui::PanGestureRecognizer> WatermarkCanvasView::makeDragRecognizer() {
  auto weak = weakSelf();
  // A new recogniser is built for each use, so every view that can be dragged gets its own.
  auto drag = std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& r) {
    if (auto canvas = weak.lock()) canvas->handlePan(static_cast<ui::PanGestureRecognizer&>(r));
  });
  drag->setMinimumNumberOfTouches(1);
  drag->setMaximumNumberOfTouches(1);
  return drag;
}

void WatermarkCanvasView::clear() {
  // Removes everything drawn on the canvas except the container, plus the container's recognisers,
  // subviews and outline layers. Each list is copied before removal, because removing changes the
  // live lists.
  const auto canvasViews = subviews();
  for (const auto& view : canvasViews)
    if (view != containerView_) view->removeFromSuperview();
  const auto recognizers = containerView_->gestureRecognizers();
  for (const auto& r : recognizers) containerView_->removeGestureRecognizer(r.get());
  const auto containerViews = containerView_->subviews();
  for (const auto& view : containerViews) view->removeFromSuperview();
  const auto layers = containerView_->layer().sublayers();
  for (const auto& layer : layers) layer->removeFromSuperlayer();
}

void WatermarkCanvasView::loadSubviews() {
  clear();
  // A deleted watermark stays away until a template is applied anew.
  if (isDeleteMark_) return;
  const double s = scale();
  const std::shared_ptr<ContainerModel> container = infoModel_ ? infoModel_->container : nullptr;
  // Without a container the frame is empty, and the texts are then laid out against a zero-sized
  // container.
  containerView_->setFrame(container ? gfx::Rect(container->position.x * s, container->position.y * s,
                                                 container->size.width * s, container->size.height * s)
                                     : gfx::Rect());
  containerView_->setBackgroundColor(gfx::Color::clear());
  isExistDetailText_ = false;
  if (!infoModel_) return;

  // One drag recogniser: on a container that does not fill the canvas, else on the texts.
  auto drag = makeDragRecognizer();
  // If the container fills the canvas, it gets no recogniser; the text layouts attach `drag` to a
  // text, since they check that the container has none.
  if (containerView_->frame() != bounds() && container) containerView_->addGestureRecognizer(drag);

  bool movableImage = false;
  // Images are added before the texts. `movableImage` reports whether some image got its own
  // draggable wrapper.
  layOutImages(movableImage);

  const bool special = beginsWithSpecialName(infoModel_->name);
  for (size_t i = 0; i < infoModel_->text.size(); ++i) {
    const TextModel& entry = *infoModel_->text[i];
    if (i == 0 && isSpecialName(infoModel_->name)) isTextDidChanged_ = isExistDetailText_ = true;
    // Typed text wins over the defaults. Both texts fall back to the same entry's `default_text`.
    const std::string& mainText = !latestText_.empty() ? latestText_ : orDefault(defaultText_, entry.default_text);
    const std::string& detailText = !latestDetailText_.empty() ? latestDetailText_
                                                               : orDefault(defaultDetailText_, entry.default_text);
    // Example: a template named with a special prefix puts entry 0 under the detail tag and every
    // later entry under the main tag.
    const bool detail = special && i == 0;
    const std::string& text = detail ? detailText : mainText;
    const int tag = detail ? kDetailTextTag : kMainTextTag;

    if (entry.isVertical()) layOutVerticalText(entry, text, tag, drag, movableImage);
    else layOutHorizontalText(entry, text, tag, drag);

    // Text layout can reset the container's frame, so the container is moved back to its dragged
    // centre. A zero centre means it was never dragged.
    if (container && container->move && markCenter_ != gfx::Point{}) containerView_->setCenter(markCenter_);
  }
}

void WatermarkCanvasView::layOutImages(bool& movableImage) {
  const double s = scale();
  for (const auto& entry : infoModel_->img) {
    const gfx::Rect frame(entry->position.x * s, entry->position.y * s, entry->size.width * s, entry->size.height * s);
    auto imageView = std::make_shared<ui::ImageView>(frame);
    imageView->setImage(watermarkImageNamed(*infoModel_, entry->file_name));
    // A movable image lies in the container and moves with it. A fixed image exactly the canvas
    // size goes straight on the canvas. Any other fixed image gets a wrapper.
    if (!entry->fixed) {
      containerView_->addSubview(imageView);
    } else if (frame.size == this->frame().size) {
      addSubview(imageView);
    } else {
      // A fixed image of its own size can be dragged on its own, in a wrapper.
      imageView->setFrame({0, 0, frame.width(), frame.height()});
      auto wrapper = std::make_shared<ui::View>(frame);
      wrapper->setTag(kMovableImageTag);
      wrapper->addSubview(imageView);
      addSubview(wrapper);
      // Puts the wrapper back where the user last dragged it.
      if (imageCenter_ != gfx::Point{}) wrapper->setCenter(imageCenter_);
      wrapper->addGestureRecognizer(makeDragRecognizer());
      movableImage = true;
    }
  }
}

void WatermarkCanvasView::layOutVerticalText(const TextModel& entry, const std::string& text, int tag,
                                             const std::shared_ptr<ui::PanGestureRecognizer>& drag, bool movableImage) {
  const double s = scale();
  const double px = entry.position.x * s, py = entry.position.y * s;
  auto v = std::make_shared<KVVerticalTextView>(gfx::Rect(px, py, 0, 0));
  v->setBackgroundColor(gfx::Color::clear());
  applyTextShadow(*v, entry, s);
  if (entry.textKern > 0) v->setTextKern(entry.textKern);
  v->setFont(WatermarkTextFont(entry));
  if (entry.color) v->setTextColor(*entry.color);
  v->setText(text);
  v->setTag(tag);

  containerView_->addSubview(v);
  // The container's height limits the length of each column.
  v->sizeToFitWithHeight(containerView_->frame().height());
  const double vw = v->frame().width(), vh = v->frame().height();
  gfx::Rect c = containerView_->frame();
  if (entry.text_line == 1) {
    if (vh > c.height()) {
      // Cut to the container's height; a text starting below it gets no height at all.
      v->setFrame({px, py, vw, std::max(0.0, c.height() - py)});
    } else {
      // The container grows or shrinks so that it ends at the bottom of the text.
      containerView_->setFrame({c.x(), c.y(), c.width(), py + vh});
      v->setFrame({px, py, vw, vh});
    }
    if (entry.text_align == WatermarkTextAlignmentCenter)
      v->setCenter({containerView_->frame().width() / 2, v->center().y});
  } else if (v->lineCount() < 2) {
    v->setFrame({px, py, vw, vh});
    if (entry.text_align == WatermarkTextAlignmentCenter)
      v->setCenter({containerView_->frame().width() / 2, v->center().y});
    // When an image has its own wrapper, the container shrinks to end at this text.
    if (movableImage) containerView_->setFrame({c.x(), c.y(), px + vw, py + vh});
  } else if (entry.text_align == WatermarkTextAlignmentLeft) {
    v->setFrame({px, py, vw, vh});
  } else {
    // The columns hang leftwards from the template position.
    const double h = vh < frame().height() ? vh : vh - 20;
    // The right edge lands at px + font_size·s. Example: vw = 60, font_size 15, s = 1 gives x = px
    // − 45 and a right edge at px + 15.
    v->setFrame({px - vw + entry.font_size * s, py, vw, h});
  }

  addShapeLayerAtView(*v);
  if (containerView_->gestureRecognizers().empty()) v->addGestureRecognizer(drag);
  // The last text laid out becomes the edit target, so a text-change notification has a view even
  // before any tap.
  clickedView_ = v;
  v->setExclusiveTouch(true);
  // The touch area extends 20 points beyond the view on every side.
  v->setHitTestEdgeInsets({-20, -20, -20, -20});
  auto weak = weakSelf();
  v->addAction(this, ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
    if (auto canvas = weak.lock()) canvas->textClickEvent(static_cast<KVVerticalTextView&>(sender));
  });
  isTextVertical_ = true;
}

void WatermarkCanvasView::layOutHorizontalText(const TextModel& entry, const std::string& text, int tag,
                                               const std::shared_ptr<ui::PanGestureRecognizer>& drag) {
  const double s = scale();
  // After the loop, this flag describes the last text laid out.
  isTextVertical_ = false;
  auto label = std::make_shared<ui::Label>();
  label->setBackgroundColor(gfx::Color::clear());
  label->setUserInteractionEnabled(true);
  applyTextShadow(*label, entry, s);
  label->setTextAlignment(alignmentOf(entry.text_align));
  if (entry.color) label->setTextColor(*entry.color);
  label->setFont(WatermarkTextFont(entry));
  label->setText(text);
  label->setTag(tag);

  containerView_->addSubview(label);
  clickedView_ = label;
  label->sizeToFit();
  const double lw = label->frame().width(), lh = label->frame().height();
  const double px = entry.position.x * s, py = entry.position.y * s;
  const gfx::Rect c = containerView_->frame();
  const bool move = infoModel_->container && infoModel_->container->move;
  double width = 0, x = 0, y = 0;
  if (entry.text_align == WatermarkTextAlignmentCenter) {
    // The container is made at least as wide as the label, and the label is centred within it.
    width = std::max(c.width(), lw);
    x = (width - lw) / 2;
    y = entry.text_align_y == WatermarkTextAlignmentCenter ? (c.height() - lh) / 2 : py;
  } else {
    x = px;
    if (entry.position.x > 10 && entry.text_align == WatermarkTextAlignmentLeft) {
      // A text beside the container's picture widens the container by itself.
      width = c.width() + lw;
      y = move ? (c.height() - lh) / 2 : py;
    } else {
      width = std::max(c.width(), lw);
      y = py;
    }
  }
  label->setFrame({x, y, lw, lh});
  // Only the container's width changes; its origin and height stay.
  containerView_->setFrame({c.x(), c.y(), width, c.height()});

  addShapeLayerAtView(*label);
  // A label gets the drag only when the template's container can move.
  if (containerView_->gestureRecognizers().empty() && move) label->addGestureRecognizer(drag);
  containerView_->setUserInteractionEnabled(true);
  auto weak = weakSelf();
  label->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& r) {
    if (auto canvas = weak.lock()) canvas->labelTapGestureRecognizer(static_cast<ui::TapGestureRecognizer&>(r));
  }));

  if (entry.official) layOutOfficialLabel(*entry.official);
}

void WatermarkCanvasView::layOutOfficialLabel(const TextModel& official) {
  const double s = scale();
  auto label = std::make_shared<ui::Label>();
  label->setBackgroundColor(gfx::Color::clear());
  label->setUserInteractionEnabled(true);
  label->setTextAlignment(alignmentOf(official.text_align));
  if (official.color) label->setTextColor(*official.color);
  label->setFont(WatermarkTextFont(official));
  const Text content = WatermarkTextContent(official);
  std::string text = content.value_or("");
  // A non-empty default text is used as a prefix, followed by the romanised automatic content if
  // there is any.
  if (!empty(official.default_text)) text = *official.default_text + (content ? romanised(*content) : "");
  label->setText(text);
  // A fixed official label sits on the canvas itself; otherwise it sits in the container.
  const bool onCanvas = watermarkFixedIsTrue(official.fixed);
  if (onCanvas) addSubview(label);
  else containerView_->addSubview(label);
  label->sizeToFit();
  const double ow = label->frame().width(), oh = label->frame().height();
  double x = official.position.x * s;
  if (official.text_align == WatermarkTextAlignmentCenter) {
    x = (containerView_->frame().width() - ow) / 2;
  } else if (official.text_align == WatermarkTextAlignmentRight) {
    // From the right edge of what holds it: the canvas, or the container.
    const double width = onCanvas ? frame().width() : containerView_->frame().width();
    // Example: a holder 320 wide, x = 10, s = 1 and a label 80 wide give x = 230.
    x = width - official.position.x * s - ow;
  }
  label->setFrame({x, official.position.y * s, ow, oh});
}

// --- Editing --------------------------------------------------------------------------------

void WatermarkCanvasView::resetPositionCenter() {
  // Zero centres mean nothing has been dragged, so the template positions are used.
  markCenter_ = {};
  imageCenter_ = {};
  isDeleteMark_ = false;
  // The main text counts as edited while any typed text is still kept.
  isTextDidChanged_ = !latestText_.empty();
  formatVerticalText();
}

void WatermarkCanvasView::showDetailTextLabel(bool show) {
  if (auto view = containerView_->viewWithTag(kMainTextTag)) view->setHidden(!show);
}

bool WatermarkCanvasView::validateEnglish(const Text& text) {
  // The test runs over bytes, so any non-ASCII byte or a space fails it.
  if (empty(text)) return false;
  return std::all_of(text->begin(), text->end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

void WatermarkCanvasView::formatVerticalText() {
  if (!isTextVertical_) return;
  bool changed = false;
  for (std::string* text : {&latestText_, &latestDetailText_}) {
    if (!validateEnglish(*text)) continue;
    *text += " ";
    changed = true;
  }
  if (changed) loadSubviews();
}

void WatermarkCanvasView::addShapeLayerAtView(ui::View& view) {
  auto outline = ui::ShapeLayer::create();
  outline->setBounds(view.bounds());
  // The view is a subview of the container, so its centre is already in the coordinates of the
  // container's layer.
  outline->setPosition(view.center());
  outline->setFillColor(gfx::Color::clear());
  outline->setStrokeColor(gfx::Color::whiteColor());
  outline->setLineWidth(0.5);
  outline->setLineJoin(ui::LineJoin::Round);
  outline->setLineDashPattern({10, 5});
  outline->setPath(gfx::Path::rect(view.bounds()));
  outline->setOpacity(0);
  ui::BasicAnimation flash("opacity");
  flash.fromValue = 0.0;
  flash.toValue = 1.0;
  flash.duration = 0.3;
  // Three flashes of 0.3 seconds each: 0.9 seconds in total.
  flash.repeatCount = 3;
  (void)outline->addAnimation(flash, kFlashKey);
  containerView_->layer().addSublayer(outline);
}

void WatermarkCanvasView::removeShapeAnimation() {
  containerView_->layer().removeAllAnimations();
  // Only the first outline found is removed.
  for (const auto& layer : containerView_->layer().sublayers()) {
    if (!isOutline(*layer)) continue;
    layer->removeFromSuperlayer();
    return;
  }
}

bool WatermarkCanvasView::editedFlag(int tag) const {
  // The main text reports `isDetailDidChanged_`, which is set only when it differs from the
  // default; the detail text reports `isTextDidChanged_`.
  if (tag == kMainTextTag) return isDetailDidChanged_;
  if (tag == kDetailTextTag) return isTextDidChanged_;
  return false;
}

void WatermarkCanvasView::handlePan(ui::PanGestureRecognizer& recognizer) {
  if (superview()) superview()->endEditing(true);
  const auto state = recognizer.state();
  // Only the changed and ended states move the view.
  if (state != ui::GestureRecognizer::State::Changed && state != ui::GestureRecognizer::State::Ended) return;
  auto v = recognizer.view();
  if (!v || !v->superview()) return;
  const gfx::Size bounds = v->superview()->bounds().size;
  const gfx::Size size = v->frame().size;
  const gfx::Point t = recognizer.translationInView(this);
  // Never past the edges of what holds the view.
  double x = v->center().x + t.x, y = v->center().y + t.y;
  // Keeps the view wholly inside its holder. Example: a view 50 wide in a holder 200 wide, moved
  // to x = 10, is placed at x = 25.
  if (x - size.width / 2 < 0) x = size.width / 2;
  else if (x + size.width / 2 > bounds.width) x = bounds.width - size.width / 2;
  if (y - size.height / 2 < 0) y = size.height / 2;
  else if (y + size.height / 2 > bounds.height) y = bounds.height - size.height / 2;
  v->setCenter({x, y});
  // The centre is remembered so that the next rebuild puts the view back at the same place.
  if (v->tag() == kMovableImageTag) imageCenter_ = {x, y};
  else markCenter_ = {x, y};
  // Resetting the translation makes each callback report only the movement since the previous one.
  recognizer.setTranslation({}, this);
}

void WatermarkCanvasView::labelTapGestureRecognizer(ui::TapGestureRecognizer& recognizer) {
  auto label = std::dynamic_pointer_cast<ui::Label>(recognizer.view());
  if (!label) return;
  clickedView_ = label;
  if (recognizer.numberOfTapsRequired() != 1) return;
  const int tag = label->tag();
  if (textClickEvenHandler_) textClickEvenHandler_(label->text(), editedFlag(tag));
  // Chooses which kept text the next text-change notification fills.
  currentTextIndex_ = tag;
}

void WatermarkCanvasView::textClickEvent(KVVerticalTextView& view) {
  const int tag = view.tag();
  if (textClickEvenHandler_) textClickEvenHandler_(view.text().value_or(""), editedFlag(tag));
  currentTextIndex_ = tag;
  clickedView_ = std::static_pointer_cast<ui::View>(view.shared_from_this());
}

void WatermarkCanvasView::watermarkTextChange(const fnd::Notification& notification) {
  // A notification whose object is not a string, or one that arrives before any text view exists,
  // is ignored.
  const auto* text = std::any_cast<std::string>(&notification.object);
  if (!text || !clickedView_) return;
  isTextDidChanged_ = !text->empty();
  if (currentTextIndex_ == kMainTextTag) {
    // Example: with a default text "Hi", typing "Hi" leaves the flag false.
    isDetailDidChanged_ = !text->empty() && *text != defaultText_.value_or("");
    latestText_ = *text;
  } else if (currentTextIndex_ == kDetailTextTag) {
    latestDetailText_ = *text;
  }
  loadSubviews();
}

void WatermarkCanvasView::handleDoubleRecognizer(ui::TapGestureRecognizer& recognizer) {
  // A single tap only ends editing in the superview.
  if (recognizer.numberOfTapsRequired() == 1) {
    if (superview()) superview()->endEditing(true);
    return;
  }
  // An empty container has nothing to delete, so no alert is shown.
  if (containerView_->subviews().empty()) return;
  if (superview()) superview()->endEditing(true);
  auto alert = std::make_shared<ui::AlertView>("提示", "删除水印", std::nullopt,
                                               std::vector<std::string>{"确定", "取消"});
  alert->setDelegate(std::static_pointer_cast<ui::AlertViewDelegate>(
      std::static_pointer_cast<WatermarkCanvasView>(shared_from_this())));
  alert->show();
}

bool WatermarkCanvasView::shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) {
  if (&recognizer != singleTap_.get()) return true;
  // Touches on vertical text views are not taken by the single tap, so the views' own touch-up
  // actions receive them.
  return !std::dynamic_pointer_cast<KVVerticalTextView>(touch.view.lock());
}

void WatermarkCanvasView::clickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
  // Only the first button deletes. The delete flag keeps `loadSubviews` from drawing anything
  // until `resetPositionCenter` clears it.
  if (buttonIndex != 0) return;
  clear();
  latestText_.clear();
  latestDetailText_.clear();
  isDeleteMark_ = true;
}

}  // namespace kv
