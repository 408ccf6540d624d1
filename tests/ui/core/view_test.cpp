/*
 * Exercises View: layout passes and their order, autoresizing when a superview changes size, how
 * the frame follows center, bounds and transform, point and rect conversion between views, hit
 * testing, subview and layer order, move hooks and window membership, and the main screen and key
 * window. JournalView appends each layout pass and move hook to a journal owned by the ViewTest
 * fixture, so a test can compare the exact sequence of calls. Each test builds its own tree of
 * shared_ptr views. ScreenAndWindow tears the environment down and sets it up again within the
 * test to show that the default screen comes back.
 */
#include "platform/ui/core/view.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "tests/support/test_env.h"

namespace {

using gfx::Point;
using gfx::Rect;
using ui::View;
using ui::ViewPtr;

// Each component is compared within 1e-9, so results that pass through trigonometry or division,
// such as a quarter turn or the 60/90 share, still match. `what` labels the failing case.
void expectRectNear(const Rect& actual, const Rect& expected, const std::string& what = "") {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
  EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
  EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
  EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

void expectPointNear(Point actual, Point expected, const std::string& what = "") {
  EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

// Records its layout passes and hooks into a shared journal.
class JournalView : public View {
 public:
  // The journal is held by reference, so it must outlive the view. The fixture's member does,
  // because the views are locals of the test body.
  JournalView(std::string name, std::vector<std::string>& journal, Rect frame = {})
      : View(frame), name_(std::move(name)), journal_(journal) {}

  // Counts and logs the pass first, then runs onLayout, so a test can change geometry during the
  // pass and observe what that schedules.
  void layoutSubviews() override {
    ++layouts;
    journal_.push_back(name_ + ".layout");
    if (onLayout) onLayout();
  }
  // A null superview means the view is being removed, which is logged as "(null)".
  void willMoveToSuperview(View* s) override { journal_.push_back(name_ + ".willMove" + (s ? "" : "(null)")); }
  void didMoveToSuperview() override { journal_.push_back(name_ + ".didMove"); }
  // Logs "(null)" when the view has just left every window.
  void didMoveToWindow() override { journal_.push_back(name_ + ".didMoveToWindow" + (window() ? "" : "(null)")); }

  int layouts = 0;
  std::function<void()> onLayout;

 private:
  std::string name_;
  std::vector<std::string>& journal_;
};

class ViewTest : public kvtest::TestEnvironment {
 protected:
  std::vector<std::string> journal;
  std::shared_ptr<JournalView> make(const std::string& name, Rect frame = {}) {
    return std::make_shared<JournalView>(name, journal, frame);
  }
};

TEST_F(ViewTest, LayoutRunsOncePerNeededPassParentsFirst) {
  auto root = make("root", Rect(0, 0, 100, 100));
  auto child = make("child", Rect(0, 0, 50, 50));
  root->addSubview(child);
  root->layoutIfNeeded();
  // The first pass lays out both views, root before child. That shows a new view starts out
  // needing layout and that parents go first.
  EXPECT_EQ(journal, (std::vector<std::string>{"child.willMove", "child.didMove", "root.layout", "child.layout"}));

  journal.clear();
  root->layoutIfNeeded();
  EXPECT_TRUE(journal.empty()) << "nothing asked for layout";

  root->setNeedsLayout();
  root->setNeedsLayout();
  root->layoutIfNeeded();
  // The first pass plus one pass for the two coalesced requests gives 2. The child stays at 1
  // because the root's pass did not resize it.
  EXPECT_EQ(root->layouts, 2) << "two requests, one pass";
  EXPECT_EQ(child->layouts, 1);

  // Moving does not ask for layout; resizing does, and only of the resized view.
  child->setCenter({60, 60});
  // setCenter only moves the view, so the child's count must stay at 1.
  root->layoutIfNeeded();
  EXPECT_EQ(child->layouts, 1);
  child->setFrame(Rect(0, 0, 40, 50));
  // A width change marks only the resized view, not its superview.
  EXPECT_TRUE(child->needsLayout());
  EXPECT_FALSE(root->needsLayout());
  root->layoutIfNeeded();
  EXPECT_EQ(child->layouts, 2);
  EXPECT_EQ(root->layouts, 2);

  // Asking a subview lays out from the highest ancestor waiting for layout.
  root->setNeedsLayout();
  journal.clear();
  child->layoutIfNeeded();
  // The child itself no longer needs layout, so only the waiting ancestor's pass runs.
  EXPECT_EQ(journal, (std::vector<std::string>{"root.layout"}));

  // A parent's layout that resizes its child lays the child out in the same pass.
  root->onLayout = [&] { child->setFrame(Rect(0, 0, child->frame().width() + 1, 10)); };
  // Each root pass widens the child by 1, so the child is marked during the root's pass and must
  // be laid out after it in the same call.
  root->setNeedsLayout();
  journal.clear();
  root->layoutIfNeeded();
  EXPECT_EQ(journal, (std::vector<std::string>{"root.layout", "child.layout"}));
}

TEST_F(ViewTest, AutoresizingSharesTheChangeAmongFlexibleParts) {
  using namespace ui::Autoresizing;
  // Superview 100 x 100 grows to 200 x 160; the subview starts at (10, 20, 60, 40), so its
  // right margin is 30 and its bottom margin 40.
  const struct {
    ui::AutoresizingMask mask;
    Rect expected;
  } cases[] = {
      {None, Rect(10, 20, 60, 40)},
      {FlexibleWidth, Rect(10, 20, 160, 40)},
      {FlexibleLeftMargin, Rect(110, 20, 60, 40)},
      {FlexibleRightMargin, Rect(10, 20, 60, 40)},
      {FlexibleLeftMargin | FlexibleRightMargin, Rect(35, 20, 60, 40)},  // 100 split 10 : 30
      {FlexibleWidth | FlexibleRightMargin, Rect(10, 20, 60 + 100 * 60.0 / 90, 40)},
      {FlexibleHeight, Rect(10, 20, 60, 100)},
      {FlexibleTopMargin, Rect(10, 80, 60, 40)},
      {FlexibleTopMargin | FlexibleBottomMargin, Rect(10, 20 + 60 * 20.0 / 60, 60, 40)},
      {FlexibleWidth | FlexibleHeight, Rect(10, 20, 160, 100)},
  };
  // Width grows by 100 and height by 60. With both horizontal margins flexible, the 100 is split
  // 10 : 30, so x gains 25 and becomes 35. With width and right margin flexible, it is split 60 :
  // 30, so the width gains 66.67. The right margin alone takes the whole change, so the frame
  // stays. The top and bottom margins of 20 : 40 give y 20 + 20 = 40.
  for (const auto& c : cases) {
    // A fresh parent and subview per case keeps one mask's result from carrying into the next.
    auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto sub = std::make_shared<View>(Rect(10, 20, 60, 40));
    sub->setAutoresizingMask(c.mask);
    parent->addSubview(sub);
    // The subview is checked without a layout pass, so autoresizing must happen inside setFrame
    // itself.
    parent->setFrame(Rect(0, 0, 200, 160));
    expectRectNear(sub->frame(), c.expected, "mask " + std::to_string(c.mask));
  }

  // Margins that are all zero share the change evenly; shrinking works the same way.
  auto parent = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto fill = std::make_shared<View>(Rect(0, 0, 100, 100));
  fill->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
  parent->addSubview(fill);
  // Shrinking the width by 20 with both margins at zero gives each side -10. The frame keeps its
  // width of 100 and moves to x -10.
  parent->setBounds(Rect(0, 0, 80, 100));
  expectRectNear(fill->frame(), Rect(-10, 0, 100, 100));

  // Off: nothing moves, but the superview still needs layout.
  auto still = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto sub = std::make_shared<View>(Rect(10, 10, 10, 10));
  sub->setAutoresizingMask(FlexibleWidth);
  still->addSubview(sub);
  still->setAutoresizesSubviews(false);
  // Clearing the pending layout first proves that the later needsLayout comes from the resize
  // alone.
  still->layoutIfNeeded();
  still->setFrame(Rect(0, 0, 300, 100));
  expectRectNear(sub->frame(), Rect(10, 10, 10, 10));
  EXPECT_TRUE(still->needsLayout());
}

TEST_F(ViewTest, FrameFollowsCenterBoundsAndTransform) {
  // The center is the frame midpoint: (50 + 50, 75 + 25) = (100, 100).
  auto v = std::make_shared<View>(Rect(50, 75, 100, 50));
  expectPointNear(v->center(), {100, 100});

  // A 100 x 50 bounds doubled to 200 x 100 around (100, 100) starts at (0, 50).
  v->setTransform(gfx::AffineTransform::scale(2, 2));
  expectRectNear(v->frame(), Rect(0, 50, 200, 100), "scaled about the centre");
  expectRectNear(v->bounds(), Rect(0, 0, 100, 50), "bounds unchanged");

  v->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 2));
  // The bounds become 50 wide and 100 tall around (100, 100), so the frame starts at (75, 50).
  expectRectNear(v->frame(), Rect(75, 50, 50, 100), "a quarter turn swaps the sides");

  v->setTransform(gfx::AffineTransform::translation(5, -5));
  // A translation shifts the untransformed frame (50, 75) by (5, -5).
  expectRectNear(v->frame(), Rect(55, 70, 100, 50));

  // Setting the frame under a scale sizes the bounds by the inverse scale.
  v->setTransform(gfx::AffineTransform::scale(2, 0.5));
  // Under a scale of (2, 0.5), an 80 x 80 frame needs bounds of 80 / 2 = 40 by 80 / 0.5 = 160. The
  // center stays at the frame midpoint (40, 40).
  v->setFrame(Rect(0, 0, 80, 80));
  expectRectNear(v->bounds(), Rect(0, 0, 40, 160));
  expectRectNear(v->frame(), Rect(0, 0, 80, 80));
  expectPointNear(v->center(), {40, 40});

  // Back to identity: the frame is the bounds around the centre again (the like button's
  // "remembered frame" round trip).
  v->setTransform({});
  v->setFrame(Rect(10, 20, 30, 40));
  const Rect remembered = v->frame();
  v->setTransform(gfx::AffineTransform::scale(1.5, 1.5));
  v->setTransform({});
  v->setFrame(remembered);
  // Clearing the transform before setFrame matters, because setting the remembered frame under the
  // 1.5 scale would size the bounds by its inverse.
  expectRectNear(v->frame(), Rect(10, 20, 30, 40));

  // The bounds origin (a scroll offset) moves the content, not the frame.
  v->setBounds(Rect(0, 100, 30, 40));
  expectRectNear(v->frame(), Rect(10, 20, 30, 40));

  v->sizeToFit();
  // sizeToFit must leave the frame as it is, including the bounds origin set just above.
  expectRectNear(v->frame(), Rect(10, 20, 30, 40), "the default size that fits is the current size");
}

TEST_F(ViewTest, ConvertsThroughBoundsOriginsAndTransforms) {
  auto window = std::make_shared<ui::Window>();
  auto scroller = std::make_shared<View>(Rect(10, 20, 200, 300));
  // A bounds origin y of 50 draws content 50 points higher. The item at y 100 therefore shows at
  // 50 in the scroller, which plus the scroller's origin (10, 20) gives (10, 70) in the window.
  scroller->setBounds(Rect(0, 50, 200, 300));  // scrolled 50 points down
  auto item = std::make_shared<View>(Rect(0, 100, 40, 40));
  auto turned = std::make_shared<View>(Rect(100, 100, 40, 20));
  turned->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 2).concat(gfx::AffineTransform::scale(2, 2)));
  window->addSubview(scroller);
  scroller->addSubview(item);
  scroller->addSubview(turned);

  // Inside a window, a null target means the window, so this and the next check agree.
  expectPointNear(item->convertPoint({0, 0}, nullptr), {10, 70}, "to the window");
  expectPointNear(item->convertPoint({0, 0}, window.get()), {10, 70});
  expectRectNear(item->convertRect(item->bounds(), nullptr), Rect(10, 70, 40, 40));
  expectPointNear(window->convertPoint({10, 70}, item.get()), {0, 0});
  expectPointNear(item->convertPointFrom({10, 70}, nullptr), {0, 0});

  // turned: centre (120, 110) in the scroller; its local (0, 0) is (-20, -10) from the centre,
  // turned a quarter and doubled: (20, -40) from the centre.
  expectPointNear(turned->convertPoint({0, 0}, scroller.get()), {140, 70});
  // The item sits at (0, 100) in the scroller, so the scroller's (140, 70) is (140, -30) in item
  // space.
  expectPointNear(turned->convertPoint({0, 0}, item.get()), {140, -30});
  // The 40 x 20 bounds, turned and doubled, cover 40 x 80 around the centre (120, 110). The
  // enclosing rect therefore starts at (100, 70).
  expectRectNear(turned->convertRect(turned->bounds(), scroller.get()), Rect(100, 70, 40, 80));

  // Round trips between any two views.
  for (Point p : {Point{0, 0}, Point{3.5, -7}, Point{40, 20}}) {
    // Converting to turned and back must return the start point. That checks the inverse of the
    // rotation and scale.
    expectPointNear(item->convertPointFrom(item->convertPoint(p, turned.get()), turned.get()), p);
    // Going through the window and going directly between the two views must land on the same
    // point.
    expectPointNear(item->convertPointFrom(turned->convertPoint(p, nullptr), nullptr),
                    turned->convertPoint(p, item.get()));
  }

  // Outside a window, null means the root view.
  auto root = std::make_shared<View>(Rect(5, 5, 50, 50));
  auto leaf = std::make_shared<View>(Rect(1, 2, 3, 4));
  root->addSubview(leaf);
  // The root's own origin (5, 5) is not added: the root is the top of the conversion.
  expectPointNear(leaf->convertPoint({0, 0}, nullptr), {1, 2});
}

