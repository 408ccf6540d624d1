/*
 * Builds one editor by index and answers "完成" through the delegate. The tags editor works on
 * tagsArray_, a copy of the original tags: board taps append, chip taps delete, and after each
 * change every chip is removed and built again from WriteInfoChipLayout, which also decides the
 * container's height and so the hint's place under it. sendUpdateRequsetWith instead posts the
 * parameters itself and then closes the navigation stack, whatever the answer.
 */
#include "profile/WriteInfoViewController.h"

#include <algorithm>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "Managers/ServerReadBack.h"
#include "network/KVResponse.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/font.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/alert_view.h"
#include "profile/WriteInfoChipLayout.h"
#include "services/hud/progress_hud.h"
#include "tags/TagDataManager.h"
#include "tags/TagWidgets.h"

namespace kv {

namespace {

constexpr double kChipPadding = 36;  // the chip's room besides its title: insets and the delete icon

std::shared_ptr<ui::View> whitePanel(const gfx::Rect& frame) {
  auto panel = std::make_shared<ui::View>(frame);
  panel->setBackgroundColor(gfx::Color::whiteColor());
  return panel;
}

}  // namespace

WriteInfoViewController::WriteInfoViewController(int index, const std::shared_ptr<UserModel>& userModel)
    : index_(index) {
  // Without a model the originals stay empty, so each editor starts blank.
  if (!userModel) return;
  originalName_ = userModel->username;
  originalDesc_ = userModel->desc;
  originalTags_ = userModel->tags;
}

std::shared_ptr<WriteInfoViewController> WriteInfoViewController::self() {
  // Needs the controller to be held by a shared_ptr already; every weak capture below comes from
  // here.
  return std::static_pointer_cast<WriteInfoViewController>(shared_from_this());
}

void WriteInfoViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setEdgesForExtendedLayout(ui::RectEdge::None);
  // A back item only when pushed above another controller; as the root of its stack it gets none.
  if (auto navigation = navigationController(); navigation && navigation->viewControllers().size() > 1)
    setLeftBackItem();

  // Actions hold the editor weakly, so the button does not keep it alive.
  std::weak_ptr<WriteInfoViewController> weak = self();
  doneButton_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, 60, 40});
  doneButton_->setTitle(std::string(kDoneTitle), ui::ControlStates::Normal);
  doneButton_->titleLabel()->setFont(gfx::Font::systemFont(kDoneFontSize));
  doneButton_->setTitleColor(kDoneColor, ui::ControlStates::Normal);
  // After title and font, so the button takes the title's size rather than 60 × 40.
  doneButton_->sizeToFit();
  doneButton_->addAction(this, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto editor = weak.lock()) editor->doneBarButtonItemPressed();
  });
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(doneButton_));

  switch (index_) {
    case Name:
      setTitle("修改名字");
      setupEditNameView();
      break;
    case Intro:
      setTitle("简介");
      setupEditIntroView();
      break;
    case Tags:
      setTitle("个性标签");
      setupEditTagsView();
      break;
    // Any other index gets no title and no editor, but "完成" still pops it.
    default: break;
  }
}

void WriteInfoViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  view()->endEditing(true);
}

// --- Editors -----------------------------------------------------------------------------------

void WriteInfoViewController::setupEditNameView() {
  const double width = view()->bounds().width();
  // A 40-point white strip 15 below the top, the field inset 15 on each side.
  auto panel = whitePanel({0, 15, width, 40});
  view()->addSubview(panel);
  textfield_ = std::make_shared<ui::TextField>(gfx::Rect{15, 0, width - 30, 40});
  textfield_->setFont(gfx::Font::systemFont(kInputFontSize));
  textfield_->setTextColor(kInputColor);
  textfield_->setPlaceholder("编辑名字");
  textfield_->setText(originalName_.value_or(""));
  panel->addSubview(textfield_);
  textfield_->becomeFirstResponder();
}

void WriteInfoViewController::setupEditIntroView() {
  const double width = view()->bounds().width();
  auto panel = whitePanel({0, 0, width, 150});
  view()->addSubview(panel);
  textView_ = std::make_shared<ui::PlaceholderTextView>(gfx::Rect{10, 5, width - 20, 140});
  textView_->setFont(gfx::Font::systemFont(kInputFontSize));
  textView_->setTextColor(kInputColor);
  textView_->setPlaceholder("编辑简介");
  textView_->setText(originalDesc_.value_or(""));
  panel->addSubview(textView_);
  textView_->becomeFirstResponder();
}

