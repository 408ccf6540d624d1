#include "messages/MessageTableViewCell.h"

#include <algorithm>
#include <cctype>

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/AttributedTextMetrics.h"
#include "base/ButtonStyles.h"
#include "base/DateText.h"
#include "base/ImageAddress.h"
#include "base/RoundedCorners.h"
#include "base/ScreenSize.h"
#include "base/Style.h"
#include "base/TextHelpers.h"
#include "network/KVHTTPRequest.h"
#include "network/KVResponse.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/ui/core/screen.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kTextTop = 20;
// 20 above the text, 5 and 10 around the time, 15 below.
constexpr double kTextFrame = 50;
constexpr double kChipHeight = 15;
constexpr double kGuessButtonWidth = 60, kGuessButtonHeight = 20;
constexpr double kFollowWidth = 60, kFollowHeight = 20;
// The thumbnail is asked for at this many pixels a side.
constexpr int kThumbnailPixels = 70;

std::int64_t pinTypeOf(const MessageModel& message) { return message.pin ? message.pin->type : 0; }

bool isTopicReview(std::int64_t kind) {
  return kind == kMessageTopicPassed || kind == kMessageTopicRefused || kind == kMessageTopicWaiting;
}

std::string phraseOf(const MessageModel& message) {
  switch (message.event_type) {
    case kMessageLike: return "喜欢了你分享的好物";
    case kMessageShare: return "分享了你的照片";
    case kMessageComment: return "评论了你";
    case kMessageFollow: return "关注了你";
    case kMessageFeatured: return "把你分享的好物列为精选";
    case kMessageTopicShared: return "分享了你的话题";
    case kMessageTopicPassed: return "已成功通过审核";
    case kMessageTopicRefused: return "暂未通过审核";
    case kMessageTopicWaiting: return "正在审核当中";
    case kMessageGuess:
      if (pinTypeOf(message) == kPinGuessedRight) return "非常高兴地告诉你猜对了";
      if (pinTypeOf(message) == kPinGuessedWrong) return "非常遗憾的告诉你猜错了";
      return "猜了猜你的好物";
    case kMessageGame: return "玩了你的游戏";
    default: return "";
  }
}

bool showsChips(const MessageModel& message) { return message.event_type == kMessageComment && !message.tags.empty(); }

// Where `needle` first occurs in `haystack`, Latin letters compared in any case.
size_t findIgnoringCase(const std::string& haystack, const std::string& needle) {
  auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  return lower(haystack).find(lower(needle));
}

}  // namespace

gfx::AttributedString MessageDescriptionAttributedText(const MessageModel& message) {
  const std::int64_t kind = message.event_type;
  const std::string name = message.user ? message.user->username.value_or("") : "";
  const std::string phrase = phraseOf(message);
  std::string line, whole;
  if (hasText(message.content)) {
    if (isTopicReview(kind)) {
      line = "\n#" + trimming(hasText(message.title) ? *message.title : *message.content);
      whole = name + " 你创建的话题 " + line + " " + phrase;
    } else {
      line = "\n" + trimming(*message.content);
      whole = name + " " + phrase + " " + line;
    }
  } else {
    whole = name + " " + phrase;
  }

  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kCardTextSize);
  attributes.paragraphStyle = gfx::ParagraphStyle{.lineSpacing = 3, .lineBreakMode = gfx::LineBreakMode::CharWrap};
  gfx::AttributedString text(whole, attributes);
  const gfx::Color lineColor = isTopicReview(kind) ? style::kAccent : style::kText;
  for (const auto& [part, color] :
       {std::pair{&name, style::kAccent}, {&phrase, style::kSecondaryText}, {&line, lineColor}}) {
    if (part->empty()) continue;
    const size_t at = findIgnoringCase(whole, *part);
    if (at == std::string::npos) continue;
    gfx::TextAttributes colour;
    colour.foregroundColor = color;
    text.addAttributes(colour, {at, part->size()});
  }
  return text;
}

bool isRefusedAnswer(const AnswerObject& answer) { return KVResponse::answerStatus(answer) == false; }

// --- Measuring -------------------------------------------------------------------------------

double MessageTableViewCell::textWidth(std::int64_t kind) {
  return screenWidth() - 63 - (kind == kMessageFollow ? kFollowWidth : kAvatarSide) - 10;
}

