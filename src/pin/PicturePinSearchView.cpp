/*
 * Builds the full-screen search list over a blurred copy of the photo, with an intro of labels
 * above a keyword field, and switches between two layouts on keyboard notifications. When the
 * keyboard shows, the field moves into the top bar beside a slid-in cancel button, the intro fades
 * away and the list appears. When the keyboard hides after a cancel, the field returns under the
 * intro and the intro fades back. cancelButtnClicked_ decides this: cancel sets it, while a search
 * from Return or a drag on the list clears it, so the results stay.
 */
#include "pin/PicturePinSearchView.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "base/EmptyState.h"
#include "pin/GoodsSearchView.h"
#include "pin/GoodsSearchViewCell.h"
#include "platform/graphics/font.h"
#include "platform/graphics/text_layout.h"
#include "platform/ui/core/keyboard.h"
#include "platform/ui/core/screen.h"

namespace kv {

namespace {

constexpr double kStatusBarHeight = 20;
constexpr double kBarHeight = 44;
constexpr double kSearchBackX = 16;
constexpr double kTouchGrowth = 20;
constexpr double kIntroTextTop = 152;
constexpr double kDetailUnderText = 60;
constexpr double kFieldUnderDetail = 15;
constexpr double kTextMargin = 20;  // at each side of the owner's lines
constexpr double kSearchFieldX = 10;
constexpr double kSearchIconWidth = 38;

// Used both when the placeholder is set in build and when it is measured and drawn, so the drawn
// text matches the measured text.
gfx::TextAttributes placeholderAttributes() {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kBodyTextSize);
  attributes.foregroundColor = PinSearchTextField::kTextColor;
  return attributes;
}

std::shared_ptr<ui::Label> whiteLabel(const std::string& text, const gfx::Font& font) {
  auto label = std::make_shared<ui::Label>();
  label->setText(text);
  label->setFont(font);
  label->setTextColor(gfx::Color::whiteColor());
  label->sizeToFit();
  return label;
}

}  // namespace

// For example, a 34-point rect and 17-point text give ceil(17 / 2) = 9. Text taller than the rect
// gives 0, so the placeholder is drawn from the top.
double PinSearchTextField::placeholderOffset(const gfx::Rect& rect) const {
  const gfx::AttributedString shown(placeholder(), placeholderAttributes());
  const double height = gfx::measureText(shown, {rect.width(), 0}, 1).size.height;
  const double room = rect.height() - height;
  return std::ceil(room > 0 ? room / 2 : 0);
}

void PinSearchTextField::drawPlaceholderInRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
  const gfx::AttributedString shown(placeholder(), placeholderAttributes());
  context.drawText(shown, rect.offsetBy(0, placeholderOffset(rect)), 1);
}

std::vector<ListCellClass> PicturePinSearchView::registerClasses() {
  return {ListCellClass::of<GoodsSearchViewCell>(GoodsSearchViewModel::kCellIdentifier)};
}

std::shared_ptr<PicturePinSearchView> PicturePinSearchView::create(gfx::ImagePtr backgroundImage, Text ownerName) {
  // The constructor is private and building is a separate step, because build calls
  // shared_from_this, which needs a shared_ptr that already owns the view.
  std::shared_ptr<PicturePinSearchView> view(new PicturePinSearchView());
  view->build(std::move(backgroundImage), std::move(ownerName));
  return view;
}

PicturePinSearchView::~PicturePinSearchView() = default;

std::shared_ptr<GoodsSearchViewModel> PicturePinSearchView::goodsViewModel() const {
  // The cast holds because build installs a GoodsSearchViewModel as the view model.
  return std::static_pointer_cast<GoodsSearchViewModel>(viewModel());
}

