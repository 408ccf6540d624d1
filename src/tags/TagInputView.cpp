/*
 * Builds and runs the tag-choosing overlay. create makes the view through a private constructor,
 * then commonInit reads the catalogue's picture-tag groups, shows the first group on the board,
 * and builds the group bar and the input box with its placeholder and send button. Board taps
 * append to selectedTags_, and chip taps remove entries from it. After each change, loadInputTags
 * rebuilds every chip and grows the box upward so it stays 10 above the bar. Sending folds the
 * choice into the picture's own records and reports the result, then dismiss runs once, guarded by
 * dismissing_. showInView and dismiss move the bar and the board between their barFrame and
 * boardFrame positions.
 */
#include "tags/TagInputView.h"

#include <algorithm>

#include "Managers/GlobalManager.h"
#include "base/RoundedCorners.h"
#include "platform/ui/core/animation.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/touch.h"
#include "tags/TagDataManager.h"
#include "tags/TagWidgets.h"

namespace kv {

namespace {

// The catalogue's picture-tag groups by name, in the catalogue's order; a later group of the
// same name replaces the tags of an earlier one.
TagInputView::SectionTags pictureTagGroups() {
  // Stays empty when no catalogue is held yet. Null groups are skipped, and an unnamed group is
  // filed under the empty name.
  TagInputView::SectionTags groups;
  auto catalogue = TagDataManager::sharedManager()->tagDataModel();
  if (!catalogue) return groups;
  for (const auto& group : catalogue->pictureTagsGroup) {
    if (!group) continue;
    const std::string name = group->groupName.value_or("");
    auto same = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == name; });
    if (same != groups.end()) same->second = group->tags;
    else groups.emplace_back(name, group->tags);
  }
  return groups;
}

}  // namespace

std::shared_ptr<TagInputView> TagInputView::create(ModelList<TagModel> pictureTags, ModelList<TagModel> chosen) {
  // The constructor is private, so make_shared cannot be used. The view must be shared-owned
  // before loadInputTags, which calls shared_from_this.
  std::shared_ptr<TagInputView> view(new TagInputView(std::move(pictureTags)));
  view->commonInit();
  // Null entries are skipped, and entries past the limit are dropped without a hint.
  for (const auto& tag : chosen)
    if (tag && view->selectedTags_.size() < size_t(kMaxSelectedTags)) view->selectedTags_.push_back(tag);
  // The placeholder stays visible, and no chips are built, when nothing was chosen.
  if (!view->selectedTags_.empty()) {
    view->placeholderLabel_->setHidden(true);
    view->loadInputTags();
  }
  std::weak_ptr<TagInputView> weak = view;
  // Held weakly, so the board does not keep the overlay alive.
  view->tagBoardView_->setTagItemSelectedBlock([weak](const std::shared_ptr<TagModel>& tag) {
    if (auto self = weak.lock()) self->handleSelectTagEvent(tag);
  });
  return view;
}

TagInputView::TagInputView(ModelList<TagModel> pictureTags)
    : View({0, kNavigationBarBottom, ui::Screen::main().bounds().size.width,
            ui::Screen::main().bounds().size.height - kNavigationBarBottom}),
      pictureTags_(std::move(pictureTags)) {}

// While hidden, the board sits kBarHeight below the bottom, leaving room for the bar just under
// the screen. Example: height 600 and board height 216 give a shown board at y 384 and bar at 349,
// and a hidden board at 635 and bar at 600.
gfx::Rect TagInputView::boardFrame(bool shown) const {
  const gfx::Size size = bounds().size;
  const double B = KVTagBoardView::boardHeight();
  return {0, shown ? size.height - B : size.height + kBarHeight, size.width, B};
}

gfx::Rect TagInputView::barFrame(bool shown) const {
  const gfx::Size size = bounds().size;
  const double B = KVTagBoardView::boardHeight();
  return {0, shown ? size.height - B - kBarHeight : size.height, size.width, kBarHeight};
}

