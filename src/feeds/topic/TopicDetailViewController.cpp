#include "feeds/topic/TopicDetailViewController.h"

namespace kv {

namespace {
constexpr char kNote[] = "话题页正在建设中";
}  // namespace

TopicDetailViewController::TopicDetailViewController(std::shared_ptr<TopicModel> topicModel)
    : PlaceholderViewController(topicModel && topicModel->theme_name ? *topicModel->theme_name : "话题", kNote,
                                idLine("话题", topicModel ? topicModel->tid : Text())),
      topicModel_(std::move(topicModel)),
      topicId_(topicModel_ ? topicModel_->tid : Text()) {}

TopicDetailViewController::TopicDetailViewController(Text topicId)
    : PlaceholderViewController("话题", kNote, idLine("话题", topicId)), topicId_(std::move(topicId)) {}

}  // namespace kv
