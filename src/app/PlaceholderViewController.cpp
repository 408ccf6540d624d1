#include "app/PlaceholderViewController.h"

#include "platform/ui/navigation_controller.h"

namespace kv {

namespace {

constexpr gfx::Color kNoteColor = gfx::Color::rgb(152, 144, 138);
constexpr gfx::Color kDetailColor = gfx::Color::rgb(91, 77, 74);
constexpr double kSideMargin = 30;
constexpr double kLineGap = 8;

std::shared_ptr<ui::Label> centredLabel(const std::string& text, gfx::Color color) {
  auto label = std::make_shared<ui::Label>();
  label->setText(text);
  label->setFont(gfx::Font::systemFont(14));
  label->setTextColor(color);
  label->setTextAlignment(gfx::TextAlignment::Center);
  // Zero lines lets long text wrap. The label's height is measured by sizeThatFits during layout.
  label->setNumberOfLines(0);
  return label;
}

}  // namespace

PlaceholderViewController::PlaceholderViewController(std::string title, std::string note, std::string detail)
    : note_(std::move(note)), detail_(std::move(detail)) {
  setTitle(std::move(title));
}

std::string PlaceholderViewController::idLine(const std::string& kind, const std::optional<std::string>& id) {
  // An empty result leaves the screen with no detail label.
  if (!id || id->empty()) return {};
  return kind + " ID：" + *id;
}

void PlaceholderViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The back item appears only when another screen lies below this one in its stack, not on a
  // stack's root.
  if (auto navigation = navigationController(); navigation && navigation->viewControllers().size() > 1) setLeftBackItem();
  noteLabel_ = centredLabel(note_, kNoteColor);
  view()->addSubview(noteLabel_);
  if (!detail_.empty()) {
    detailLabel_ = centredLabel(detail_, kDetailColor);
    view()->addSubview(detailLabel_);
  }
}

void PlaceholderViewController::viewDidLayoutSubviews() {
  BaseViewController::viewDidLayoutSubviews();
  const gfx::Rect bounds = view()->bounds();
  // The labels span the view's width minus 30 points on each side: a 375-point view gives 315.
  const double width = bounds.width() - 2 * kSideMargin;
  const double noteHeight = noteLabel_->sizeThatFits({width, 0}).height;
  const double detailHeight = detailLabel_ ? detailLabel_->sizeThatFits({width, 0}).height : 0;
  const double total = noteHeight + (detailLabel_ ? kLineGap + detailHeight : 0);
  // Centres the block vertically. In a 375x667 view with a 17-point note and a 34-point detail,
  // the total is 17 + 8 + 34 = 59 and the top is (667 - 59) / 2 = 304.
  const double top = (bounds.height() - total) / 2;
  noteLabel_->setFrame({kSideMargin, top, width, noteHeight});
  if (detailLabel_) detailLabel_->setFrame({kSideMargin, top + noteHeight + kLineGap, width, detailHeight});
}

}  // namespace kv