void TagInputView::commonInit() {
  const gfx::Size size = bounds().size;
  sectionTagsData_ = pictureTagGroups();

  // Asked for at the small screen's height; the board takes its own.
  tagBoardView_ = KVTagBoardView::create({0, size.height + kBarHeight, size.width, 181});
  // With no groups, the board is given no tags.
  if (!sectionTagsData_.empty()) tagBoardView_->setTagsData(sectionTagsData_.front().second);
  addSubview(tagBoardView_);

  std::vector<std::string> titles;
  for (const auto& [name, tags] : sectionTagsData_) titles.push_back(name);
  segmentedControl_ = std::make_shared<svc::SegmentedControl>(titles, barFrame(false));
  segmentedControl_->setBackgroundColor(gfx::Color::whiteColor());
  segmentedControl_->setTitleTextAttributes({gfx::Font::systemFont(style::kBodyTextSize), kGroupTitleColor, {}, {}});
  segmentedControl_->setSelectedTitleTextAttributes({{}, kSelectedGroupTitleColor, {}, {}});
  segmentedControl_->setSegmentWidthStyle(svc::SegmentedControl::WidthStyle::Dynamic);
  segmentedControl_->setSegmentEdgeInset({0, 18, 0, 18});
  segmentedControl_->setSelectionStyle(svc::SegmentedControl::SelectionStyle::FullWidthStripe);
  segmentedControl_->setSelectionIndicatorLocation(svc::SegmentedControl::IndicatorLocation::Down);
  segmentedControl_->setSelectionIndicatorHeight(2);
  segmentedControl_->setSelectionIndicatorColor(kStripeColor);
  segmentedControl_->setBorderType(svc::SegmentedControl::BorderBottom);
  segmentedControl_->setBorderWidth(0.5);
  segmentedControl_->setBorderColor(kHairlineColor);
  // The bar lives in this overlay, so the overlay is alive while it sends.
  segmentedControl_->addAction(this, ui::ControlEvent::ValueChanged,
                               [this](ui::Control&) { tagSegmentedControlValueChanged(); });
  addSubview(segmentedControl_);

  // The box's bottom lands at height − B − 80 + 35 = height − B − 45, which is 10 above the shown
  // bar's top at height − B − 35.
  const double B = tagBoardView_->frame().size.height;
  tagContentView_ = std::make_shared<ui::View>(gfx::Rect{10, size.height - B - 80, size.width - 20, kBoxHeight});
  tagContentView_->setBackgroundColor(gfx::Color::whiteColor());
  tagContentView_->layer().setCornerRadius(5);
  tagContentView_->setClipsToBounds(true);
  addSubview(tagContentView_);

  placeholderLabel_ = std::make_shared<ui::Label>(gfx::Rect{10, 0, 200, kBoxHeight});
  placeholderLabel_->setFont(gfx::Font::systemFont(style::kPromptTextSize));
  placeholderLabel_->setTextColor(kHintColor);
  placeholderLabel_->setText(kPlaceholderText);
  tagContentView_->addSubview(placeholderLabel_);

  const double boxWidth = tagContentView_->bounds().size.width;
  // The button is 5 from the box's right edge and vertically centred in the 35-high box (5 + 25 +
  // 5).
  sendButton_ = std::make_shared<ui::Button>(gfx::Rect{boxWidth - 65, 5, 60, 25});
  sendButton_->setBackgroundColor(kSendColor);
  addRoundedCorners(*sendButton_, 12.5);
  sendButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  sendButton_->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
  sendButton_->setTitle(kSendTitle, ui::ControlStates::Normal);
  // It keeps its right and bottom distances while the box grows upward.
  sendButton_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleTopMargin);
  sendButton_->addAction(this, ui::ControlEvent::TouchUpInside, [this](ui::Control&) { handleSendTagEvent(); });
  tagContentView_->addSubview(sendButton_);
}

void TagInputView::tagSegmentedControlValueChanged() {
  const int index = segmentedControl_->selectedSegmentIndex();
  // Indices with no group, such as −1, are ignored.
  if (index < 0 || size_t(index) >= sectionTagsData_.size()) return;
  tagBoardView_->setTagsData(sectionTagsData_[size_t(index)].second);
}

// --- Choosing and deleting ---------------------------------------------------------------------

void TagInputView::handleSelectTagEvent(const std::shared_ptr<TagModel>& tag) {
  // Duplicates are allowed; only the count limit refuses a tap, and it shows a hint instead.
  if (!tag) return;
  if (selectedTags_.size() >= size_t(kMaxSelectedTags)) {
    GlobalManager::sharedManager()->showHUDWithText(kLimitText, kHintDuration);
    return;
  }
  placeholderLabel_->setHidden(true);
  selectedTags_.push_back(tag);
  loadInputTags();
}

void TagInputView::clickTagItemDelete(const std::shared_ptr<TagModel>& tag) {
  // Every chip of the same tag goes with it.
  std::erase_if(selectedTags_, [&](const auto& entry) { return *entry == *tag; });
  loadInputTags();
  // The placeholder returns only when no chips are left.
  if (selectedTags_.empty()) placeholderLabel_->setHidden(false);
}