void WriteInfoViewController::setupEditTagsView() {
  const gfx::Rect bounds = view()->bounds();
  // The editing copy; originalTags_ is left as it was.
  tagsArray_ = originalTags_;
  tagContainer_ = whitePanel({0, 0, bounds.width(), WriteInfoChipLayout::kMinContainerHeight});
  view()->addSubview(tagContainer_);

  tipLabel_ = std::make_shared<ui::Label>();
  tipLabel_->setFont(gfx::Font::systemFont(kInputFontSize));
  tipLabel_->setTextColor(kHintColor);
  tipLabel_->setText(kHintText);
  tipLabel_->sizeToFit();
  view()->addSubview(tipLabel_);
  // Only after tipLabel_ exists, since laying out the chips also places the hint under the
  // container.
  createMyTagItemWithView(*tagContainer_);

  // Placed while the view is still screen-sized; it shrinks by the bars' height afterwards,
  // which brings the board down onto the view's bottom.
  tagBoardView_ = KVTagBoardView::create();
  gfx::Rect board = tagBoardView_->frame();
  // Example with a 64-point gap: a view 667 tall and a board 200 tall give y 403, so the board
  // ends 64 above the view's bottom at first.
  board.origin.y = bounds.maxY() - kBoardBottomGap - board.height();
  tagBoardView_->setFrame(board);
  view()->addSubview(tagBoardView_);
  // Without a catalogue the board stays empty.
  if (const auto& catalogue = TagDataManager::sharedManager()->tagDataModel();
      catalogue && !catalogue->userTagsGroup.empty() && catalogue->userTagsGroup.front())
    tagBoardView_->setTagsData(catalogue->userTagsGroup.front()->tags);
  std::weak_ptr<WriteInfoViewController> weak = self();
  tagBoardView_->setTagItemSelectedBlock([weak](const std::shared_ptr<TagModel>& tag) {
    if (auto editor = weak.lock()) editor->tagItemSelected(tag);
  });
}

// --- Tags --------------------------------------------------------------------------------------

void WriteInfoViewController::tagItemSelected(const std::shared_ptr<TagModel>& tag) {
  // Ignored until the tags editor has been built.
  if (!tag || !tagContainer_) return;
  // The limit comes first: at five tags even an already chosen tag brings the alert.
  if (tagsArray_.size() >= kMaxTags) {
    std::make_shared<ui::AlertView>(kLimitTitle, kHintText, std::string(kLimitButton))->show();
    return;
  }
  // The user's own tags come with the counts of an earlier load than the catalogue's, so the
  // same tag is known by its id as well as by an equal record.
  const bool chosen = std::any_of(tagsArray_.begin(), tagsArray_.end(), [&](const auto& entry) {
    // A tag whose tid tests false matches only an equal record.
    return entry && (*entry == *tag || (tag->tid && entry->tid == tag->tid));
  });
  if (chosen) {
    auto hud = svc::ProgressHUD::showHUDAddedTo(*view(), true);
    hud->setMode(svc::ProgressHUDMode::Text);
    hud->setLabelText(kDuplicateText);
    hud->setRemoveFromSuperViewOnHide(true);
    // Hides itself after kOverlayDuration and then leaves the view.
    hud->hide(true, kOverlayDuration);
    return;
  }
  tagsArray_.push_back(tag);
  // Every chip is rebuilt rather than one added, so chips_ and tagsArray_ stay in the same order.
  removeChips();
  createMyTagItemWithView(*tagContainer_);
}

void WriteInfoViewController::clickTagItemDelete(size_t position) {
  // A position past the end, from a chip built before the list changed, is ignored.
  if (!tagContainer_ || position >= tagsArray_.size()) return;
  removeChips();
  // Each chip holds the position it was built with, so after the erase all of them are rebuilt to
  // match the shifted list: deleting position 1 of four tags makes the old third chip the new
  // position 1.
  tagsArray_.erase(tagsArray_.begin() + static_cast<std::ptrdiff_t>(position));
  createMyTagItemWithView(*tagContainer_);
}

void WriteInfoViewController::removeChips() {
  for (const auto& chip : chips_) chip->removeFromSuperview();
  chips_.clear();
}

void WriteInfoViewController::createMyTagItemWithView(ui::View& container) {
  const gfx::Font font = gfx::Font::systemFont(kInputFontSize);
  std::vector<double> widths;
  // Each width is the title's width plus 36. Tags past the fifth, which only the original tags can
  // bring, get no chip but stay in tagsArray_.
  for (size_t i = 0; i < tagsArray_.size() && i < WriteInfoChipLayout::kMaxChips; ++i)
    widths.push_back(tagTitleWidth(tagsArray_[i] ? tagsArray_[i]->name.value_or("") : "", kInputFontSize) +
                     kChipPadding);
  const auto layout = WriteInfoChipLayout::make(widths, container.bounds().width());

  std::weak_ptr<WriteInfoViewController> weak = self();
  for (size_t i = 0; i < layout.frames.size(); ++i) {
    const auto& tag = tagsArray_[i];
    // The chip deletes by its position: ids that are not numbers all carry the same view tag.
    auto chip = std::make_shared<TagItemButton>(layout.frames[i], font, tag ? tag->name.value_or("") : "",
                                                tag ? viewTagForTagId(tag->tid) : 0, this, [weak, i](ui::Control&) {
                                                  if (auto editor = weak.lock()) editor->clickTagItemDelete(i);
                                                });
    container.addSubview(chip);
    chips_.push_back(chip);
  }
  // Only a fifth chip sets a height: a fifth chip on row 4 (y 135) gives 135 + 20 + 15 = 170, one
  // on row 1 keeps 150. After a delete brings the count under five, the container keeps whatever
  // height it had.
  if (layout.containerHeight) {
    gfx::Rect frame = container.frame();
    frame.size.height = *layout.containerHeight;
    container.setFrame(frame);
  }
  // The hint sits centred 10 below the container: a 375-wide, 150-tall container and a 200-wide
  // hint give x 87.5, y 160.
  if (tipLabel_) {
    const gfx::Rect frame = container.frame();
    const gfx::Size size = tipLabel_->bounds().size;
    tipLabel_->setFrame(
        {frame.x() + (frame.width() - size.width) / 2, frame.maxY() + kHintGap, size.width, size.height});
  }
}