// A view whose touch area grows by `grow` points on every side, as small controls do.
class EnlargedView : public View {
 public:
  EnlargedView(Rect frame, double grow) : View(frame), grow_(grow) {}
  // A negative inset grows the bounds by grow_ on every side. For the 10 x 10 view with a grow of
  // 10, that is -10 to 20 in local points, or 160 to 190 in the root.
  bool pointInside(Point p) const override { return bounds().insetBy(-grow_, -grow_).contains(p); }

 private:
  double grow_;
};

TEST_F(ViewTest, HitTestingSkipsHiddenFadedAndInertViewsAndPrefersTheFront) {
  auto root = std::make_shared<View>(Rect(0, 0, 200, 200));
  auto back = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto front = std::make_shared<View>(Rect(50, 50, 100, 100));
  auto inner = std::make_shared<View>(Rect(0, 0, 20, 20));  // 50-70 in the root
  auto small = std::make_shared<EnlargedView>(Rect(170, 170, 10, 10), 10);
  root->addSubview(back);
  root->addSubview(front);
  front->addSubview(inner);
  root->addSubview(small);

  EXPECT_EQ(root->hitTest({75, 75}), front) << "front-most wins where they overlap";
  EXPECT_EQ(root->hitTest({25, 25}), back);
  EXPECT_EQ(root->hitTest({65, 65}), inner) << "deepest view under the point";
  EXPECT_EQ(root->hitTest({190, 5}), root);
  EXPECT_EQ(root->hitTest({250, 5}), nullptr) << "outside the root";
  EXPECT_EQ(root->hitTest({165, 165}), small) << "the enlarged touch area counts";
  // 159 is just outside the enlarged range of 160 to 190, so the root answers.
  EXPECT_EQ(root->hitTest({159, 165}), root);

  const struct {
    const char* what;
    std::function<void()> change, undo;
  } cases[] = {
      {"hidden", [&] { front->setHidden(true); }, [&] { front->setHidden(false); }},
      {"alpha below 0.01", [&] { front->setAlpha(0.009); }, [&] { front->setAlpha(1); }},
      {"no user interaction", [&] { front->setUserInteractionEnabled(false); },
       [&] { front->setUserInteractionEnabled(true); }},
  };
  // Each change is undone right after its checks, so every case starts from the same tree.
  for (const auto& c : cases) {
    c.change();
    EXPECT_EQ(root->hitTest({75, 75}), back) << c.what;
    EXPECT_EQ(root->hitTest({65, 65}), back) << c.what << ": subviews go with it";
    c.undo();
  }
  front->setAlpha(0.01);
  // The cut-off lies between 0.009, which is skipped, and 0.01, which is not.
  EXPECT_EQ(root->hitTest({75, 75}), front) << "alpha 0.01 still takes touches";

  // A subview outside its superview's bounds is not reached, clipped or not.
  auto outside = std::make_shared<View>(Rect(90, 0, 30, 30));
  back->addSubview(outside);
  // The point lies in outside (90 to 120 in the root) but not in back (0 to 100), so the search
  // never descends into outside.
  EXPECT_EQ(root->hitTest({110, 10}), root);

  // Transforms are followed: a view scaled 2x about its centre takes touches on its frame.
  auto scaled = std::make_shared<View>(Rect(120, 10, 20, 20));
  scaled->setTransform(gfx::AffineTransform::scale(2, 2));
  root->addSubview(scaled);
  // The 20 x 20 frame doubled about (130, 20) covers 110 to 150 and 0 to 40, which contains (112,
  // 2).
  EXPECT_EQ(root->hitTest({112, 2}), scaled);
  scaled->setTransform(gfx::AffineTransform::scale(0, 0));
  // A zero scale leaves no area, so even the centre (130, 20) falls through to the root.
  EXPECT_EQ(root->hitTest({130, 20}), root) << "scaled to nothing";
}

