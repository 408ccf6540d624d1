#pragma once
// One row of the friends' activity list: the user's avatar (to their profile), a text naming
// the user, the action and, for topic actions, the topic on its own line, the age of the event
// and, by kind, a thumbnail of the first picture, a strip of the topic's pictures, tag chips
// (each to the related-content screen of its tag) or the goods line (to the goods page).
// The row height is a pure measure of the activity; no row is built for it. Main thread only.
#include <memory>
#include <string>

#include "feeds/cells/PictureHorizontalView.h"
#include "models/ListModels.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/attributed_string.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/lists/table_view_cell.h"
#include "tags/TagItemsDisplayView.h"

namespace kv {

// The kinds of activity the row has words for; any other kind shows the name alone.
enum ActivityKind : std::int64_t {
  kActivityTagGiven = 11,       // "对好物表态了": thumbnail and chips
  kActivityTopicJoined = 12,    // "参与了话题": topic line and thumbnail
  kActivityTopicFollowed = 13,  // "关注了话题": topic line and the strip, no thumbnail
  kActivityTopicCreated = 14,   // "创建了话题": topic line and thumbnail
  kActivityUserTagsAdded = 15,  // "添加了个性标签": chips, no thumbnail
  kActivityGoodsRecorded = 17,  // "记录了好物": goods line and thumbnail
};

// The row's text: "<name> <action> <topic line>" in the system font 14.5 with 3 points between
// lines, broken between any characters. The name is the user's, or "匿名" when the user has none;
// the topic line is "\n#<topic>" for the topic kinds. The name and the topic line are in the
// accent colour, the action in the body colour, each where it stands.
gfx::AttributedString ActivityDescriptionAttributedText(const ActivityModel& activity);

class HomeActivityViewCell : public ui::TableViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "HomeActivityTableViewCell";
  static constexpr double kAvatarSide = 35;
  // Where the texts, the chips, the strip and the goods line start: right of the avatar.
  static constexpr double kContentX = 53;
  static constexpr double kStripSpace = 3;
  static constexpr double kMinimumHeight = 82;

  HomeActivityViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "HomeActivityViewCell"; }

  // The height of the row of `activity` on the main screen.
  static double heighForCelltWithActivityModel(const ActivityModel& activity);
  // The side of a strip picture: a fifth of what is left of the screen width right of the
  // avatar (60 on a 375-point screen).
  static double stripItemSide();

  const std::shared_ptr<ActivityModel>& activity() const { return activity_; }
  // Fills every part of the row anew from `activity`.
  void setActivity(std::shared_ptr<ActivityModel> activity);

  void layoutSubviews() override;
  void setSelected(bool selected, bool animated) override { ui::TableViewCell::setSelected(selected, animated); }

  const std::shared_ptr<ui::Button>& avatarButton() const { return avatarButton_; }
  const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Button>& rightImageButton() const { return rightImageButton_; }
  const std::shared_ptr<PictureHorizontalView>& pictureView() const { return pictureView_; }
  const std::shared_ptr<TagItemsDisplayView>& tagDispalyView() const { return tagDispalyView_; }
  const std::shared_ptr<ui::Button>& pinButton() const { return pinButton_; }

 private:
  void avatarViewPressed();
  void activityPinButtonPressed();
  static void tagItemPressed(const std::shared_ptr<TagModel>& tag);

  std::shared_ptr<ActivityModel> activity_;
  std::shared_ptr<ui::Button> avatarButton_;
  std::shared_ptr<ui::Label> contentLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::Button> rightImageButton_;
  std::shared_ptr<PictureHorizontalView> pictureView_;
  std::shared_ptr<TagItemsDisplayView> tagDispalyView_;
  std::shared_ptr<ui::Button> pinButton_;
  // Lets the buttons' actions, which may outlive the row, tell that it is gone.
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
