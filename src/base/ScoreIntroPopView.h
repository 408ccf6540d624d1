#pragma once
// The points explanation card ("关于积分"): what points are, how they are earned and what they
// are spent on, with the key words in green. Shown by the ranking's and the watermark library's
// bar buttons, a new card each time. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "base/PopView.h"
#include "base/Style.h"
#include "platform/graphics/attributed_string.h"

namespace kv {

// `text` centred with 5 points between lines, in `font` and RGB 152/144/138; the first
// occurrence of each of `keywords` (when there is one) in RGB 147/186/100.
gfx::AttributedString ScoreIntroAttributedText(const std::string& text, const gfx::Font& font,
                                               const std::vector<std::string>& keywords);

class ScoreIntroPopView : public PopView {
 public:
  static constexpr char kTitle[] = "关于积分";
  static constexpr char kAboutText[] = "积分是对活跃用户的一种奖励，可用积分换取各种个性化功能。";
  static constexpr char kEarnHeading[] = "1，如何获得积分？";
  static constexpr char kEarnText[] = "可以通过发布照片，参与话题，评论和点赞等方式获得积分。";
  static constexpr char kSpendHeading[] = "2，如何使用积分？";
  static constexpr char kSpendText[] = "积分可用于\n创建新话题，下载新水印等。";
  static constexpr char kFootnote[] = "(还有更多个性化好玩功能，敬请期待)";
  static constexpr char kDividerImage[] = "scorecharts_intro_line";
  static constexpr gfx::Color kBaseColor = style::kSecondaryText;
  static constexpr gfx::Color kKeywordColor = style::kGreen;

  // The card with its title, three texts under their headings, the divider and the footnote,
  // top to bottom, each centred; `show` puts it on the key window.
  ScoreIntroPopView();
  std::string className() const override { return "ScoreIntroPopView"; }
};

}  // namespace kv
