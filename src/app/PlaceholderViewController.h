#pragma once
// A titled screen standing in for a screen of a feature not built yet: it can be pushed,
// presented and shown in a tab like the real one, and says in a grey line what will be here,
// with a darker line under it naming what it was opened with (a picture, topic, user or article
// id), so a person who follows a push or a link can tell it arrived. Each stand-in screen
// derives from it and is replaced by the feature's own screen.
#include <optional>
#include <string>

#include "base/BaseViewController.h"
#include "platform/ui/label.h"

namespace kv {

class PlaceholderViewController : public BaseViewController {
 public:
  // `detail` (empty for none) is the line naming what the screen was opened with.
  PlaceholderViewController(std::string title, std::string note, std::string detail = {});
  std::string className() const override { return "PlaceholderViewController"; }

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  const std::string& note() const { return note_; }
  const std::string& detail() const { return detail_; }

  // The detail line of an id: "<kind> ID：<id>"; empty for a none or empty id.
  static std::string idLine(const std::string& kind, const std::optional<std::string>& id);

 private:
  std::string note_;
  std::string detail_;
  std::shared_ptr<ui::Label> noteLabel_;
  std::shared_ptr<ui::Label> detailLabel_;
};

}  // namespace kv
