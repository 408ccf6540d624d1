#pragma once
// The one-line "创建新话题" button at the top of the latest-topics list: behind the login gate it
// records the event "createTopic" and opens the create-topic card. Main thread only.
#include <memory>

#include "base/Style.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/lists/collection_view_cell.h"

namespace kv {

class DiscoverCreateTopicHeaderView : public ui::CollectionReusableView {
 public:
  static constexpr char kReuseIdentifier[] = "DiscoverCreateTopicHeader";
  static constexpr char kTitle[] = "创建新话题";
  static constexpr char kIconImage[] = "discover_create_topic_icon";
  static constexpr char kEvent[] = "createTopic";
  static constexpr gfx::Color kTitleColor = style::kSecondaryText;

  // The lists make it the screen's width wide and 45 high.
  explicit DiscoverCreateTopicHeaderView(const gfx::Rect& frame = {});
  std::string className() const override { return "DiscoverCreateTopicHeaderView"; }

  // Signed out: the login card and nothing else. Signed in: the event, then the card.
  void createTopicHeaderPressed();

  const std::shared_ptr<ui::Button>& button() const { return button_; }

 private:
  std::shared_ptr<ui::Button> button_;
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
