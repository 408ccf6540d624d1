#pragma once
// A short list of tags as small rounded chips flowing left to right and wrapping into further
// rows within the view's width: the first five tags only. The view sets its own height to fit
// them; the class method gives that height ahead of time (for row heights) by the same flow.
// A tap on a chip (its touch area 10 points larger on every side) hands its tag to the tap
// block. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "base/Style.h"
#include "models/CoreModels.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/ui/core/view.h"

namespace kv {

class TagItemsDisplayView : public ui::View {
 public:
  using TagItemAction = std::function<void(const std::shared_ptr<TagModel>& tag)>;

  // Chips shown at most, and the gap between two chips of a row and between two rows.
  static constexpr size_t kMaxItems = 5;
  static constexpr double kItemSpace = 5;
  // A chip is its title's width plus this.
  static constexpr double kTitlePadding = 20;
  static constexpr gfx::Color kDefaultItemBackgroundColor = style::kSecondaryText;
  static constexpr double kDefaultItemHeight = 15;
  static constexpr double kDefaultFontSize = style::kSmallTextSize;

  // Chips 15 high in the system font 10, white titles on RGB 152/144/138.
  explicit TagItemsDisplayView(const gfx::Rect& frame);
  TagItemsDisplayView(const gfx::Rect& frame, gfx::Color itemBackgroundColor, gfx::Color itemTitleColor,
                      double itemHeight, const gfx::Font& itemFont);
  std::string className() const override { return "TagItemsDisplayView"; }

  // The height the chips of `tags` take in a view `menuWidth` wide with chips `itemHeight`
  // high in `itemFont`: the bottom of the last chip; 0 for no tags. Builds no view.
  static double heightForDisplayView(const ModelList<TagModel>& tags, double menuWidth, double itemHeight,
                                     const gfx::Font& itemFont);

  const ModelList<TagModel>& tagsData() const { return tagsData_; }
  // Keeps the list and rebuilds the chips of its first five tags; the height becomes what they
  // need (0 for none), the origin and width stay.
  void setTagsData(ModelList<TagModel> tags);
  // Called with the tapped chip's tag; may be empty.
  void setTagItemAction(TagItemAction action) { tagItemAction_ = std::move(action); }

  gfx::Color itemBackgroundColor() const { return itemBackgroundColor_; }
  gfx::Color itemTitleColor() const { return itemTitleColor_; }
  double itemHeight() const { return itemHeight_; }
  const gfx::Font& itemFont() const { return itemFont_; }

 private:
  // Where the chips of `tags` go in a row `width` wide: one frame per chip shown.
  static std::vector<gfx::Rect> flow(const ModelList<TagModel>& tags, double width, double itemHeight,
                                     const gfx::Font& itemFont);
  void setupTagsLayout();
  void tagItemPressed(int index);

  ModelList<TagModel> tagsData_;
  gfx::Color itemBackgroundColor_;
  gfx::Color itemTitleColor_;
  double itemHeight_;
  gfx::Font itemFont_;
  TagItemAction tagItemAction_;
};

}  // namespace kv
