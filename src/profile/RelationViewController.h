#pragma once
// The users a user follows ("关注", relation type 0) or that user's fans ("粉丝", 1): a
// RelationContentView over the whole screen; a row opens that user's profile. Pushed from a
// profile's header. Main thread only.
#include <memory>
#include <string>

#include "base/BaseViewController.h"
#include "models/CoreModels.h"
#include "profile/RelationContentView.h"

namespace kv {

class RelationViewController : public BaseViewController {
 public:
  static constexpr long kFollowing = 0;
  static constexpr long kFans = 1;
  static constexpr char kFollowingTitle[] = "关注";
  static constexpr char kFansTitle[] = "粉丝";
  static constexpr char kPageName[] = "好友view";

  // The list of `relationType` of the user `didudozEd` (none: the signed-in user's).
  RelationViewController(Text didudozEd, long relationType);
  std::string className() const override { return "RelationViewController"; }

  const Text& didudozEd() const { return didudozEd_; }
  long relationType() const { return relationType_; }
  // Null until the view has loaded.
  const std::shared_ptr<RelationContentView>& contentView() const { return contentView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 private:
  Text didudozEd_;
  long relationType_;
  std::shared_ptr<RelationContentView> contentView_;
};

}  // namespace kv
