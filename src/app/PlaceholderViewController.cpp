#include "app/PlaceholderViewController.h"

#include "platform/ui/navigation_controller.h"

namespace kv {

PlaceholderViewController::PlaceholderViewController(std::string title, std::string note) : note_(std::move(note)) {
  setTitle(std::move(title));
}

void PlaceholderViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (auto navigation = navigationController(); navigation && navigation->viewControllers().size() > 1) setLeftBackItem();
  noteLabel_ = std::make_shared<ui::Label>();
  noteLabel_->setText(note_);
  noteLabel_->setFont(gfx::Font::systemFont(14));
  noteLabel_->setTextColor(gfx::Color::rgb(152, 144, 138));
  noteLabel_->setTextAlignment(gfx::TextAlignment::Center);
  noteLabel_->setNumberOfLines(0);
  view()->addSubview(noteLabel_);
}

void PlaceholderViewController::viewDidLayoutSubviews() {
  BaseViewController::viewDidLayoutSubviews();
  const gfx::Rect bounds = view()->bounds();
  const double width = bounds.width() - 60;
  const double height = noteLabel_->sizeThatFits({width, 0}).height;
  noteLabel_->setFrame({30, (bounds.height() - height) / 2, width, height});
}

}  // namespace kv