double MessageTableViewCell::heighForCelltWithMessageModel(const MessageModel& message) {
  const double w = textWidth(message.event_type);
  double h = heightWithConstraints(MessageDescriptionAttributedText(message), {w, 3.4028234663852886e38}) + kTextFrame;
  if (showsChips(message))
    h += 10 + TagItemsDisplayView::heightForDisplayView(message.tags, w, kChipHeight,
                                                        gfx::Font::systemFont(style::kSmallTextSize));
  if (message.event_type == kMessageGuess && pinTypeOf(message) <= kPinRejected) h += kGuessRoom;
  return static_cast<float>(std::max(h, kMinimumHeight));
}

// --- The row ---------------------------------------------------------------------------------

MessageTableViewCell::MessageTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setBackgroundColor(style::kBackground);
  const double s = screenWidth();

  avatarButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, kAvatarSide, kAvatarSide});
  addRoundedCorners(*avatarButton_, kAvatarSide / 2, 3, gfx::Color::whiteColor());
  avatarButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           fnd::weakBind(anchor_, this, &MessageTableViewCell::messageAvatarButtonPressed));

  contentLabel_ = std::make_shared<ui::Label>();
  contentLabel_->setNumberOfLines(0);

  timeLabel_ = std::make_shared<ui::Label>();
  timeLabel_->setFont(gfx::Font::systemFont(style::kCaptionTextSize));
  timeLabel_->setTextColor(style::kSecondaryText);

  // A tap on the thumbnail is a tap on the row.
  pictureView_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, kAvatarSide, kAvatarSide});

  followButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, kFollowWidth, kFollowHeight});
  setupFollowButtonWithBackground(*followButton_);
  followButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           fnd::weakBind(anchor_, this, &MessageTableViewCell::messageFollowPressed));

  auto answerButton = [&](const char* title, gfx::Color background, int tag) {
    auto button = std::make_shared<ui::Button>(gfx::Rect{0, 0, kGuessButtonWidth, kGuessButtonHeight});
    button->setBackgroundColor(background);
    addRoundedCorners(*button, kGuessButtonHeight / 2);
    button->titleLabel()->setFont(gfx::Font::systemFont(style::kCardTextSize));
    button->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
    button->setTitle(title, ui::ControlStates::Normal);
    button->setTag(tag);
    button->addAction(
        this, ui::ControlEvent::TouchUpInside,
        fnd::weakBind(anchor_, this, [tag](MessageTableViewCell& self) { self.guessYesNoButtonPressed(tag); }));
    return button;
  };
  guessYesButton_ = answerButton(kGuessYesTitle, style::kSecondaryText, static_cast<int>(kPinConfirmed));
  guessNoButton_ = answerButton(kGuessNoTitle, style::kBorder, static_cast<int>(kPinRejected));

  guessResultButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, s - 63, kGuessButtonHeight});
  guessResultButton_->setUserInteractionEnabled(false);
  guessResultButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
  guessResultButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kCardTextSize));
  guessResultButton_->setTitleColor(style::kSecondaryText, ui::ControlStates::Normal);
  guessResultButton_->setImage(gfx::Image::named("message_guess_no"), ui::ControlStates::Normal);
  guessResultButton_->setTitle(kGuessWrongTitle, ui::ControlStates::Normal);
  guessResultButton_->setImage(gfx::Image::named("message_guess_yes"), ui::ControlStates::Selected);
  guessResultButton_->setTitle(kGuessRightTitle, ui::ControlStates::Selected);
  guessResultButton_->setTitleEdgeInsets({0, 5, 0, 0});

  tagDispalyView_ = std::make_shared<TagItemsDisplayView>(gfx::Rect{0, 0, s - 108, 0});
  tagDispalyView_->setTagItemAction([](const std::shared_ptr<TagModel>& tag) {
    if (!tag) return;
    if (auto recommend = RecommendModelWithTag(*tag))
      GlobalManager::sharedManager()->pushRecommendViewWithRecommendModel(recommend);
  });

  for (const ui::ViewPtr& view :
       std::initializer_list<ui::ViewPtr>{avatarButton_, contentLabel_, timeLabel_, pictureView_, followButton_,
                                          guessYesButton_, guessNoButton_, guessResultButton_, tagDispalyView_})
    contentView()->addSubview(view);
}

