#pragma once
// The heading over each topic group (its name centred between two short rules) and the footer
// under the followed group that asks for more of it ("更多话题"). Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/lists/collection_view_cell.h"

namespace kv {

class HomeTopicSectionHeaderView : public ui::CollectionReusableView {
 public:
  static constexpr char kReuseIdentifier[] = "HomeTopicSectionHeader";

  explicit HomeTopicSectionHeaderView(const gfx::Rect& frame = {});
  std::string className() const override { return "HomeTopicSectionHeaderView"; }

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  // The label centred, the rules 10 points from it on either side, all on one centre line.
  void layoutSubviews() override;

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::ImageView>& leftImageView() const { return leftImageView_; }
  const std::shared_ptr<ui::ImageView>& rightImageView() const { return rightImageView_; }

 private:
  std::string title_;
  std::shared_ptr<ui::ImageView> leftImageView_;
  std::shared_ptr<ui::ImageView> rightImageView_;
  std::shared_ptr<ui::Label> titleLabel_;
};

class HomeTopicSectionFooterView : public ui::CollectionReusableView {
 public:
  static constexpr char kReuseIdentifier[] = "HomeTopicSectionFooter";
  static constexpr char kTitle[] = "更多话题";

  explicit HomeTopicSectionFooterView(const gfx::Rect& frame = {});
  std::string className() const override { return "HomeTopicSectionFooterView"; }

  const std::shared_ptr<ui::Button>& loadMoreButton() const { return loadMoreButton_; }
  // What the button runs (one action; a new one replaces it, so a reused footer asks once).
  void setLoadMoreAction(std::function<void()> action) { loadMoreAction_ = std::move(action); }

 private:
  std::shared_ptr<ui::Button> loadMoreButton_;
  std::function<void()> loadMoreAction_;
};

}  // namespace kv