void TagInputView::loadInputTags() {
  // Every chip is rebuilt from scratch, so chips_ always follows selectedTags_ in order.
  for (const auto& chip : chips_) chip->removeFromSuperview();
  chips_.clear();
  gfx::Rect box = tagContentView_->frame();
  // Where the bar stands while the overlay is open (it is still below the screen while a kept
  // choice is laid out before the overlay shows).
  const double barTop = barFrame(true).origin.y;
  if (selectedTags_.empty()) {
    // Back to one row, its bottom still 10 above the bar.
    tagContentView_->setFrame({box.origin.x, barTop - 10 - kBoxHeight, box.size.width, kBoxHeight});
    return;
  }
  const gfx::Font font = gfx::Font::systemFont(kChipFontSize);
  // shared_from_this requires the shared ownership that create sets up.
  std::weak_ptr<TagInputView> weak = std::static_pointer_cast<TagInputView>(shared_from_this());
  double x = kChipMargin, width = 0;
  int row = 0;
  for (const auto& tag : selectedTags_) {
    const std::string title = tag->name.value_or("");
    const double w = tagTitleWidth(title, kChipFontSize) + 36;
    if (!chips_.empty()) {
      x += width + kChipMargin;
      // A chip wraps when its right edge would pass the room kept for the send button; the first
      // chip never wraps. Example: box width 300 (limit 225) and chips 80, 90 and 70 wide give x =
      // 5 and 90 on row 0, then 185 + 70 > 225, so the third chip goes to row 1 at x 5, y 32.5.
      if (x + w > box.size.width - kSendRoom) {
        ++row;
        x = kChipMargin;
      }
    }
    width = w;
    // A chip deletes the record it was made for, whatever its id reads as.
    auto chip = std::make_shared<TagItemButton>(gfx::Rect{x, kChipTop + row * kRowPitch, w, kChipHeight}, font, title,
                                                viewTagForTagId(tag->tid), this, [weak, tag](ui::Control&) {
                                                  if (auto self = weak.lock()) self->clickTagItemDelete(tag);
                                                });
    tagContentView_->addSubview(chip);
    chips_.push_back(chip);
  }
  // One row gives 7.5 + 20 + 7.5 = 35, the same as kBoxHeight; two rows give 60, and the box grows
  // upward by the difference.
  const double height = chips_.back()->frame().maxY() + kChipTop;
  tagContentView_->setFrame({box.origin.x, barTop - 10 - height, box.size.width, height});
}

// --- Sending -----------------------------------------------------------------------------------

void TagInputView::handleSendTagEvent() {
  // The list shares the picture's records, so the count changes below reach pictureTags_ as well.
  ModelList<TagModel> list;
  for (const auto& tag : pictureTags_)
    if (tag) list.push_back(tag);
  std::vector<Text> ids;

  // The chosen tags once per name, with how often each name was chosen.
  struct Choice {
    std::shared_ptr<TagModel> tag;
    std::int64_t times = 0;
    bool merged = false;
  };
  std::vector<Choice> choices;
  for (const auto& tag : selectedTags_) {
    // Choices are grouped by name, not by id; the first chosen record stands for its name.
    auto same = std::find_if(choices.begin(), choices.end(), [&](const Choice& c) { return c.tag->name == tag->name; });
    if (same == choices.end()) same = choices.insert(choices.end(), Choice{tag});
    ++same->times;
  }

  // Every merge before the first addition, so each reaches the picture's tag of that name and a
  // merged tag is never the one removed. The picture's own record takes the new count.
  for (Choice& choice : choices) {
    // The last picture tag with the same name receives the added count.
    auto last = std::find_if(list.rbegin(), list.rend(), [&](const auto& p) { return p->name == choice.tag->name; });
    if (last == list.rend()) continue;
    (*last)->count += choice.times;
    ids.push_back((*last)->tid);
    choice.merged = true;
  }
  for (const Choice& choice : choices) {
    if (choice.merged) continue;
    // A record is removed only when the list holds exactly five.
    if (list.size() == size_t(kMaxSelectedTags)) {
      // Room for the new tag: the most given of the tags this send leaves untouched goes.
      auto untouched = [&](const auto& p) { return std::find(ids.begin(), ids.end(), p->tid) == ids.end(); };
      auto most = list.end();
      for (auto it = list.begin(); it != list.end(); ++it)
        if (untouched(*it) && (most == list.end() || (*it)->count > (*most)->count)) most = it;
      if (most != list.end()) list.erase(most);
    }
    // The picture gets its own record; the catalogue's stays as it is.
    auto added = choice.tag->copy();
    added->count = choice.times;
    list.push_back(added);
    ids.push_back(added->tid);
  }

  std::string joined;
  // Ids follow the merges first, then the additions, such as "a,b,c". A missing id adds an empty
  // field.
  for (size_t i = 0; i < ids.size(); ++i) joined += (i ? "," : "") + ids[i].value_or("");
  if (sendTagActionBlock_) sendTagActionBlock_(joined, list);
  // The overlay closes whether or not a send block is set.
  dismiss();
}

