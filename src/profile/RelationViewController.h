#pragma once
// A user's follows (relation type 0) or fans (1) (stands in until that screen is built).
#include <memory>
#include <string>

#include "app/PlaceholderViewController.h"
#include "models/CoreModels.h"

namespace kv {

class RelationViewController : public PlaceholderViewController {
 public:
  static constexpr long kFollowing = 0;
  static constexpr long kFans = 1;

  RelationViewController(Text didudozEd, long relationType);
  std::string className() const override { return "RelationViewController"; }

  // The user whose list it is, and which list.
  const Text& didudozEd() const { return didudozEd_; }
  long relationType() const { return relationType_; }

 private:
  Text didudozEd_;
  long relationType_;
};

}  // namespace kv
