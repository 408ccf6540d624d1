#include "base/EmptyState.h"

#include <algorithm>
#include <limits>

#include "base/LoadFailure.h"
#include "platform/ui/lists/collection_view.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

namespace {

// The room a placeholder text leaves at each side of the list.
constexpr double kPlaceholderMargin = 20;

// The middle of the scroll view's frame, in its own width and height.
gfx::Point middleOf(const ui::ScrollView& scrollView) {
  const gfx::Rect frame = scrollView.frame();
  return {frame.size.width / 2, frame.size.height / 2};
}

// Gives the placeholder label `text`, centred in lines no wider than `width` less a margin at
// each side, and returns the size it needs.
gfx::Size wrapPlaceholder(ui::Label& label, const std::string& text, double width) {
  // A server's reason may be longer than one line of a narrow phone.
  label.setNumberOfLines(0);
  label.setTextAlignment(gfx::TextAlignment::Center);
  label.setText(text);
  const double room = std::max(0.0, width - 2 * kPlaceholderMargin);
  const gfx::Size size = label.sizeThatFits({room, std::numeric_limits<double>::max()});
  return {std::min(size.width, room), size.height};
}

}  // namespace

std::shared_ptr<LoadingBackgroundView> loadingBackgroundView(const ui::ScrollView& scrollView) {
  // The list's background slot is the owner: once something else takes it, the decoration is gone.
  if (auto* table = dynamic_cast<const ui::TableView*>(&scrollView))
    return std::dynamic_pointer_cast<LoadingBackgroundView>(table->backgroundView());
  if (auto* collection = dynamic_cast<const ui::CollectionView*>(&scrollView))
    return std::dynamic_pointer_cast<LoadingBackgroundView>(collection->backgroundView());
  return nullptr;
}

void addEmptyDataLoadingView(ui::ScrollView& scrollView) {
  auto* table = dynamic_cast<ui::TableView*>(&scrollView);
  auto* collection = dynamic_cast<ui::CollectionView*>(&scrollView);
  if (!table && !collection) return;
  auto background = std::make_shared<LoadingBackgroundView>(scrollView.bounds());
  background->loadingView()->setCenter(middleOf(scrollView));
  background->textLabel()->setCenter(middleOf(scrollView));
  if (table) table->setBackgroundView(background);
  else collection->setBackgroundView(background);
  stopLoadingAnimating(scrollView);
}

void addEmptyTextPlaceholder(ui::ScrollView& scrollView, const std::string& text) {
  auto background = loadingBackgroundView(scrollView);
  if (!background) return;
  background->textLabel()->setText(text);
  background->textLabel()->sizeToFit();
  background->textLabel()->setCenter(middleOf(scrollView));
}

void setPlaceholderText(ui::ScrollView& scrollView, const std::string& text) {
  auto background = loadingBackgroundView(scrollView);
  if (!background) return;
  const auto& label = background->textLabel();
  if (label->text() == text) return;
  const gfx::Rect before = label->frame();
  const gfx::Size size = wrapPlaceholder(*label, text, scrollView.frame().size.width);
  // Further lines go below the first, into the room the host left under the text's place (a
  // profile's header sits just above it).
  const double top = before.size.height > 0 ? before.y() : before.midY() - size.height / 2;
  label->setFrame({before.midX() - size.width / 2, top, size.width, size.height});
}

void showEmptyTextPlaceholder(ui::ScrollView& scrollView, bool show) {
  if (auto background = loadingBackgroundView(scrollView)) background->textLabel()->setHidden(!show);
}

void showLoadFailure(ui::ScrollView& scrollView, const fnd::Error& error) {
  setPlaceholderText(scrollView, loadFailureText(error));
  showEmptyTextPlaceholder(scrollView, true);
}

void showLoadFailure(LoadingBackgroundView& background, const fnd::Error& error) {
  const gfx::Rect bounds = background.bounds();
  const auto& label = background.textLabel();
  const gfx::Size size = wrapPlaceholder(*label, loadFailureText(error), bounds.width());
  label->setFrame({bounds.midX() - size.width / 2, bounds.midY() - size.height / 2, size.width, size.height});
  // It stays in the middle when the host is laid out again.
  label->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin |
                             ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
  label->setHidden(false);
}

void startLoadingAnimating(ui::ScrollView& scrollView) {
  if (auto background = loadingBackgroundView(scrollView)) {
    background->textLabel()->setHidden(true);
    background->startAnimating();
  }
}

void stopLoadingAnimating(ui::ScrollView& scrollView) {
  if (auto background = loadingBackgroundView(scrollView)) background->stopAnimating();
}

}  // namespace kv
