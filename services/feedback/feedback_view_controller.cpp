#include "services/feedback/feedback_view_controller.h"

#include "platform/ui/controls/navigation_item.h"

namespace svc {
namespace {

constexpr double kTopBarsHeight = 64;  // status bar and navigation bar
constexpr double kMargin = 20;

}  // namespace

FeedbackViewController::FeedbackViewController() {
  setTitle(kTitle);
  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withTitle(kCloseTitle, [this](ui::BarButtonItem&) {
    // The item lives in this controller's navigation item, so `this` is alive while it is tapped.
    dismissViewController(true);
  }));
}

void FeedbackViewController::viewDidLoad() {
  const ui::ViewPtr& root = view();
  root->setBackgroundColor(gfx::Color::rgb(244, 244, 244));
  const double width = root->bounds().width();
  note_ = std::make_shared<ui::Label>(gfx::Rect(kMargin, kTopBarsHeight + 24, width - 2 * kMargin, 40));
  note_->setText(kNote);
  note_->setFont(gfx::Font::systemFont(14));
  note_->setTextColor(gfx::Color::rgb(153, 153, 153));
  note_->setTextAlignment(gfx::TextAlignment::Center);
  note_->setNumberOfLines(0);
  note_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  root->addSubview(note_);
}

}  // namespace svc
