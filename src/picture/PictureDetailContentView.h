#pragma once
// The body of a picture's detail screen: the detail list of a PictureDetailViewModel under a
// 64-point navigation bar, pulled down to load again, with the PictureDetailToolBar fixed along
// its bottom edge. The tool bar's actions (comment, tags, like, guess) pass the login gate, are
// reported to analytics, change the shared picture at once and earn their points notice when
// the server accepts them; a refused or failed one is taken back and the user told (tags that
// were not given are still chosen when the tag input opens again). A finished goods guess on
// this picture is taken in. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "base/BaseListView.h"
#include "base/Style.h"
#include "picture/PictureDetailHeaderViewCell.h"
#include "picture/PictureDetailToolBar.h"
#include "picture/PictureDetailViewModel.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/observer_token.h"

namespace kv {

class PictureDetailContentView : public BaseListView {
 public:
  static constexpr double kTopInset = style::kTopBarsHeight;
  static constexpr double kBottomInset = PictureDetailToolBar::kHeight;
  static constexpr char kTagNotice[] = "表态成功, 获得2积分";
  static constexpr char kLikeNotice[] = "点赞成功, 获得1积分";
  static constexpr char kReviewWarning[] = "这件好物正在等待审核，猜猜别的好物吧";
  static constexpr char kPrivateGoodsWarning[] = "该Kavelin已把这个物品列为私家好物";
  static constexpr gfx::Color kWarningColor = gfx::Color::rgb(246, 189, 51).withAlpha(0.9);
  static constexpr char kGuessTitle[] = "成功发起猜物请求，获得3积分";
  static constexpr char kGuessSubtitle[] = "你的请求将由好物主人审核哦";
  static constexpr double kGuessNoticeDelay = 0.3;
  // The analytics events of the four actions.
  static constexpr const char* kActionEvents[] = {"beginComment", "beginTag", "likeButton", "beginPin"};

  static std::vector<ListCellClass> registerClasses();

  // The list of the picture `pictureId` (seen in the topic `topicId`, or none), its first load
  // started.
  static std::shared_ptr<PictureDetailContentView> create(const gfx::Rect& frame, const Text& pictureId,
                                                          const Text& topicId);
  std::string className() const override { return "PictureDetailContentView"; }

  std::shared_ptr<PictureDetailViewModel> pictureViewModel() const {
    return std::static_pointer_cast<PictureDetailViewModel>(viewModel());
  }
  const std::shared_ptr<PictureDetailToolBar>& toolBar() const { return toolBar_; }
  // The header item while it is loaded; null when the list shows no header.
  std::shared_ptr<PictureDetailHeaderViewCell> headerCell() const;

  // The share sheet of the picture; nothing before the first record.
  void pictureDetailShare();
  // Closes an open tag input, then ends editing as any view does.
  bool endEditing(bool force) override;

  // One tool-bar action (PictureDetailToolBar::Action), behind the login gate.
  void handleToolBarItemsAction(long action);
  // A guess made on the guess screen: taken only when it is of this picture.
  void picturePinFinishedNotification(const fnd::Notification& notification);

 private:
  PictureDetailContentView(const gfx::Rect& frame, const Text& pictureId, const Text& topicId);
  void commentOnPicture();
  void tagPicture();
  void likePicture();
  void guessGoods();

  std::shared_ptr<PictureDetailToolBar> toolBar_;
  // The tags chosen for a send that failed (the catalogue's records, in tap order), for the
  // next tag input to open with.
  ModelList<TagModel> failedTagChoice_;
  fnd::ObserverToken pinFinishedToken_;
};

// A warning notice of the picture pages: `text` beside the warning image on amber, 2 s.
void showPictureWarningNotice(const std::string& text);

}  // namespace kv
