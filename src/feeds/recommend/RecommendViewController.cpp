#include "feeds/recommend/RecommendViewController.h"

namespace kv {

RecommendViewController::RecommendViewController(std::shared_ptr<RecommendModel> recommendModel)
    : PlaceholderViewController(recommendModel && recommendModel->title ? *recommendModel->title : "相关推荐",
                                "相关推荐正在建设中"),
      recommendModel_(std::move(recommendModel)) {}

}  // namespace kv