// --- Showing and closing -----------------------------------------------------------------------

void TagInputView::showInView(ui::View& view) {
  // The overlay's superview keeps it alive until dismiss removes it.
  view.addSubview(shared_from_this());
  showTagInputWithAnimation();
  // The animation blocks run inside animate(); only completions run later.
  ui::View::animate(kShowDuration, [this] {
    segmentedControl_->setFrame(barFrame(true));
    tagBoardView_->setFrame(boardFrame(true));
  });
}

void TagInputView::showTagInputWithAnimation() {
  ui::Layer& layer = tagContentView_->layer();
  // The fade takes the first half; the pop overshoots to 1.05, dips to 0.98 and ends at the
  // layer's own transform. The layer's values are left unchanged, so the box stays as set once the
  // group ends.
  auto fade = std::make_shared<ui::BasicAnimation>("opacity");
  fade->fromValue = 0.0;
  fade->toValue = 1.0;
  fade->duration = kShowDuration / 2;
  auto pop = std::make_shared<ui::KeyframeAnimation>("transform");
  pop->values = {gfx::AffineTransform::scale(0, 0), gfx::AffineTransform::scale(1.05, 1.05),
                 gfx::AffineTransform::scale(0.98, 0.98), layer.affineTransform()};
  pop->keyTimes = {0, 0.5, 0.85, 1};
  pop->timingFunctions = {ui::TimingFunction::easeOut(), ui::TimingFunction::easeInEaseOut(),
                          ui::TimingFunction::easeInEaseOut()};
  pop->duration = kShowDuration;
  ui::AnimationGroup group;
  group.animations = {fade, pop};
  group.duration = kShowDuration;
  layer.addAnimation(group, "showTagInput");
}

void TagInputView::dismiss() {
  // Repeated closes, such as a touch outside during the exit animation, are ignored.
  if (dismissing_) return;
  dismissing_ = true;
  // The owner is told before any animation starts.
  if (willDismissBlock_) willDismissBlock_();
  exitTagInputWithAnimation();
  std::weak_ptr<TagInputView> weak = std::static_pointer_cast<TagInputView>(shared_from_this());
  ui::View::animate(
      kShowDuration,
      [this] {
        segmentedControl_->setFrame(barFrame(false));
        tagBoardView_->setFrame(boardFrame(false));
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        // A copy is iterated because removal changes the list. If the overlay is already gone,
        // nothing happens.
        for (const auto& view : std::vector<ui::ViewPtr>(self->subviews())) view->removeFromSuperview();
        self->removeFromSuperview();
      });
}

void TagInputView::exitTagInputWithAnimation() {
  ui::Layer& layer = tagContentView_->layer();
  auto fade = std::make_shared<ui::BasicAnimation>("opacity");
  fade->fromValue = 1.0;
  fade->toValue = 0.0;
  fade->duration = kExitDuration;
  auto shrink = std::make_shared<ui::BasicAnimation>("transform");
  shrink->fromValue = layer.affineTransform();
  shrink->toValue = gfx::AffineTransform::scale(0, 0);
  shrink->duration = kExitDuration;
  ui::AnimationGroup group;
  group.animations = {fade, shrink};
  group.duration = kExitDuration;
  group.timingFunction = ui::TimingFunction::easeInEaseOut();
  // The box stays shrunk once the group has run.
  layer.setOpacity(0);
  layer.setAffineTransform(gfx::AffineTransform::scale(0, 0));
  layer.addAnimation(group, "exitTagInput");
}

void TagInputView::touchesEnded(const ui::TouchSet& touches, const ui::Event*) {
  for (const auto& touch : touches) {
    // Touch points and the three frames are all in this view's coordinates; only a touch outside
    // all three closes the overlay.
    const gfx::Point p = touch->locationInView(this);
    if (tagContentView_->frame().contains(p) || segmentedControl_->frame().contains(p) ||
        tagBoardView_->frame().contains(p))
      continue;
    dismiss();
    return;
  }
}

}  // namespace kv
