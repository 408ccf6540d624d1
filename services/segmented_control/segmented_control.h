#pragma once
// The segmented control of the app's page switches and style switches: a row of text or image
// segments, one of them selected, the selection marked by a stripe at the top or the bottom (as
// wide as the segment or as its title) or by a filled, bordered box. A tap on another segment
// selects it and sends value-changed; selecting from code sends nothing (the owner sends the
// event itself when it wants the action to run). Segments wider together than the control
// scroll sideways: the selected one is brought into view and a finger can drag the row.
// Main thread only, like every view.
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/attributed_string.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/control.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

namespace svc {

class SegmentedControl : public ui::Control {
 public:
  // No segment selected (only while there are no segments, or when set so).
  static constexpr int kNoSegment = -1;

  enum class SelectionStyle {
    FullWidthStripe,  // a stripe as wide as the segment, moved in by the indicator insets
    TextWidthStripe,  // a stripe as wide as the title (or the image), under or over it
    Box,              // the whole segment filled, bordered in the indicator colour; with a
                      // stripe as well unless its height is 0 or its location None
  };
  enum class IndicatorLocation { Up, Down, None };
  enum class WidthStyle {
    Fixed,    // every segment the same width: the control's width shared out, or the widest
              // content plus the segment insets when that is wider
    Dynamic,  // each segment as wide as its own content plus the segment insets, from the left
  };
  // Edges of the control drawn as a line (flags, or-ed together).
  enum BorderType : unsigned { BorderNone = 0, BorderTop = 1, BorderLeft = 2, BorderBottom = 4, BorderRight = 8 };

  // Text segments, first one selected.
  explicit SegmentedControl(std::vector<std::string> sectionTitles, const gfx::Rect& frame = {});
  // Image segments: `images` as they are, `selectedImages` (by the same index; missing or null
  // entries fall back to the plain image) while selected. First one selected.
  SegmentedControl(std::vector<gfx::ImagePtr> images, std::vector<gfx::ImagePtr> selectedImages,
                   const gfx::Rect& frame = {});
  ~SegmentedControl() override;

  std::string className() const override { return "SegmentedControl"; }

  // --- Segments ---

  bool isImageType() const { return imageType_; }
  size_t numberOfSegments() const;
  const std::vector<std::string>& sectionTitles() const { return titles_; }
  // Replaces the titles (the control becomes a text control). The selection is kept when it
  // still names a segment, else it goes to the first one (none when there are no titles).
  // Nothing is sent.
  void setSectionTitles(std::vector<std::string> titles);
  const std::vector<gfx::ImagePtr>& sectionImages() const { return images_; }
  const std::vector<gfx::ImagePtr>& sectionSelectedImages() const { return selectedImages_; }
  // Replaces the images (the control becomes an image control); the selection as above.
  void setSectionImages(std::vector<gfx::ImagePtr> images, std::vector<gfx::ImagePtr> selectedImages);

  // --- Selection ---

  int selectedSegmentIndex() const { return selected_; }
  // Selects `index` without sending anything; the stripe or box slides there when `animated`
  // (the model frames change at once). kNoSegment clears the selection; any other index outside
  // the segments is ignored.
  void setSelectedSegmentIndex(int index, bool animated = false);
  // Whether a tap moves the indicator animated (true by default).
  bool shouldAnimateUserSelection() const { return animateUserSelection_; }
  void setShouldAnimateUserSelection(bool animate) { animateUserSelection_ = animate; }

  // --- Titles: attributes over the defaults (system font 17, black); the selected title takes
  // its own attributes over the plain ones, so what it does not set stays as the plain title.

  const gfx::TextAttributes& titleTextAttributes() const { return titleAttributes_; }
  void setTitleTextAttributes(const gfx::TextAttributes& attributes);
  const gfx::TextAttributes& selectedTitleTextAttributes() const { return selectedTitleAttributes_; }
  void setSelectedTitleTextAttributes(const gfx::TextAttributes& attributes);
  // The attributes title `index` is drawn with now (selected or not), defaults filled in.
  gfx::TextAttributes titleAttributesForSegment(int index) const;

  // --- Indicator ---

  SelectionStyle selectionStyle() const { return style_; }
  void setSelectionStyle(SelectionStyle style);
  IndicatorLocation selectionIndicatorLocation() const { return location_; }
  void setSelectionIndicatorLocation(IndicatorLocation location);
  // Stripe height in points (5 by default; 0 draws no stripe).
  double selectionIndicatorHeight() const { return indicatorHeight_; }
  void setSelectionIndicatorHeight(double height);
  // Top moves an Up stripe down from the top edge, bottom moves a Down stripe up from the
  // bottom edge; left and right narrow a full-width stripe from the segment's sides. A
  // text-width stripe always spans its title, whatever the left and right insets.
  const gfx::EdgeInsets& selectionIndicatorEdgeInsets() const { return indicatorInsets_; }
  void setSelectionIndicatorEdgeInsets(const gfx::EdgeInsets& insets);
  // The stripe's and the box's colour (RGB 52/181/229 by default).
  gfx::Color selectionIndicatorColor() const { return indicatorColor_; }
  void setSelectionIndicatorColor(gfx::Color color);
  // The box's fill opacity, 0-1 (0.2 by default); its border is the full colour.
  double selectionIndicatorBoxOpacity() const { return boxOpacity_; }
  void setSelectionIndicatorBoxOpacity(double opacity);

