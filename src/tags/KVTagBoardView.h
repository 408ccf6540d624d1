#pragma once
// A white board of rounded tag buttons as wide as its owner makes it: the buttons run left to
// right in wrapping rows, five rows make a page, and further pages lie side by side in a
// horizontally paging scroll view with page dots at the bottom. A tap hands the button's tag to
// a block; the board keeps no selection. Its height follows the screen (boardHeight). Made
// with create(); main thread only.
#include <functional>
#include <memory>
#include <string>

#include "base/Style.h"
#include "models/CoreModels.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/page_control.h"
#include "platform/ui/lists/scroll_view.h"

namespace kv {

// How wide a board button for `title` is: the title's one-line width in the system font at 13
// points plus 20; 0 for no title.
double TagBoardItemWidth(const Text& title);

class KVTagBoardView : public ui::View, public ui::ScrollViewDelegate {
 public:
  using TagSelectedBlock = std::function<void(const std::shared_ptr<TagModel>& tag)>;

  static constexpr gfx::Color kBorderColor = style::kBorder;
  static constexpr gfx::Color kTitleColor = style::kSecondaryText;
  static constexpr gfx::Color kDotColor = style::kHairline;
  static constexpr gfx::Color kCurrentDotColor = style::kAccent;
  static constexpr double kTitleFontSize = style::kBodyTextSize;
  static constexpr double kTopMargin = 15;
  static constexpr double kLeftMargin = 10;
  static constexpr double kGap = 10;  // between buttons and between rows
  static constexpr double kRightLimit = 10;
  static constexpr int kRowsPerPage = 5;
  static constexpr int kFirstPageTag = 1001;

  // The board's and its buttons' heights on this screen: 216 / 27 on a 667-point screen,
  // 226 / 29 on a 736-point one, 181 / 20 on any other.
  static double boardHeight();
  static double buttonHeight();

  // A board at (0, 0), as wide as the screen.
  static std::shared_ptr<KVTagBoardView> create();
  // A board at `frame`'s origin and width; its height is always boardHeight().
  static std::shared_ptr<KVTagBoardView> create(const gfx::Rect& frame);

  std::string className() const override { return "KVTagBoardView"; }

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
  // The list last given.
  const ModelList<TagModel>& tagsData() const { return tagsData_; }
  // The tags laid out now; a button's view tag is its index here.
  const ModelList<TagModel>& tagsArray() const { return tagsArray_; }

  // Keeps the list; a list holding at least one tag replaces the buttons (pages rebuilt, content
  // back to one page; the scroll position and the current dot stay). An empty list or none
  // leaves the buttons and what they hand over as they were.
  void setTagsData(const ModelList<TagModel>& tags);
  void setTagItemSelectedBlock(TagSelectedBlock block) { tagItemSelectedBlock_ = std::move(block); }

  // Moves the current dot when the board rests on a page boundary (the offset a whole number of
  // board widths, to six decimals); any other offset, or a board without width, changes nothing.
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  explicit KVTagBoardView(const gfx::Rect& frame);
  void setupTagsLayout();
  std::shared_ptr<ui::View> addPage(int number);
  std::shared_ptr<ui::Button> makeButton(const gfx::Rect& frame, const Text& title, int index);
  void tagItemPressed(int index);

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::PageControl> pageControl_;
  ModelList<TagModel> tagsData_;
  ModelList<TagModel> tagsArray_;
  TagSelectedBlock tagItemSelectedBlock_;
};

}  // namespace kv