TEST_F(ViewTest, SubviewOrderKeepsLayersInStep) {
  auto root = std::make_shared<View>();
  auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>(),
       d = std::make_shared<View>();
  auto loose = ui::Layer::create();  // a standalone sublayer on top
  root->addSubview(a);
  root->addSubview(b);
  root->layer().addSublayer(loose);
  root->insertSubview(c, 0);
  root->insertSubviewAbove(d, a.get());

  auto names = [&] {
    std::string order;
    // Subview order is listed before the bar and layer order after it. L marks the standalone
    // layer, which belongs to no view.
    for (auto& v : root->subviews()) order += v == a ? "a" : v == b ? "b" : v == c ? "c" : "d";
    order += "|";
    for (auto& l : root->layer().sublayers())
      order += l == a->layerPtr()   ? "a"
               : l == b->layerPtr() ? "b"
               : l == c->layerPtr() ? "c"
               : l == d->layerPtr() ? "d"
                                    : "L";
    return order;
  };
  // Inserting at index 0 and above a puts c and d among the subview layers. The loose layer stays
  // above every subview's layer.
  EXPECT_EQ(names(), "cadb|cadbL");
  root->bringSubviewToFront(c.get());
  // Bringing to front puts c's layer above the loose layer as well.
  EXPECT_EQ(names(), "adbc|adbLc") << "to the front of everything, as on the phone";
  root->sendSubviewToBack(b.get());
  EXPECT_EQ(names(), "badc|badLc");
  root->insertSubviewBelow(c, a.get());
  // insertSubviewBelow on a view already present moves it rather than adding it twice.
  EXPECT_EQ(names(), "bcad|bcadL");
  root->addSubview(b);
  // Re-adding b puts its layer last of all, above the loose layer.
  EXPECT_EQ(names(), "cadb|cadLb") << "adding a subview again moves it to the front";
  d->removeFromSuperview();
  EXPECT_EQ(names(), "cab|caLb");
  EXPECT_EQ(d->superview(), nullptr);
  EXPECT_EQ(d->layer().superlayer(), nullptr);

  // Cycles and self-adds are refused.
  a->addSubview(root);
  a->addSubview(a);
  EXPECT_TRUE(a->subviews().empty());
  EXPECT_EQ(root->superview(), nullptr);
  root->layer().addSublayer(root->layerPtr());
  // A layer also refuses to become its own sublayer.
  EXPECT_EQ(root->layer().superlayer(), nullptr);

  // Moving to another superview takes the view (and its layer) out of the old one.
  auto other = std::make_shared<View>();
  other->addSubview(a);
  EXPECT_EQ(a->superview(), other.get());
  EXPECT_EQ(names(), "cb|cLb");
  EXPECT_EQ(a->layer().superlayer(), &other->layer());

  // viewWithTag searches depth first and includes the view itself.
  a->setTag(7);
  auto deep = std::make_shared<View>();
  deep->setTag(9);
  b->addSubview(deep);
  EXPECT_EQ(other->viewWithTag(7), a);
  EXPECT_EQ(root->viewWithTag(9), deep);
  // a now belongs to other, so a search from root no longer finds tag 7.
  EXPECT_EQ(root->viewWithTag(7), nullptr);
}

