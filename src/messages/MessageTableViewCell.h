#pragma once
// One row of the message list: the sender's avatar (to their profile), one text saying who did
// what (quoting the comment or naming the topic), the age of the message and, on the right, a
// thumbnail of the picture concerned or, for a new follower, the follow button. A comment may
// carry tag chips (each to the related-content screen of its tag); a guess at the user's photo
// carries the answer buttons "是" / "不是" until answered, then the verdict line. The row height
// is a pure measure of the message; no row is built for it. Main thread only.
#include <memory>
#include <string>

#include "models/RecordModels.h"
#include "network/AnswerObject.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/attributed_string.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/lists/table_view_cell.h"
#include "tags/TagItemsDisplayView.h"

namespace kv {

// The kinds of message the row treats apart; the phrase of each kind is the row's.
enum MessageKind : std::int64_t {
  kMessageLike = 0,
  kMessageShare = 1,
  kMessageComment = 2,
  kMessageFollow = 3,
  kMessageFeatured = 5,
  kMessageTopicShared = 6,
  kMessageTopicPassed = 7,
  kMessageTopicRefused = 8,
  kMessageTopicWaiting = 9,
  kMessageGuess = 17,
  kMessageGame = 18,
};

// The states of a guess (pin `type`) the row shows.
enum MessagePinType : std::int64_t {
  kPinWaiting = 1,       // a guess at the user's photo waits for the verdict: "是" / "不是"
  kPinConfirmed = 2,     // the user said it was right
  kPinRejected = 3,      // the user said it was wrong
  kPinGuessedRight = 4,  // the user's own guess was right
  kPinGuessedWrong = 5,  // the user's own guess was wrong
};

// The row's text, in the system font 14.5 with 3 points between lines, broken between any
// characters: "<name> <phrase>", and with a content "<name> <phrase> \n<content>" (trimmed), or
// for a topic review "<name> 你创建的话题 \n#<title or content> <phrase>". The name (empty when
// the sender has none) and a topic line are in the accent colour, a quoted content in the body
// colour, the phrase in the secondary grey; each is coloured where it first occurs.
gfx::AttributedString MessageDescriptionAttributedText(const MessageModel& message);

// Whether a raw answer of the server refuses what was asked: a "status" that reads NO. An
// answer without "status" is no refusal.
bool isRefusedAnswer(const AnswerObject& answer);

class MessageTableViewCell : public ui::TableViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "MessageTableViewCell";
  static constexpr double kMinimumHeight = 65;
  static constexpr double kAvatarSide = 35;
  static constexpr double kContentX = 53;
  // The room under the text for the answer buttons or the verdict line.
  static constexpr double kGuessRoom = 35;
  static constexpr char kGuessYesTitle[] = "是";
  static constexpr char kGuessNoTitle[] = "不是";
  static constexpr char kGuessRightTitle[] = "Kavelin君已代你转达TA猜对了";
  static constexpr char kGuessWrongTitle[] = "Kavelin君已代你转达TA猜错了";
  static constexpr char kGuessFailedText[] = "提交失败，请稍后再试";
  static constexpr double kFailureTextDuration = 2.0;

  MessageTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "MessageTableViewCell"; }

  // The height of the row of `message` on the main screen: the measured text and the room
  // around it, chips and the guess room, at least 65.
  static double heighForCelltWithMessageModel(const MessageModel& message);
  // The width the text of a message of `kind` wraps at.
  static double textWidth(std::int64_t kind);

  const std::shared_ptr<MessageModel>& message() const { return message_; }
  // Fills every part of the row anew from `message` (none reads as an empty message).
  void setMessage(std::shared_ptr<MessageModel> message);

  void layoutSubviews() override;

  const std::shared_ptr<ui::Button>& avatarButton() const { return avatarButton_; }
  const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::ImageView>& pictureView() const { return pictureView_; }
  const std::shared_ptr<ui::Button>& followButton() const { return followButton_; }
  const std::shared_ptr<ui::Button>& guessYesButton() const { return guessYesButton_; }
  const std::shared_ptr<ui::Button>& guessNoButton() const { return guessNoButton_; }
  const std::shared_ptr<ui::Button>& guessResultButton() const { return guessResultButton_; }
  const std::shared_ptr<TagItemsDisplayView>& tagDispalyView() const { return tagDispalyView_; }

  // The button targets.
  void messageAvatarButtonPressed();
  void messageFollowPressed();
  // `tag` 2 ("是") or 3 ("不是"): the verdict shows at once and goes to the server; a refusal
  // or a failed request puts the guess back to waiting and says so for 2 s.
  void guessYesNoButtonPressed(int tag);

 private:
  std::shared_ptr<MessageModel> message_;
  std::shared_ptr<ui::Button> avatarButton_;
  std::shared_ptr<ui::Label> contentLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::ImageView> pictureView_;
  std::shared_ptr<ui::Button> followButton_;
  std::shared_ptr<ui::Button> guessYesButton_;
  std::shared_ptr<ui::Button> guessNoButton_;
  std::shared_ptr<ui::Button> guessResultButton_;
  std::shared_ptr<TagItemsDisplayView> tagDispalyView_;
  // Lets the buttons' actions, which may outlive the row, tell that it is gone.
  fnd::WeakAnchor anchor_;
};

}  // namespace kv