  // --- Segment sizes ---

  WidthStyle segmentWidthStyle() const { return widthStyle_; }
  void setSegmentWidthStyle(WidthStyle style);
  // Room left and right of each segment's content (top and bottom are not used): 5 and 5 by
  // default.
  const gfx::EdgeInsets& segmentEdgeInset() const { return segmentInset_; }
  void setSegmentEdgeInset(const gfx::EdgeInsets& inset);

  // --- Border lines along the control's edges (none by default; 1 point, black) ---

  unsigned borderType() const { return borderType_; }
  void setBorderType(unsigned type);
  gfx::Color borderColor() const { return borderColor_; }
  void setBorderColor(gfx::Color color);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);

  // --- Geometry, in the control's bounds space (as laid out now; the row's horizontal scroll
  // applied) ---

  // Segment `index`'s rect: its width and x, the control's full height. Empty outside the
  // segments.
  gfx::Rect segmentRect(int index) const;
  // Where segment `index`'s title or image is drawn (its natural size, centred in the segment).
  gfx::Rect contentRect(int index) const;
  // The stripe of the selected segment; empty when there is none (no selection, location
  // None, height 0).
  gfx::Rect selectionIndicatorStripeRect() const;
  // The box of the selected segment; empty unless the style is Box and a segment is selected.
  gfx::Rect selectionIndicatorBoxRect() const;
  // The segment under `point` (bounds space), or kNoSegment.
  int segmentIndexAtPoint(gfx::Point point) const;
  // How far the row is scrolled (0 while it fits) and the width of all segments together.
  double contentOffset() const { return offset_; }
  double totalSegmentsWidth() const;

  void layoutSubviews() override;
  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
  // "selectedSegmentIndex"; the titles and images show as the segments' own nodes.
  void addDumpFields(nlohmann::json& node) const override;

 protected:
  bool beginTrackingWithTouch(const ui::Touch& touch) override;
  void continueTrackingWithTouch(const ui::Touch& touch) override;
  void endTrackingWithTouch(const ui::Touch& touch, bool inside) override;
  void cancelTracking() override;

 private:
  void rebuildSegments();
  void restyleSegments();
  void selectionDidChange(bool animated);
  // Natural size of segment i's content.
  gfx::Size contentSize(int index) const;
  // Segment widths in order (from the content sizes, the width style and the bounds).
  std::vector<double> segmentWidths() const;
  // Segment i in the unscrolled row.
  gfx::Rect rowRect(int index) const;
  double maxOffset() const;
  void setOffset(double offset, bool animated);
  void scrollToSelected(bool animated);
  void placeIndicators(bool animated);
  gfx::Rect stripeRowRect() const;
  gfx::Rect boxRowRect() const;

  bool imageType_ = false;
  std::vector<std::string> titles_;
  std::vector<gfx::ImagePtr> images_;
  std::vector<gfx::ImagePtr> selectedImages_;
  int selected_ = 0;
  bool animateUserSelection_ = true;

  gfx::TextAttributes titleAttributes_;
  gfx::TextAttributes selectedTitleAttributes_;

  SelectionStyle style_ = SelectionStyle::FullWidthStripe;
  IndicatorLocation location_ = IndicatorLocation::Down;
  double indicatorHeight_ = 5;
  gfx::EdgeInsets indicatorInsets_;
  gfx::Color indicatorColor_ = gfx::Color::rgb(52, 181, 229);
  double boxOpacity_ = 0.2;
  WidthStyle widthStyle_ = WidthStyle::Fixed;
  gfx::EdgeInsets segmentInset_{0, 5, 0, 5};
  unsigned borderType_ = BorderNone;
  gfx::Color borderColor_ = gfx::Color::black();
  double borderWidth_ = 1;

  // The scrolled row: segment views and indicators live in it; its bounds origin is the offset.
  std::shared_ptr<ui::View> row_;
  std::vector<std::shared_ptr<ui::View>> segmentViews_;
  std::shared_ptr<ui::View> box_;
  std::shared_ptr<ui::View> stripe_;
  double offset_ = 0;

  // Touch tracking: where the finger came down, and whether it has turned into a drag.
  gfx::Point touchStart_;
  double offsetAtTouchStart_ = 0;
  bool dragging_ = false;
};

}  // namespace svc
