#pragma once
// The discover screen's search bar, "发现更多": the app's search bar with a light field, filling
// whatever view holds it (the navigation bar's title area) whatever frame it is given. Made
// with create(); main thread only.
#include <memory>

#include "base/KVSearchBar.h"
#include "base/Style.h"

namespace kv {

class DiscoverSearchBar : public KVSearchBar {
 public:
  static constexpr char kPlaceholder[] = "发现更多";
  static constexpr gfx::Color kFieldColor = style::kSearchField;

  // A bar of (0, 0, screen width, 44).
  static std::shared_ptr<DiscoverSearchBar> create();
  std::string className() const override { return "DiscoverSearchBar"; }

  // Takes the superview's bounds (its size at the origin); none without a superview.
  void setFrame(const gfx::Rect& frame) override;
  void didMoveToSuperview() override;

 private:
  explicit DiscoverSearchBar(const gfx::Rect& frame) : KVSearchBar(frame) {}
};

}  // namespace kv