void PicturePinSearchView::build(gfx::ImagePtr backgroundImage, Text ownerName) {
  ownerName_ = std::move(ownerName);
  auto model = std::make_shared<GoodsSearchViewModel>();
  const gfx::Rect screen = ui::Screen::main().bounds();
  const double width = screen.width();
  initTableViewWithFrame<PicturePinSearchView>(screen, model);
  auto self = std::static_pointer_cast<PicturePinSearchView>(shared_from_this());
  // The button actions and the drag observer capture this weak pointer rather than the view
  // itself.
  std::weak_ptr<PicturePinSearchView> weak = self;

  // The list under the bar, the photo behind it all.
  std::tie(backgroundView_, blurView_) = installGoodsResultList(*this, model, backgroundImage, false);
  auto line = std::make_shared<ui::View>(gfx::Rect{0, kTopBarBottom, width, 0.5});
  line->setBackgroundColor(gfx::Color::white(1, 0.3));
  addSubview(line);

  // The intro.
  titleLabel_ = whiteLabel("猜物", gfx::Font::systemFont(style::kTitleTextSize));
  const gfx::Size title = titleLabel_->frame().size;
  titleLabel_->setFrame(
      {(width - title.width) / 2, (kBarHeight - title.height) / 2 + kStatusBarHeight, title.width, title.height});
  addSubview(titleLabel_);

  backButton_ = std::make_shared<ui::Button>();
  backButton_->setImage(gfx::Image::named("nav_left_back"), ui::ControlStates::Normal);
  backButton_->sizeToFit();
  const gfx::Size back = backButton_->frame().size;
  backButton_->setFrame({kSearchBackX, (kBarHeight - back.height) / 2 + kStatusBarHeight, back.width, back.height});
  backButton_->setHitTestEdgeInsets({-kTouchGrowth, -kTouchGrowth, -kTouchGrowth, -kTouchGrowth});
  backButton_->addAction(this, ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
    if (auto view = weak.lock()) view->pinSearchBackButtonPressed(sender);
  });
  addSubview(backButton_);

  textLabel_ = whiteLabel("我想了想", gfx::Font::boldSystemFont(30));
  const gfx::Size text = textLabel_->frame().size;
  textLabel_->setFrame({(width - text.width) / 2, kIntroTextTop, text.width, text.height});
  addSubview(textLabel_);

  detailTextLabel_ = std::make_shared<ui::Label>();
  detailTextLabel_->setNumberOfLines(0);
  gfx::ParagraphStyle paragraph;
  paragraph.lineSpacing = 6;
  paragraph.alignment = gfx::TextAlignment::Center;
  gfx::TextAttributes detail;
  detail.font = gfx::Font::systemFont(style::kPromptTextSize);
  detail.foregroundColor = gfx::Color::whiteColor();
  detail.paragraphStyle = paragraph;
  // A missing owner name leaves the first line empty.
  detailTextLabel_->setAttributedText(gfx::AttributedString(ownerName_.value_or("") + "\n照片中分享的好物是", detail));
  const gfx::Size fit = detailTextLabel_->sizeThatFits({0, 0});
  // The label takes its natural width, capped so it keeps 20 points clear of each screen edge, and
  // is then centred.
  const double detailWidth = std::min(fit.width, width - 2 * kTextMargin);
  detailTextLabel_->setFrame(
      {(width - detailWidth) / 2, textLabel_->frame().maxY() + kDetailUnderText, detailWidth, fit.height});
  addSubview(detailTextLabel_);

  textField_ = std::make_shared<PinSearchTextField>(introFieldFrame());
  textField_->setBackgroundColor(gfx::Color::black().withAlpha(0.2));
  textField_->setBorderStyle(ui::TextBorderStyle::None);
  // The layer's own corners and border follow the field as it widens and narrows.
  textField_->layer().setCornerRadius(4);
  textField_->layer().setBorderWidth(0.5);
  textField_->layer().setBorderColor(kFieldBorderColor);
  textField_->setClipsToBounds(true);
  textField_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
  textField_->setReturnKeyType(ui::ReturnKeyType::Search);
  textField_->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  textField_->setTextColor(PinSearchTextField::kTextColor);
  auto icon = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, kSearchIconWidth, kFieldHeight});
  icon->setContentMode(gfx::ContentMode::Center);
  icon->setImage(gfx::Image::named("search_icon"));
  textField_->setLeftView(icon);
  textField_->setLeftViewMode(ui::TextFieldViewMode::Always);
  textField_->setAttributedPlaceholder(gfx::AttributedString("输入关键字", placeholderAttributes()));
  // Makes this view the field's delegate, so it receives textFieldShouldReturn.
  textField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
  addSubview(textField_);

  // Starts just past the right edge, at x equal to the width. keyboardWillShow slides it in and
  // hideKeyboardWithDuration slides it back out.
  cancelButton_ = std::make_shared<ui::Button>(gfx::Rect{width, kStatusBarHeight, kCancelWidth, kBarHeight});
  cancelButton_->setTitle("取消", ui::ControlStates::Normal);
  cancelButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kFieldTextSize));
  cancelButton_->setTitleColor(PinSearchTextField::kTextColor, ui::ControlStates::Normal);
  cancelButton_->addAction(this, ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
    if (auto view = weak.lock()) view->pinSearchCancelButtonPressed(sender);
  });
  addSubview(cancelButton_);

  auto center = fnd::NotificationCenter::defaultCenter();
  center->addObserver<PicturePinSearchView>(
      self, ui::kKeyboardWillShowNotification,
      [](PicturePinSearchView& v, const fnd::Notification& n) { v.keyboardWillShow(n); });
  center->addObserver<PicturePinSearchView>(
      self, ui::kKeyboardWillHideNotification,
      [](PicturePinSearchView& v, const fnd::Notification& n) { v.keyboardWillHide(n); });
  draggingObservation_ = model->observeIsWillBeginDragging([weak](bool dragging, bool) {
    auto view = weak.lock();
    // Only a drag that begins while the field has focus has any effect.
    if (!view || !dragging || !view->textField_->isFirstResponder()) return;
    // The keyboard goes; the results stay.
    view->cancelButtnClicked_ = false;
    view->textField_->resignFirstResponder();
  });
}