// --- Done --------------------------------------------------------------------------------------

bool WriteInfoViewController::isNotSave() const {
  // With no account signed in, any entered value counts as changed.
  const auto& account = AccountManager::sharedManager()->userModel();
  if (index_ == Name) {
    // An empty name is never handed back, so "完成" with the field cleared gives status false.
    if (!textfield_ || textfield_->text().empty()) return false;
    return !account || account->username != textfield_->text();
  }
  if (index_ == Intro) {
    if (!textView_) return false;
    return !account || account->desc != textView_->text();
  }
  return false;
}

void WriteInfoViewController::doneBarButtonItemPressed() {
  auto delegate = delegate_.lock();
  if (index_ == Tags) {
    // Refused with an overlay; the editor stays open.
    if (tagsArray_.empty()) {
      GlobalManager::sharedManager()->showHUDWithText(kEmptyTagsText, kOverlayDuration);
      return;
    }
    // The tags go back with status true even when they equal the originals.
    if (delegate) {
      WriteInfoResult result;
      result.status = true;
      result.tags = tagsArray_;
      delegate->writeInfoViewController(*this, result);
    }
  } else if (index_ == Name || index_ == Intro) {
    view()->endEditing(true);
    WriteInfoResult result;
    // Status stays false when nothing changed, so the delegate gets an empty result.
    if (isNotSave()) {
      result.status = true;
      if (index_ == Name) result.username = textfield_->text();
      else result.desc = textView_->text();
    }
    if (delegate) delegate->writeInfoViewController(*this, result);
  }
  // Reached for every index except the refused empty tags, with or without a delegate.
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// --- Saving on its own -------------------------------------------------------------------------

void WriteInfoViewController::sendUpdateRequsetWith(const fnd::Value& parameters) {
  // On the app window rather than the editor's view, which the close below takes off screen; held
  // weakly so a HUD already gone is left alone.
  std::weak_ptr<svc::ProgressHUD> weakHud;
  if (auto window = GlobalManager::appWindow()) {
    auto hud = svc::ProgressHUD::showHUDAddedTo(*window, true);
    hud->setRemoveFromSuperViewOnHide(true);
    weakHud = hud;
  }
  // Built once and kept, mapping the endpoint's answer to UserModel.
  if (!request_)
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kUpdateEndpoint, &UserModel::classInfo()}});
  std::weak_ptr<WriteInfoViewController> weak = self();
  // For the tags editor the notice carries tagsArray_ as JSON under "tags" in place of the
  // parameters; null tags are left out.
  const fnd::Value notice = [&] {
    if (index_ != Tags) return parameters;
    fnd::Value tags = fnd::Value::array();
    for (const auto& tag : tagsArray_)
      if (tag) tags.push_back(tag->toJSON());
    return fnd::Value{{"tags", std::move(tags)}};
  }();
  auto saved = [weak, weakHud, notice] {
    if (auto hud = weakHud.lock()) {
      hud->setMode(svc::ProgressHUDMode::Text);
      hud->setLabelText(kSavedText);
      hud->hide(true, kSaveOverlayDuration);
    }
    fnd::NotificationCenter::defaultCenter()->post(NotificationUpdateUserModel, notice);
    if (auto editor = weak.lock()) editor->closeNavigationStack();
  };
  auto notSaved = [weak, weakHud] {
    if (auto hud = weakHud.lock()) hud->hide(true);
    if (auto editor = weak.lock()) editor->closeNavigationStack();
  };
  const auto& account = AccountManager::sharedManager()->userModel();
  request_->postRequest(
      kUpdateEndpoint, parameters,
      [saved, notSaved](const AnswerObject& object) {
        auto response = object.as<KVResponse>();
        // Only code 3 counts as saved; any other code, or an answer that is not a KVResponse, goes
        // as not saved.
        if (response && response->code == 3) saved();
        else notSaved();
      },
      [notSaved](const fnd::Error&) { notSaved(); },
      // A lost answer: the profile the server holds says whether it was saved.
      {.readBack = readBackProfileUpdate(parameters, account ? account->copy() : nullptr),
       .carriedOut = [saved](const fnd::Value&) { saved(); }});
}

// A stack the editor roots is dismissed whole; otherwise everything above its root is popped.
void WriteInfoViewController::closeNavigationStack() {
  auto navigation = navigationController();
  if (!navigation) return;
  if (navigation->viewControllers().size() == 1) navigation->dismissViewController(true);
  else navigation->popToRootViewController(true);
}

}  // namespace kv
