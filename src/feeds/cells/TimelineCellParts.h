#pragma once
// What the picture card, the grid tile and the tool row share inside feeds/cells (and the
// picture rows of other lists): the parts a card and a row both have, the screen width they are
// laid out for, the description rule, the card shadow and the like with its bounce.
#include <functional>
#include <memory>
#include <string>

#include "base/ScreenSize.h"
#include "base/Style.h"
#include "feeds/cells/PinCardView.h"
#include "models/CoreModels.h"
#include "platform/graphics/attributed_string.h"
#include "platform/graphics/color.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/view.h"
#include "platform/ui/gestures/gesture_recognizer.h"

namespace kv {
class MessageBannerView;
}

namespace kv::timeline {

// The parts a picture card and an article's picture row both have, reached the same way: the
// photo with its double tap, the owner's avatar and name, and the pin and like buttons. Each cell
// makes, places and fills them itself.
class PictureCardParts {
 public:
  const std::shared_ptr<ui::ImageView>& pictureView() const { return pictureView_; }
  const std::shared_ptr<ui::Button>& avatarButton() const { return avatarButton_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<ui::Button>& pinButton() const { return pinButton_; }
  const std::shared_ptr<ui::Button>& likeButton() const { return likeButton_; }
  const std::shared_ptr<ui::GestureRecognizer>& doubleTapRecognizer() const { return doubleTapRecognizer_; }

 protected:
  PictureCardParts() = default;
  ~PictureCardParts() = default;

  std::shared_ptr<ui::ImageView> pictureView_;
  std::shared_ptr<ui::GestureRecognizer> doubleTapRecognizer_;
  std::shared_ptr<ui::Button> avatarButton_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Button> pinButton_;
  std::shared_ptr<ui::Button> likeButton_;
};

// The main screen's width in points.
using kv::screenWidth;

// `value` rounded to single precision, for the sums the layouts take that way.
double singlePrecision(double value);

// The picture's description, or its title when it has none at all (an empty description stays),
// trimmed; when that is empty, "<owner's name>分享了照片", the name trimmed or not as asked.
std::string descriptionText(const PictureModel& picture, bool trimOwnerName);

// The first character of `text` (a whole UTF-8 sequence, never a lone byte) in upper case; ""
// for "".
std::string firstCharacterUppercased(const std::string& text);

// The user's name trimmed of surrounding blanks and line breaks; "" for none.
std::string trimmedUserName(const std::shared_ptr<UserModel>& user);

// The topic line of a picture that joined `topicName`: "参与了话题#<name>" in system font 14.5,
// the lead in the secondary colour, "#<name>" in the accent colour.
gfx::AttributedString topicLineTitle(const std::string& topicName);

// Sizes `view` to fit and places it at `origin`, no wider than what is left of a `width` wide
// row right of it less 10 points.
void fitLineInRow(ui::View& view, gfx::Point origin, double width);

// The shadow of cards and tiles: black at 0.2 all round the bounds, on an explicit path, the
// layer rasterised at the screen's scale.
void applyCardShadow(ui::View& view);

// The like button's bounce: it grows for the first, then settles back for the second.
inline constexpr double kLikeGrowDuration = 0.15;
inline constexpr double kLikeSettleDuration = 0.2;

// A like of `picture` from a card's like button, once the login check has passed: the analytics
// event "likeButton", the button selected and closed to touches at once (so a second tap or a
// double tap sends nothing more), its bounce (1.5 times its size for 0.15 s, back to its frame
// for 0.2 s) and the like sent at once. When the bounce ends a picture not yet liked is counted
// liked and `changed` runs; an accepted like runs `accepted`. A refused or failed like says so
// at once and is taken back: one counted already loses its count again and `changed` runs; one
// not yet counted never is, and `changed` runs when the bounce ends.
void likeWithBounce(const std::shared_ptr<ui::Button>& button, const std::shared_ptr<PictureModel>& picture,
                    std::function<void()> changed, std::function<void()> accepted);

// A tap on a card's like button for `picture`: nothing for none, for a picture liked already or
// for the one whose like the card has started (`liking`); otherwise, behind the login gate,
// `liking` becomes the picture and likeWithBounce runs. A card clears `liking` in `changed` when
// the picture is not liked after all, so it may be liked again.
void likeFromCard(std::weak_ptr<PictureModel>& liking, const std::shared_ptr<ui::Button>& button,
                  const std::shared_ptr<PictureModel>& picture, std::function<void()> changed,
                  std::function<void()> accepted);

// The points banner of an accepted like: its text, for this long, not yet shown.
inline constexpr char kLikeScoreText[] = "点赞成功, 获得1积分";
inline constexpr double kLikeScoreDelay = 2.0;
std::shared_ptr<MessageBannerView> likeScoreBanner();

// Loads the photo at `src` into `photo` at twice the screen's width (square), with the progress
// ring, then calls `done` with whether an image came.
void loadCardPhoto(const std::shared_ptr<ui::ImageView>& photo, const Text& src, std::function<void(bool loaded)> done);

// Once a card's photo of a picture with goods has loaded: the pin button shows, selected, and the
// pin card shows with `text`.
void showPinOnPhoto(ui::Button& pinButton, PinCardView& pinCard, const std::string& text);

// Places the pin card of `goods` on a photo of `photo` size, its centre at the goods' fractions
// ("position_x", "position_y") of the sides, kept 10 points in from an edge the card would cross
// (goods pinned at the very edge would leave half the card off the photo), and starts its glow.
void placePinCard(PinCardView& pinCard, gfx::Size photo, const GoodsModel& goods);

// Makes `photo` take touches and gives it a recogniser of two taps of one finger, holding touches
// back until it fails, that calls `handler`. Returns the recogniser.
std::shared_ptr<ui::GestureRecognizer> addDoubleTap(ui::View& photo,
                                                    std::function<void(ui::GestureRecognizer&)> handler);

}  // namespace kv::timeline
