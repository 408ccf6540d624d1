#pragma once
// The topic or user card of the related-content screen: the discover card with a divider on its
// bottom edge, shown on every card of a section but the last, so that a section's cards read as
// one white block. User cards here are too low for the picture strip: it stays empty whatever
// the record holds. Main thread only.
#include <memory>

#include "feeds/discover/DiscoverListViewCell.h"
#include "platform/ui/controls/image_view.h"

namespace kv {

class RecommendSectionViewCell : public DiscoverListViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "RecommendViewCellIdentifier";

  explicit RecommendSectionViewCell(const gfx::Rect& frame = {});
  std::string className() const override { return "RecommendSectionViewCell"; }

  bool showSeparatorLine() const { return showSeparatorLine_; }
  void setShowSeparatorLine(bool show);
  // The discover card's user, without its pictures.
  void setUserModel(std::shared_ptr<UserModel> user);

  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& lineView() const { return lineView_; }

 private:
  bool showSeparatorLine_ = true;
  std::shared_ptr<ui::ImageView> lineView_;
};

}  // namespace kv
