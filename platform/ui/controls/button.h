#pragma once
// Buttons (the custom type): a title, an attributed title, a title colour, an image and a
// background image per control state, laid out as the phone does: the image left of the title,
// the pair placed in the content rect by the content alignments, each moved by its own edge
// insets. Main thread only.
#include <map>
#include <optional>
#include <string>

#include "platform/graphics/attributed_string.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

namespace ui {

class Button : public Control {
 public:
  // An empty custom button: white titles in system font 15 truncating in the middle, images
  // dimmed while highlighted and while disabled.
  explicit Button(const gfx::Rect& frame = {});

  std::string className() const override { return "Button"; }

  // --- Looks per state. Each look is set for one state (Normal, Highlighted, Selected,
  // Disabled, or a combination such as Selected | Highlighted). The ...ForState getters give
  // what that state shows: its own value, else the normal state's. ---

  void setTitle(std::optional<std::string> title, ControlState state);
  std::optional<std::string> titleForState(ControlState state) const;
  void setTitleColor(std::optional<gfx::Color> color, ControlState state);
  // White when no colour is set for the state nor for normal.
  gfx::Color titleColorForState(ControlState state) const;
  // Shown instead of the plain title where it applies (its own attributes over the title
  // label's font and the state's title colour).
  void setAttributedTitle(std::optional<gfx::AttributedString> title, ControlState state);
  std::optional<gfx::AttributedString> attributedTitleForState(ControlState state) const;
  void setImage(gfx::ImagePtr image, ControlState state);
  gfx::ImagePtr imageForState(ControlState state) const;
  // Stretched over the bounds (keeping a stretchable image's caps), under the content.
  void setBackgroundImage(gfx::ImagePtr image, ControlState state);
  gfx::ImagePtr backgroundImageForState(ControlState state) const;

  // What the current state() shows.
  std::optional<std::string> currentTitle() const;
  gfx::Color currentTitleColor() const;
  std::optional<gfx::AttributedString> currentAttributedTitle() const;
  gfx::ImagePtr currentImage() const;
  gfx::ImagePtr currentBackgroundImage() const;

  // Whether a highlighted button without an image of its own for that state shows its image
  // (and background image) darkened; a disabled one faded. Both on by default.
  bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
  void setAdjustsImageWhenHighlighted(bool on);
  bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
  void setAdjustsImageWhenDisabled(bool on);

  // --- Layout ---

  // The content rect is the bounds moved in by the content insets. The image and the title
  // are then placed as one row (image first) within the content rect moved in by each one's
  // own insets: so under centred content, left/right insets of l/r move it by (l - r) / 2;
  // under left-aligned content by l; under right-aligned content by -r.
  const gfx::EdgeInsets& contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(const gfx::EdgeInsets& insets);
  const gfx::EdgeInsets& titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(const gfx::EdgeInsets& insets);
  const gfx::EdgeInsets& imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(const gfx::EdgeInsets& insets);

  gfx::Rect contentRect() const;
  // Where the image and the title go in the current state (empty rects when there is none).
  gfx::Rect imageRect() const;
  gfx::Rect titleRect() const;

  // The label that shows the title (set its font, lines and truncation here) and the image
  // view that shows the image. They are the button's subviews, below any subview or layer the
  // app adds.
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

  // The image and the title side by side plus the content insets (edge insets of the image
  // and the title do not count), and at least the background image's size.
  gfx::Size sizeThatFits(gfx::Size size) const override;
  void layoutSubviews() override;
  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

  // Adds "text" (current title), "image" and "backgroundImage" (bundle names) when present,
  // after the control's states.
  void addDumpFields(nlohmann::json& node) const override;

 protected:
  void stateDidChange() override;

 private:
  struct Look {
    std::optional<std::string> title;
    std::optional<gfx::Color> titleColor;
    std::optional<gfx::AttributedString> attributedTitle;
    gfx::ImagePtr image;
    gfx::ImagePtr backgroundImage;
  };
  // The first of {state, Normal} whose look has the field `pick` returns set.
  template <class Pick>
  auto lookup(ControlState state, Pick pick) const -> decltype(pick(std::declval<const Look&>()));
  gfx::ImagePtr adjusted(const gfx::ImagePtr& image, bool ownForState) const;
  void updateContent();
  void placeSubview(const ViewPtr& view, bool wanted, size_t index);
  std::pair<gfx::Rect, gfx::Rect> layoutRects() const;

  std::map<ControlState, Look> looks_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  gfx::EdgeInsets contentInsets_, titleInsets_, imageInsets_;
  bool adjustsWhenHighlighted_ = true;
  bool adjustsWhenDisabled_ = true;
  gfx::ImagePtr shownBackground_;
};

}  // namespace ui
