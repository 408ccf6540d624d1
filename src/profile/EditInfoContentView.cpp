/*
 * Builds and lays out the profile edit form. create attaches the stretch cover, then commonInit
 * adds the shade, white overlay, white panel, cover button and avatar. The three setup methods
 * then stack the name, introduction and tag rows below the avatar, each one built by makeRow.
 * setUserModel fills the labels and tag chips and calls layoutContentView. That method re-stacks
 * the rows so each starts at the previous row's bottom, stretches the white panel down to the last
 * row and grows the page's content height to fit. Every tap ends in report, which forwards the
 * item number to the item action.
 */
#include "profile/EditInfoContentView.h"

#include <algorithm>
#include <limits>

#include "Managers/AccountManager.h"
#include "base/ImageAddress.h"
#include "base/RoundedCorners.h"
#include "base/Style.h"
#include "base/TextHelpers.h"
#include "platform/foundation/weak_bind.h"
#include "services/web_image/web_image_views.h"

namespace kv {

namespace {

constexpr double kLineWidth = 0.5;
constexpr double kLineStart = 20;
constexpr double kTitleX = 24;
constexpr double kValueX = 70;
// On a page 320 wide, values are at most 225 wide, starting at x 70.
constexpr double kValueRightRoom = 95;  // the value's width is at most W minus this
constexpr double kTextTop = 15;
constexpr double kArrowRight = 10;
constexpr double kIntroLineSpacing = 7;
constexpr double kWhiteOverlayTop = 120;
// Its bottom, at 151, is where the name row starts.
const gfx::Rect kAvatarFrame{20, 90, 61, 61};
constexpr double kAvatarBorder = 3;
constexpr double kChipTop = 37;
constexpr double kChipRightRoom = 62;
constexpr double kChipHeight = 15;
constexpr double kRowBottomRoom = 15;
constexpr double kPageBottomRoom = 20;

std::shared_ptr<ui::Label> makeLabel(gfx::Color color) {
  auto label = std::make_shared<ui::Label>();
  label->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  label->setTextColor(color);
  return label;
}

std::shared_ptr<ui::View> makeLine(const gfx::Rect& frame) {
  auto line = std::make_shared<ui::View>(frame);
  line->setBackgroundColor(style::kHairline);
  return line;
}

gfx::AttributedString introText(std::string text) {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kBodyTextSize);
  attributes.foregroundColor = style::kText;
  attributes.paragraphStyle = gfx::ParagraphStyle{.lineSpacing = kIntroLineSpacing};
  return gfx::AttributedString(std::move(text), attributes);
}

}  // namespace

std::shared_ptr<EditInfoContentView> EditInfoContentView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<EditInfoContentView>(frame);
  // The cover is attached before commonInit, so coverView() already finds it when the shade is
  // added. It starts with no image and then loads the account's background, with the default cover
  // picture as a fallback.
  auto cover = addStretchCoverWithImage(*view, nullptr);
  const auto& me = AccountManager::sharedManager()->userModel();
  svc::setImageWithURL(cover, imageURLWithAddress(me ? me->background : Text()),
                       gfx::Image::named("profile_default_cover"));
  view->commonInit();
  view->setupNameControl();
  view->setupIntroControl();
  view->setupTagControl();
  return view;
}

EditInfoContentView::~EditInfoContentView() = default;

std::shared_ptr<StretchCoverView> EditInfoContentView::coverView() const { return stretchCoverView(*this); }

// With no action set, the tap is dropped.
void EditInfoContentView::report(long item) {
  if (itemAction_) itemAction_(item);
}

