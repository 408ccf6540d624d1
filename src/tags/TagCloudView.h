#pragma once
// A picture's attitude tags as a small cloud of pill-shaped items over the photo: at most five,
// the most given one large in the middle and four smaller ones at fixed places around it,
// fading in 0.3 s apart, each with a brief swell. An item shows the tag's name and, when the tag
// was given more than once, its count. A tap hands the item's tag to a block. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "models/CoreModels.h"
#include "platform/ui/controls/control.h"

namespace kv {

// The size of a cloud item for `title` given `count` times in the system font at `fontSize`:
// the title's width + 26 (+ the count's width + 12 when the count is 2 or more) by fontSize + 13;
// zero for no title.
gfx::Size TagCloudItemSize(const Text& title, std::int64_t count, double fontSize);

class TagCloudView : public ui::View {
 public:
  using TagSelectedBlock = std::function<void(const std::shared_ptr<TagModel>& tag)>;

  // Seconds between the starts of two items' fade-ins, and each of its two steps.
  static constexpr double kFadeInterval = 0.3;
  static constexpr double kFadeStep = 0.15;
  static constexpr int kSlotCount = 5;

  explicit TagCloudView(const gfx::Rect& frame = {});

  std::string className() const override { return "TagCloudView"; }

  // The list last given, in the giver's order.
  const ModelList<TagModel>& tagsArray() const { return tagsArray_; }
  // Keeps the list and shows it anew: every item replaced, the most given five in the slots,
  // fading in from the first slot.
  void setTagsArray(const ModelList<TagModel>& tags);
  void setTagCloudSelectedBlock(TagSelectedBlock block) { tagCloudSelectedBlock_ = std::move(block); }
  // Removes every item (every control among the subviews); other subviews stay.
  void removeAllTags();

 private:
  std::shared_ptr<ui::Control> createTagItem(const gfx::Rect& frame, double fontSize, const Text& title,
                                             std::int64_t count);
  void fadeIn(const std::shared_ptr<ui::Control>& item, int slot);

  ModelList<TagModel> tagsArray_;
  TagSelectedBlock tagCloudSelectedBlock_;
};

}  // namespace kv
