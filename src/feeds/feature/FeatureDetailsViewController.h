#pragma once
// A feature article known by its id (stands in until the feature pages are built). Having no
// article model, it shows no share button.
#include <string>

#include "app/PlaceholderViewController.h"

namespace kv {

class FeatureDetailsViewController : public PlaceholderViewController {
 public:
  explicit FeatureDetailsViewController(std::string articleId)
      : PlaceholderViewController("专题", "专题文章正在建设中", idLine("专题", articleId)),
        articleId_(std::move(articleId)) {}
  std::string className() const override { return "FeatureDetailsViewController"; }

  const std::string& articleId() const { return articleId_; }

 private:
  std::string articleId_;
};

}  // namespace kv