void MessageTableViewCell::setMessage(std::shared_ptr<MessageModel> message) {
  message_ = message ? std::move(message) : std::make_shared<MessageModel>();
  const MessageModel& m = *message_;
  const auto placeholder = gfx::Image::named("image_placeholder70");

  svc::setImageWithURL(avatarButton_, imageURLWithAddress(m.user ? m.user->icon : Text()), ui::ControlStates::Normal,
                       placeholder);

  guessYesButton_->setHidden(true);
  guessNoButton_->setHidden(true);
  guessResultButton_->setHidden(true);

  if (m.event_type == kMessageFollow) {
    pictureView_->setHidden(true);
    svc::cancelCurrentImageLoad(*pictureView_);
    followButton_->setHidden(false);
    followButton_->setSelected(m.user && m.user->followed);
  } else {
    followButton_->setHidden(true);
    const bool thumbnail = m.pic && hasText(m.pic->src);
    pictureView_->setHidden(!thumbnail);
    if (thumbnail) {
      svc::setImageWithURL(pictureView_, imageURLWithAddress(m.pic->src, kThumbnailPixels, kThumbnailPixels),
                           placeholder);
    } else {
      svc::cancelCurrentImageLoad(*pictureView_);
    }
    if (m.event_type == kMessageGuess) {
      const std::int64_t pin = pinTypeOf(m);
      guessYesButton_->setHidden(pin != kPinWaiting);
      guessNoButton_->setHidden(pin != kPinWaiting);
      guessResultButton_->setHidden(pin != kPinConfirmed && pin != kPinRejected);
      guessResultButton_->setSelected(pin == kPinConfirmed);
    }
  }

  tagDispalyView_->setHidden(!showsChips(m));
  if (showsChips(m)) tagDispalyView_->setTagsData(m.tags);

  timeLabel_->setText(stringTimestamp(m.create_time.value_or("")));
  contentLabel_->setAttributedText(MessageDescriptionAttributedText(m));
  setNeedsLayout();
}

void MessageTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double w = bounds().size.width, h = bounds().size.height;
  const std::int64_t kind = message_ ? message_->event_type : 0;
  avatarButton_->setFrame({10, 15, kAvatarSide, kAvatarSide});
  followButton_->setFrame({w - 70, avatarButton_->frame().midY() - kFollowHeight / 2, kFollowWidth, kFollowHeight});
  pictureView_->setFrame({w - 45, 10, kAvatarSide, kAvatarSide});

  contentLabel_->setFrame({kContentX, kTextTop, textWidth(kind), 0});
  contentLabel_->sizeToFit();
  timeLabel_->sizeToFit();
  double timeY = contentLabel_->frame().maxY() + 5;
  if (!tagDispalyView_->isHidden()) {
    tagDispalyView_->setFrame({{kContentX, contentLabel_->frame().maxY() + 5}, tagDispalyView_->frame().size});
    timeY = tagDispalyView_->frame().maxY() + 10;
  }
  timeLabel_->setFrame({{kContentX, timeY}, timeLabel_->frame().size});

  const double answerY = h - kGuessRoom;
  guessYesButton_->setFrame({{kContentX, answerY}, guessYesButton_->frame().size});
  guessNoButton_->setFrame({{guessYesButton_->frame().maxX() + 10, answerY}, guessNoButton_->frame().size});
  guessResultButton_->setFrame({{kContentX, answerY}, guessResultButton_->frame().size});
}

// --- Actions ---------------------------------------------------------------------------------

void MessageTableViewCell::messageAvatarButtonPressed() {
  if (message_) GlobalManager::sharedManager()->pushProfileViewWithUserModel(message_->user);
}

void MessageTableViewCell::messageFollowPressed() {
  if (!message_ || !message_->user) return;
  auto global = GlobalManager::sharedManager();
  if (message_->user->followed) global->unfollowUser(message_->user, followButton_, [](bool) {});
  else global->followUser(message_->user, followButton_, [](bool) {});
}

void MessageTableViewCell::guessYesNoButtonPressed(int tag) {
  if (!message_ || !message_->pin) return;
  fnd::Value parameters = fnd::Value::object();
  parameters.update(AccountManager::sharedManager()->signInParameters());
  if (message_->pin->pinId) parameters["pin_id"] = *message_->pin->pinId;
  parameters["type"] = tag == kPinConfirmed ? 1 : 0;

  // The verdict shows at once; the list holds this same message, so it survives reuse.
  std::shared_ptr<MessageModel> answered = message_;
  answered->pin->type = tag;
  setMessage(answered);

  // A refused or failed answer puts the buttons back, on this row only while it still shows
  // the message.
  auto weakRow = fnd::weakFrom(this);
  auto restore = [weakRow, answered] {
    if (answered->pin) answered->pin->type = kPinWaiting;
    auto row = weakRow.lock();
    if (row && row->message_ == answered) row->setMessage(answered);
    GlobalManager::sharedManager()->showHUDWithText(kGuessFailedText, kFailureTextDuration);
  };
  KVHTTPRequest::manager()->postRequest(
      "check_pin", parameters,
      [restore](const AnswerObject& answer) {
        if (isRefusedAnswer(answer)) restore();
      },
      [restore](const fnd::Error&) { restore(); });
}

}  // namespace kv
