#pragma once
// The compact row that shows a user, a picture or a topic: a 35-point image on the left, a
// title line over a smaller detail line, and for users and topics a follow button on the right
// that follows or unfollows through GlobalManager. One list may switch between the three kinds,
// so every fill sets everything its kind shows. A tap on the row itself is the list's business.
// Main thread only.
#include <memory>
#include <string>

#include "base/Style.h"
#include "base/ThumbnailRowCell.h"
#include "models/CoreModels.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/controls/button.h"

namespace kv {

class SearchResultViewCell : public ThumbnailRowCell {
 public:
  // The row kind the follow button acts for (the search kinds; other lists pass 1).
  static constexpr long kPictureRow = 0;
  static constexpr long kTopicRow = 2;

  static constexpr gfx::Color kAccentColor = style::kAccent;

  // `style` is ignored: the row is always built in the subtitle style.
  explicit SearchResultViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Subtitle,
                                std::string reuseIdentifier = "");
  std::string className() const override { return "SearchResultViewCell"; }

  // 0 picture, 2 topic, any other value user; read only when the follow button is tapped, so
  // it may be set before or after the record.
  long searchType() const { return searchType_; }
  void setSearchType(long type) { searchType_ = type; }
  // User rows show the distance in place of the description; set it before setUserModel.
  bool showDistance() const { return showDistance_; }
  void setShowDistance(bool show) { showDistance_ = show; }

  // Each stores its record (forgetting one of another kind) and fills the row for it.
  const std::shared_ptr<TopicModel>& topicModel() const { return topicModel_; }
  void setTopicModel(std::shared_ptr<TopicModel> topic);
  const std::shared_ptr<PictureModel>& pictureModel() const { return pictureModel_; }
  void setPictureModel(std::shared_ptr<PictureModel> picture);
  const std::shared_ptr<UserModel>& userModel() const { return userModel_; }
  void setUserModel(std::shared_ptr<UserModel> user);

  // Selected while the shown user or topic is followed by the signed-in user.
  const std::shared_ptr<ui::Button>& followButton() const { return followButton_; }

  // The follow button's action: by `searchType`, a topic is followed or unfollowed, a user
  // likewise, a picture nothing; the shared operations ask for login and confirm an unfollow.
  void searchFollowPressed();

  // Image at (10, 10), follow button 10 points from the right edge and centred, the two lines
  // from x = 55 up to 10 points before the button (or the edge when it is hidden).
  void layoutSubviews() override;

 private:
  // Loads `url` (none: the placeholder stays) into the image view, square or round.
  void showImage(const Text& url, bool round);
  // The image and the title line of a record; asks for layout.
  void showRecord(const Text& imageURL, bool round, gfx::Color titleColor, std::string title);
  void showFollowButton(bool shown, bool followed);
  // A row acts only on the record it shows: the others are forgotten at every fill.
  void forgetRecords();

  long searchType_ = 1;
  bool showDistance_ = false;
  std::shared_ptr<TopicModel> topicModel_;
  std::shared_ptr<PictureModel> pictureModel_;
  std::shared_ptr<UserModel> userModel_;
  std::shared_ptr<ui::Button> followButton_;
  fnd::WeakAnchor anchor_;
};

// The detail line of a nearby user: "" for no distance, "同城" as it is, else "<v>米以内".
std::string SearchResultDistanceText(const Text& distance);

}  // namespace kv
