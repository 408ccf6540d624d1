#pragma once
// The related content built from one recommendation (stands in until the recommendation
// screens are built).
#include <memory>

#include "app/PlaceholderViewController.h"
#include "models/RecordModels.h"

namespace kv {

class RecommendViewController : public PlaceholderViewController {
 public:
  explicit RecommendViewController(std::shared_ptr<RecommendModel> recommendModel);
  std::string className() const override { return "RecommendViewController"; }

  const std::shared_ptr<RecommendModel>& recommendModel() const { return recommendModel_; }

 private:
  std::shared_ptr<RecommendModel> recommendModel_;
};

}  // namespace kv
