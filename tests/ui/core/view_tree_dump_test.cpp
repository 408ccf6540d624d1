/*
 * Tests render::dumpViewTree, which lays out a view tree and turns it into a nested fnd::Value.
 * Each node carries its class, its frame in the root's coordinates, hidden, alpha, tag,
 * accessibility identifier and its children in subview order. A subclass adds fields through
 * addDumpFields, but the common fields keep their values.
 */
#include "platform/render/view_tree_dump.h"

#include <gtest/gtest.h>

#include "platform/ui/core/window.h"
#include "tests/support/test_env.h"

namespace {

using gfx::Rect;

// A view that reports a text and a state, as labels and controls do.
class BadgeView : public ui::View {
 public:
  using View::View;
  std::string className() const override { return "BadgeView"; }
  // The "class" written here is discarded: the expected node still shows "BadgeView" from
  // className().
  void addDumpFields(nlohmann::json& node) const override {
    View::addDumpFields(node);
    node["text"] = "关注";
    node["selected"] = true;
    node["class"] = "an override of a common field is ignored";
  }
};

class ViewTreeDumpTest : public kvtest::TestEnvironment {};

TEST_F(ViewTreeDumpTest, NodesCarryWindowFramesStatesAndChildrenInOrder) {
  auto window = std::make_shared<ui::Window>();
  window->makeKeyAndVisible();
  auto panel = std::make_shared<ui::View>(Rect(10, 20, 100, 50));
  // The badge at (1, 2) appears at (10 + 1, 20 + 2 - 5) = (11, 17) in the window.
  panel->setBounds(Rect(0, 5, 100, 50));  // scrolled: children move up by 5
  panel->setAlpha(0.3333333);
  panel->setTag(4);
  panel->setAccessibilityIdentifier("panel");
  auto badge = std::make_shared<BadgeView>(Rect(1, 2, 3, 4));
  badge->setHidden(true);
  auto turned = std::make_shared<ui::View>(Rect(0, 0, 20, 10));
  // 20 x 10 doubled about (10, 5) spans -10 to 30 and -5 to 15. In the panel, scrolled by 5, that
  // puts it at (0, 10) in the window, 40 x 20.
  turned->setTransform(gfx::AffineTransform::scale(2, 2));
  window->addSubview(panel);
  panel->addSubview(badge);
  panel->addSubview(turned);

  const fnd::Value dump = render::dumpViewTree(*window);
  // The alpha of 0.3333333 is expected as 0.333, so the dump rounds it to three decimals.
  const fnd::Value expected = fnd::Value::parse(R"({
    "class": "Window", "frame": [0, 0, 375, 667], "hidden": false, "alpha": 1, "tag": 0,
    "accessibilityIdentifier": "",
    "children": [{
      "class": "View", "frame": [10, 20, 100, 50], "hidden": false, "alpha": 0.333, "tag": 4,
      "accessibilityIdentifier": "panel",
      "children": [
        {"class": "BadgeView", "frame": [11, 17, 3, 4], "hidden": true, "alpha": 1, "tag": 0,
         "accessibilityIdentifier": "", "text": "关注", "selected": true, "children": []},
        {"class": "View", "frame": [0, 10, 40, 20], "hidden": false, "alpha": 1, "tag": 0,
         "accessibilityIdentifier": "", "children": []}
      ]
    }]
  })");
  EXPECT_EQ(dump, expected) << dump.dump(2);
  // Whole-number coordinates must print without a decimal part.
  EXPECT_NE(dump.dump().find(R"("frame":[0,0,375,667])"), std::string::npos) << "whole points print whole";
}

// A view that places its subview in layoutSubviews.
class CentringView : public ui::View {
 public:
  using View::View;
  void layoutSubviews() override {
    const Rect b = bounds();
    // front() assumes the view has at least one subview.
    subviews().front()->setCenter({b.midX(), b.midY()});
  }
};

TEST_F(ViewTreeDumpTest, LaysOutFirst) {
  auto root = std::make_shared<CentringView>(Rect(0, 0, 100, 100));
  root->addSubview(std::make_shared<ui::View>(Rect(0, 0, 10, 10)));
  const fnd::Value dump = render::dumpViewTree(*root);
  // The subview only has this frame if layout ran: the centre (50, 50) minus half of 10 gives 45.
  EXPECT_EQ(dump["children"][0]["frame"], fnd::Value::parse("[45, 45, 10, 10]"));
}

}  // namespace