void EditInfoContentView::commonInit() {
  const double W = bounds().width();
  setAlwaysBounceVertical(true);

  // The shade grows with the cover as it is pulled.
  auto shade = std::make_shared<ui::ImageView>(gfx::Image::named("profile_header_shade_overlay"));
  // A missing shade image gives the shade zero height. The flexible width and height let it follow
  // the cover as the cover stretches.
  shade->setFrame({0, 0, W, shade->image() ? shade->image()->size().height : 0});
  shade->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  if (auto cover = coverView()) cover->addSubview(shade);

  auto white = gfx::Image::named("profile_header_white_overlay");
  whiteOverlayView_ = std::make_shared<ui::ImageView>(white);
  whiteOverlayView_->setFrame({0, kWhiteOverlayTop, W, white ? white->size().height : 0});
  addSubview(whiteOverlayView_);

  // The panel starts just under the white overlay with no height. layoutContentView later extends
  // it down to the tag row's bottom.
  whiteBackgroundView_ = std::make_shared<ui::View>(gfx::Rect{0, whiteOverlayView_->frame().maxY(), W, 0});
  whiteBackgroundView_->setBackgroundColor(gfx::Color::whiteColor());
  addSubview(whiteBackgroundView_);

  // This button has no picture of its own. It covers the top 120 points over the cover and reports
  // the cover item.
  coverButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, W, kCoverButtonHeight});
  coverButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                          fnd::weakBind(anchor_, this, &EditInfoContentView::editCoverButtonPressed));
  addSubview(coverButton_);

  avatarButton_ = std::make_shared<ui::Button>(kAvatarFrame);
  // Half of the avatar's 61-point side makes it a circle, with a 3-point white border.
  addRoundedCorners(*avatarButton_, kAvatarFrame.width() / 2, kAvatarBorder, gfx::Color::whiteColor());
  const auto& me = AccountManager::sharedManager()->userModel();
  svc::setBackgroundImageWithURL(avatarButton_, imageURLWithAddress(me ? me->icon : Text()), ui::ControlStates::Normal);
  avatarButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                           fnd::weakBind(anchor_, this, &EditInfoContentView::editAvatarPressed));
  addSubview(avatarButton_);
}

std::shared_ptr<ui::Control> EditInfoContentView::makeRow(const gfx::Rect& frame, const char* title, long item,
                                                          std::shared_ptr<ui::ImageView>& arrow) {
  auto row = std::make_shared<ui::Control>(frame);
  row->addAction(this, ui::ControlEvent::TouchUpInside,
                 fnd::weakBind(anchor_, this, [item](EditInfoContentView& self, ui::Control&) { self.report(item); }));
  auto titleLabel = makeLabel(style::kSecondaryText);
  titleLabel->setText(title);
  titleLabel->sizeToFit();
  titleLabel->setFrame({kTitleX, kTextTop, titleLabel->frame().width(), titleLabel->frame().height()});
  titleLabel->setAccessibilityIdentifier("title");
  row->addSubview(titleLabel);
  arrow = std::make_shared<ui::ImageView>(gfx::Image::named("cell_accessory_indicator"));
  arrow->sizeToFit();
  // The flexible top and bottom margins keep the arrow vertically centred when layoutContentView
  // changes the row's height, as it does for the introduction row.
  arrow->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
  arrow->setFrame({frame.width() - kArrowRight - arrow->frame().width(), (frame.height() - arrow->frame().height()) / 2,
                   arrow->frame().width(), arrow->frame().height()});
  row->addSubview(arrow);
  addSubview(row);
  return row;
}

void EditInfoContentView::setupNameControl() {
  const double W = bounds().width();
  nameControl_ = makeRow({0, kAvatarFrame.maxY(), W, kNameRowHeight}, kNameTitle, kItemName, nameArrowView_);
  // The title sits in the middle of this row.
  auto title = nameControl_->subviews().front();
  title->setCenter({title->center().x, kNameRowHeight / 2});
  nameLabel_ = makeLabel(style::kText);
  nameLabel_->setNumberOfLines(1);
  nameControl_->addSubview(nameLabel_);
  // The divider runs along the row's bottom edge, from x 20 to the right edge.
  nameLine_ = makeLine({kLineStart, kNameRowHeight - kLineWidth, W - kLineStart, kLineWidth});
  nameControl_->addSubview(nameLine_);
}

