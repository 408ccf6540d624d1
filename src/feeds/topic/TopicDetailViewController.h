#pragma once
// A topic page (stands in until the topic pages are built): of a loaded topic, or of a topic
// known only by its id (which may be empty).
#include <memory>

#include "app/PlaceholderViewController.h"
#include "models/CoreModels.h"

namespace kv {

class TopicDetailViewController : public PlaceholderViewController {
 public:
  explicit TopicDetailViewController(std::shared_ptr<TopicModel> topicModel);
  explicit TopicDetailViewController(Text topicId);
  std::string className() const override { return "TopicDetailViewController"; }

  // The model it was made with; none when made with an id.
  const std::shared_ptr<TopicModel>& topicModel() const { return topicModel_; }
  // The id it was made with, or the model's `tid`.
  const Text& topicId() const { return topicId_; }

 private:
  std::shared_ptr<TopicModel> topicModel_;
  Text topicId_;
};

}  // namespace kv