gfx::Rect PicturePinSearchView::introFieldFrame() const {
  // Reads the detail label's frame, so it is only meaningful once that label is placed. The field
  // is inset 32.5 points on each side.
  return {kFieldX, detailTextLabel_->frame().maxY() + kFieldUnderDetail, bounds().width() - 2 * kFieldX, kFieldHeight};
}

std::vector<ui::ViewPtr> PicturePinSearchView::introViews() const {
  // The field and the cancel button are left out, so they stay visible while the intro fades.
  return {backButton_, titleLabel_, textLabel_, detailTextLabel_};
}

void PicturePinSearchView::showSearchTableView() {
  setHidden(false);
  // Focusing the field raises the keyboard, and its will-show notification switches to the search
  // layout.
  textField_->becomeFirstResponder();
}

void PicturePinSearchView::cancelSearchWithCancelButton() {
  // The flag is set before resigning so keyboardWillHide restores the intro. If the field has no
  // focus, the intro is restored directly over 0.3 s.
  cancelButtnClicked_ = true;
  tableView()->setHidden(true);
  if (textField_->isFirstResponder()) textField_->resignFirstResponder();
  else hideKeyboardWithDuration(kIntroDuration);
}

void PicturePinSearchView::requestWithKeywords(const std::string& keywords) {
  requestWithKeywords(keywords, goodsType_);
}

void PicturePinSearchView::requestWithKeywords(const std::string& keywords, long goodsType) {
  auto model = goodsViewModel();
  // A repeat of the same search that already has rows returns at once. A new search over an empty
  // list shows the spinner first. A new search over existing rows, or a repeat over an empty list,
  // is sent without the spinner.
  const bool same = keywords_ == keywords && goodsType_ == goodsType;
  const bool empty = model->dataSource().empty();
  if (same && !empty) return;
  if (!same && empty) startLoadingAnimating(*tableView());
  keywords_ = keywords;
  goodsType_ = goodsType;
  // Writes the keywords into the field, so a request made from code shows what was searched.
  textField_->setText(keywords);
  model->requestWithKeywords(keywords, goodsType);
}

