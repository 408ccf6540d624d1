#pragma once
// The find-users screen's search field, shown as the navigation bar's title view: the app's
// search bar with the placeholder "寻找Kavelin" on a light field, always as large as the bar
// that holds it. Made with create(); main thread only.
#include <memory>

#include "base/KVSearchBar.h"
#include "base/Style.h"

namespace kv {

class FinduserSearchBar : public KVSearchBar {
 public:
  static constexpr char kPlaceholder[] = "寻找Kavelin";
  static constexpr gfx::Color kFieldColor = style::kSearchField;

  // A bar as wide as the screen and 44 points high.
  static std::shared_ptr<FinduserSearchBar> create();
  std::string className() const override { return "FinduserSearchBar"; }

  // Takes the superview's whole bounds, whatever `frame` says; keeps `frame` while it has no
  // superview.
  void setFrame(const gfx::Rect& frame) override;
  void didMoveToSuperview() override;

 private:
  explicit FinduserSearchBar(const gfx::Rect& frame);
};

}  // namespace kv