TEST_F(ViewTest, MoveHooksAndWindow) {
  auto window = std::make_shared<ui::Window>();
  auto parent = make("parent");
  auto child = make("child");
  parent->addSubview(child);
  EXPECT_EQ(child->window(), nullptr);

  journal.clear();
  window->addSubview(parent);
  EXPECT_EQ(journal, (std::vector<std::string>{"parent.willMove", "parent.didMoveToWindow", "child.didMoveToWindow",
                                               "parent.didMove"}));
  EXPECT_EQ(child->window(), window.get());

  // Within the same window only the superview hooks run.
  auto sibling = std::make_shared<View>();
  window->addSubview(sibling);
  journal.clear();
  sibling->addSubview(child);
  // The view stays in the same window, so no didMoveToWindow runs.
  EXPECT_EQ(journal, (std::vector<std::string>{"child.willMove", "child.didMove"}));

  journal.clear();
  std::weak_ptr<View> weakChild = child;
  child->removeFromSuperview();
  EXPECT_EQ(journal,
            (std::vector<std::string>{"child.willMove(null)", "child.didMoveToWindow(null)", "child.didMove"}));
  child.reset();
  // The weak_ptr expires only if removal also dropped the superview's reference.
  EXPECT_TRUE(weakChild.expired()) << "the superview held the only other reference";

  // A released superview leaves its subviews with no superview rather than a dangling one.
  auto survivor = std::make_shared<View>();
  {
    auto temporary = std::make_shared<View>();
    temporary->addSubview(survivor);
  }
  // Once temporary is destroyed at the end of the block, survivor's superview and layer link both
  // read null.
  EXPECT_EQ(survivor->superview(), nullptr);
  EXPECT_EQ(survivor->layer().superlayer(), nullptr);
}

