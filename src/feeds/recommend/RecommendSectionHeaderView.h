#pragma once
// The heading over the recommended topics or users of the related-content screen: a white panel
// from 10 points down to the heading's bottom edge, 10 points in from either side, with the
// heading text and a divider just under it, so that it joins the first card below. Main thread
// only.
#include <memory>
#include <string>

#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/lists/collection_view_cell.h"

namespace kv {

class RecommendSectionHeaderView : public ui::CollectionReusableView {
 public:
  static constexpr char kReuseIdentifier[] = "RecommendSectionHeaderIdentifier";

  explicit RecommendSectionHeaderView(const gfx::Rect& frame = {});
  std::string className() const override { return "RecommendSectionHeaderView"; }

  const std::string& text() const { return text_; }
  void setText(const std::string& text);

  void layoutSubviews() override;

  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::ImageView>& lineView() const { return lineView_; }

 private:
  std::string text_;
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<ui::ImageView> lineView_;
};

}  // namespace kv
