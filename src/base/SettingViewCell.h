#pragma once
// The rows of the settings and account-binding lists: a grey title on the left and a disclosure
// image (or, in SettingSwitchViewCell, a switch) on the right. Always the value-1 look; the
// detail label starts hidden for rows that show a value. Main thread only.
#include <memory>
#include <string>

#include "base/Style.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/switch.h"
#include "platform/ui/lists/table_view_cell.h"

namespace kv {

class SettingViewCell : public ui::TableViewCell {
 public:
  static constexpr gfx::Color kTextColor = style::kSecondaryText;

  // `style` is ignored: the row is always built with the value-1 style.
  explicit SettingViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1,
                           std::string reuseIdentifier = "");
  std::string className() const override { return "SettingViewCell"; }

  const std::string& title() const { return title_; }
  // Shows the title in the title label and asks for layout.
  void setTitle(std::string title);
  const std::shared_ptr<ui::ImageView>& accessoryIndicator() const { return accessoryIndicator_; }

  // Title at x = 15, the disclosure image 10 points and the detail label 15 points from the
  // right edge, each vertically centred; separator inset and margins cleared.
  void layoutSubviews() override;

 private:
  std::string title_;
  std::shared_ptr<ui::ImageView> accessoryIndicator_;
};

class SettingSwitchViewCell : public SettingViewCell {
 public:
  static constexpr gfx::Color kSwitchOnColor = style::kAccent;

  explicit SettingSwitchViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1,
                                 std::string reuseIdentifier = "");
  std::string className() const override { return "SettingSwitchViewCell"; }

  // Callers set its tag, state and value-changed action.
  const std::shared_ptr<ui::Switch>& switchy() const { return switchy_; }

  // The base layout, then the switch 10 points from the right edge, vertically centred.
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Switch> switchy_;
};

}  // namespace kv