TEST_F(ViewTest, ScreenAndWindow) {
  ui::Screen& screen = ui::Screen::main();
  // These are the default screen's size in points and its scale.
  EXPECT_EQ(screen.bounds(), Rect(0, 0, 375, 667));
  EXPECT_EQ(screen.scale(), 2);
  screen.select(ui::ScreenModel::Phone414x736);
  EXPECT_EQ(screen.bounds(), Rect(0, 0, 414, 736));
  // Selecting a model also changes the global bitmap scale from 2 to 3.
  EXPECT_EQ(gfx::deviceScale(), 3) << "bitmaps follow the screen";
  auto window = std::make_shared<ui::Window>();
  // A new window takes the currently selected screen's bounds as its frame.
  EXPECT_EQ(window->frame(), Rect(0, 0, 414, 736));
  EXPECT_TRUE(window->isHidden()) << "hidden until made visible";
  // A window reports itself as its own window, which is what lets a null conversion target mean
  // the window.
  EXPECT_EQ(window->window(), window.get());

  EXPECT_EQ(ui::Window::keyWindow(), nullptr);
  window->makeKeyAndVisible();
  EXPECT_FALSE(window->isHidden());
  EXPECT_EQ(ui::Window::keyWindow(), window);
  auto second = std::make_shared<ui::Window>();
  second->makeKeyWindow();
  EXPECT_TRUE(second->isKeyWindow());
  EXPECT_FALSE(window->isKeyWindow());
  second.reset();
  // The key window is only weakly referenced, so releasing `second` leaves no key window. The
  // first window does not become key again.
  EXPECT_EQ(ui::Window::keyWindow(), nullptr) << "the key window is not kept alive by being key";

  EXPECT_EQ(window->statusBarFrame(), Rect(0, 0, 414, 20));
  window->setStatusBarHidden(true);
  // Hiding the status bar gives an empty frame rather than the 414 x 20 one.
  EXPECT_TRUE(window->statusBarFrame().isEmpty());
  window->setStatusBarStyle(ui::StatusBarStyle::LightContent);
  EXPECT_EQ(window->statusBarStyle(), ui::StatusBarStyle::LightContent);

  // A new environment brings back the default screen.
  kvtest::TestEnvironment::TearDown();
  // Calling the base fixture hooks directly resets the global screen state in the middle of the
  // test. The `screen` reference is used again afterwards.
  kvtest::TestEnvironment::SetUp();
  EXPECT_EQ(screen.bounds(), Rect(0, 0, 375, 667));
  EXPECT_EQ(gfx::deviceScale(), 2);
  for (auto [model, size, scale] : {std::tuple{ui::ScreenModel::Phone320x480, gfx::Size{320, 480}, 2.0},
                                    std::tuple{ui::ScreenModel::Phone320x568, gfx::Size{320, 568}, 2.0}}) {
    screen.select(model);
    EXPECT_EQ(screen.bounds().size, size);
    EXPECT_EQ(screen.scale(), scale);
  }
}

}  // namespace
