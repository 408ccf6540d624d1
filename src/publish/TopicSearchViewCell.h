#pragma once
// One row of the topic picker: the topic's cover, its name over its description, and a mark on
// the chosen topic's row. Main thread only.
#include <memory>
#include <string>

#include "base/ThumbnailRowCell.h"
#include "models/CoreModels.h"
#include "platform/ui/controls/image_view.h"

namespace kv {

class TopicSearchViewCell : public ThumbnailRowCell {
 public:
  static constexpr char kSelectedFlagImage[] = "timeline_button_followed";

  // `style` is ignored: the row is always built in the subtitle style.
  explicit TopicSearchViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Subtitle,
                               std::string reuseIdentifier = "");
  std::string className() const override { return "TopicSearchViewCell"; }

  const std::shared_ptr<TopicModel>& topicModel() const { return topicModel_; }
  // Keeps the topic and shows its cover (at twice the image's size, the placeholder meanwhile),
  // its name and its description, both trimmed. A null topic shows an empty row.
  void setTopicModel(std::shared_ptr<TopicModel> topic);

  // The mark of the chosen topic; hidden until the list shows it.
  const std::shared_ptr<ui::ImageView>& selectedFlagView() const { return selectedFlagView_; }
  // Shows or hides the mark and lays the row out again.
  void setShowsSelectedFlag(bool shown);

  // The cover at (10, 10); the mark 30 points from the right edge, centred; the two lines from
  // x 55 up to 40 points before the edge while the mark shows, 10 otherwise.
  void layoutSubviews() override;

 private:
  std::shared_ptr<TopicModel> topicModel_;
  std::shared_ptr<ui::ImageView> selectedFlagView_;
};

}  // namespace kv
