#pragma once
// The title block of a feature article's header card: the title, the description and the issue
// date, each centred, one under the other. It sizes itself to the texts: as wide as the card's
// title width and as high as the date's bottom. Main thread only.
#include <memory>

#include "base/Style.h"
#include "models/RecordModels.h"
#include "platform/foundation/date.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/view.h"

namespace kv {

class FeatureTitleView : public ui::View {
 public:
  static constexpr double kTitleFontSize = 24;
  static constexpr double kTextFontSize = style::kBodyTextSize;

  // Three empty labels; the frame's origin stays, its size follows setArticle.
  explicit FeatureTitleView(const gfx::Rect& frame = {});
  std::string className() const override { return "FeatureTitleView"; }

  const std::shared_ptr<ArticleModel>& article() const { return article_; }
  // Shows the article's "title", "desc" and issue date (stringIssueDate: empty when its
  // "create_time" is missing or unreadable), then lays the block out.
  void setArticle(std::shared_ptr<ArticleModel> article);
  // Places the labels in the title width Tw: the title wrapped at Tw - 20, the description at
  // Tw - 60 on a 568-point-high screen and Tw - 80 elsewhere, 10 points under it, the date 8
  // points under that, all centred; the block becomes Tw wide and as high as the date's bottom.
  void setupSubviews();

  // The calling thread's formatter of issue dates ("yyyy.MM.dd").
  static const fnd::DateFormatter& cachedDateFormatter();

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }

 private:
  std::shared_ptr<ArticleModel> article_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> descLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
};

}  // namespace kv
