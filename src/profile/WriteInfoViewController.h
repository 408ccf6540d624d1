#pragma once
// The field editor: one field of the signed-in user's profile (0 name, 1 introduction,
// 2 personal tags). It sends nothing: "完成" hands the result to its delegate and pops; the
// profile editor keeps the change until it saves. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/BaseViewController.h"
#include "models/CoreModels.h"

namespace kv {

class WriteInfoViewController;

// What "完成" hands back. `status` false carries nothing else; true carries exactly the field of
// the editor's index.
struct WriteInfoResult {
  bool status = false;
  std::optional<std::string> username;                              // index 0
  std::optional<std::string> desc;                                  // index 1
  std::optional<std::vector<std::shared_ptr<TagModel>>> tags;       // index 2
};

class WriteInfoViewControllerDelegate {
 public:
  virtual ~WriteInfoViewControllerDelegate() = default;
  // writeInfoViewController:updateInfo:
  virtual void writeInfoViewController(WriteInfoViewController& editor, const WriteInfoResult& info) = 0;
};

class WriteInfoViewController : public BaseViewController {
 public:
  enum Index { Name = 0, Intro = 1, Tags = 2 };

  // initWithIndex:userModel:
  WriteInfoViewController(int index, const std::shared_ptr<UserModel>& userModel);
  std::string className() const override { return "WriteInfoViewController"; }

  void setDelegate(const std::weak_ptr<WriteInfoViewControllerDelegate>& delegate) { delegate_ = delegate; }
  int index() const { return index_; }

 private:
  std::weak_ptr<WriteInfoViewControllerDelegate> delegate_;
  int index_ = 0;
};

}  // namespace kv