void EditInfoContentView::setupIntroControl() {
  const double W = bounds().width();
  // The row starts 30 high, which is just the text's top and bottom room. layoutContentView adds
  // the label's height to it.
  introControl_ = makeRow({0, nameControl_->frame().maxY(), W, 2 * kTextTop}, kIntroTitle, kItemIntro, introArrowView_);
  introLabel_ = makeLabel(style::kText);
  introLabel_->setNumberOfLines(0);
  // Zero lines lets the introduction wrap onto as many lines as it needs within the value width.
  introLabel_->setFrame({kValueX, kTextTop, W - kValueRightRoom, 0});
  introControl_->addSubview(introLabel_);
}

void EditInfoContentView::setupTagControl() {
  const double W = bounds().width();
  // The row starts 52 high: the chips start at y 37 with no height, plus 15 below them.
  tagControl_ = makeRow({0, introControl_->frame().maxY(), W, kChipTop + kRowBottomRoom}, kTagsTitle, kItemTags,
                        tagArrowView_);
  // This line lies along the top edge and divides the tag row from the introduction row.
  tagLine_ = makeLine({kLineStart, 0, W - kLineStart, kLineWidth});
  tagControl_->addSubview(tagLine_);
  tagDisplayView_ = std::make_shared<TagItemsDisplayView>(gfx::Rect{kTitleX, kChipTop, W - kChipRightRoom, 0},
                                                          style::kBorder, gfx::Color::whiteColor(), kChipHeight,
                                                          gfx::Font::systemFont(style::kSmallTextSize));
  // A tap on a chip is a tap on the row.
  tagDisplayView_->setUserInteractionEnabled(false);
  tagControl_->addSubview(tagDisplayView_);
  // Lays the form out once with empty labels, so it has sizes before any user is set.
  layoutContentView();
}

void EditInfoContentView::setUserModel(std::shared_ptr<UserModel> user) {
  userModel_ = std::move(user);
  // A null user or a missing name shows an empty name. A missing or empty introduction shows the
  // "暂无简介" placeholder.
  nameLabel_->setText(userModel_ && userModel_->username ? trimming(*userModel_->username) : "");
  const Text& desc = userModel_ ? userModel_->desc : Text();
  introLabel_->setAttributedText(introText(desc && !desc->empty() ? trimming(*desc) : kNoIntroText));
  // After setTagsData, the chip view has whatever height its tags need, and layoutContentView
  // reads that height back.
  tagDisplayView_->setTagsData(userModel_ ? userModel_->tags : ModelList<TagModel>());
  layoutContentView();
}

void EditInfoContentView::layoutContentView() {
  const double W = bounds().width();
  const double valueWidth = W - kValueRightRoom;
  // The name is measured with unlimited width so it stays on one line. It is then cut to the value
  // width and centred in the 43-point row.
  const gfx::Size name = nameLabel_->sizeThatFits({std::numeric_limits<double>::max(), kNameRowHeight});
  const double nameWidth = std::min(name.width, valueWidth);
  nameLabel_->setFrame({kValueX, (kNameRowHeight - name.height) / 2, nameWidth, name.height});

  // This is the wrapped text's height at the value width. For example, a label 60 high makes the
  // row 90 high.
  const double introHeight = introLabel_->sizeThatFits({valueWidth, std::numeric_limits<double>::max()}).height;
  introLabel_->setFrame({kValueX, kTextTop, valueWidth, introHeight});
  introControl_->setFrame({0, nameControl_->frame().maxY(), W, introHeight + 2 * kTextTop});

  // The rows are re-stacked in order, so a taller introduction pushes the tag row down.
  tagControl_->setFrame({0, introControl_->frame().maxY(), W, tagDisplayView_->frame().maxY() + kRowBottomRoom});

  gfx::Rect white = whiteBackgroundView_->frame();
  // The height is kept at zero or more, even if the tag row ended above the panel's top.
  white.size.height = std::max(0.0, tagControl_->frame().maxY() - white.minY());
  whiteBackgroundView_->setFrame(white);

  // Because of the max, the content height only grows here; a shorter form keeps the earlier
  // height.
  const double height = std::max(contentSize().height, white.maxY() + kPageBottomRoom);
  setContentSize({W, height});
}

}  // namespace kv