void PicturePinSearchView::pinSearchBackButtonPressed(ui::Control&) {
  // The action is copied before it runs; if none is set, the tap does nothing.
  if (auto action = backAction_) action();
}

void PicturePinSearchView::pinSearchCancelButtonPressed(ui::Control&) {
  if (auto action = cancelAction_) action();
}

bool PicturePinSearchView::textFieldShouldReturn(ui::TextField& field) {
  const std::string text = field.text();
  // Empty text returns without resigning, so the keyboard stays up and nothing is searched.
  if (text.empty()) return true;
  cancelButtnClicked_ = false;
  field.resignFirstResponder();
  requestWithKeywords(text);
  return true;
}

void PicturePinSearchView::keyboardWillShow(const fnd::Notification& notification) {
  const double duration = ui::keyboardAnimationDuration(notification.userInfo);
  const double width = bounds().width();
  std::weak_ptr<PicturePinSearchView> weak = std::static_pointer_cast<PicturePinSearchView>(shared_from_this());
  // Runs over the keyboard's own duration. With a 375-point width, a 34-point field and a 60-point
  // cancel button, the field lands at x 10, y (44 − 34) / 2 + 20 = 25, 305 points wide, and the
  // cancel button at x 315.
  ui::View::animate(
      duration,
      [weak, width] {
        auto view = weak.lock();
        if (!view) return;
        const auto& field = view->textField_;
        const double cancelWidth = view->cancelButton_->frame().width();
        field->setFrame({kSearchFieldX, (kBarHeight - field->frame().height()) / 2 + kStatusBarHeight,
                         width - kSearchFieldX - cancelWidth, field->frame().height()});
        gfx::Rect cancel = view->cancelButton_->frame();
        cancel.origin.x = width - cancel.width();
        view->cancelButton_->setFrame(cancel);
        for (const auto& intro : view->introViews()) intro->setAlpha(0);
      },
      [weak](bool) {
        auto view = weak.lock();
        if (!view) return;
        for (const auto& intro : view->introViews()) intro->setHidden(true);
        view->tableView()->setHidden(false);
      });
}

void PicturePinSearchView::keyboardWillHide(const fnd::Notification& notification) {
  // With the flag clear (after Return or a drag), the field stays in the bar and the list stays
  // shown.
  if (cancelButtnClicked_) hideKeyboardWithDuration(ui::keyboardAnimationDuration(notification.userInfo));
}

void PicturePinSearchView::hideKeyboardWithDuration(double duration) {
  std::weak_ptr<PicturePinSearchView> weak = std::static_pointer_cast<PicturePinSearchView>(shared_from_this());
  // Origin and width come from the intro layout, but the field keeps its current height.
  const gfx::Rect field = {introFieldFrame().origin, {introFieldFrame().width(), textField_->frame().height()}};
  const double width = bounds().width();
  ui::View::animate(duration, [weak, field, width] {
    auto view = weak.lock();
    if (!view) return;
    view->textField_->setFrame(field);
    gfx::Rect cancel = view->cancelButton_->frame();
    cancel.origin.x = width;
    view->cancelButton_->setFrame(cancel);
  });
  const auto intro = introViews();
  // The intro views are unhidden while still at the zero alpha keyboardWillShow gave them, so they
  // appear only as the fade runs.
  for (const auto& v : intro) v->setHidden(false);
  ui::View::animate(kIntroDuration, kIntroFadeDelay, ui::AnimationOption::None, [intro] {
    for (const auto& v : intro) v->setAlpha(1);
  });
}

}  // namespace kv
