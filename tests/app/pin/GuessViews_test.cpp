// The guess screen's three views on their own: the search overlay (what Return sends, the
// spinner, the way back to the intro, a drag, the placeholder), the kind chooser (its column on
// each screen, its answer and hide) and the pin view (tips, badge initials, drags).
#include <gtest/gtest.h>

#include <cmath>

#include "base/EmptyState.h"
#include "pin/PhotoCategoryView.h"
#include "pin/PicturePinSearchView.h"
#include "pin/PicturePinView.h"
#include "platform/graphics/text_layout.h"
#include "platform/ui/core/keyboard.h"
#include "tests/app/pin/pin_test_env.h"
#include "tests/ui/control_test_support.h"

namespace {

using kv::PhotoCategoryView;
using kv::PicturePinSearchView;
using kv::PicturePinView;

// --- The search overlay ------------------------------------------------------------------------

class GuessSearchTest : public kvtest::PinTestEnvironment {
 protected:
  // The base SetUp runs first so the window, loop and relay exist before the search answer is
  // installed and the overlay is built. The answer reads `rows` when each request arrives, not
  // when it is installed, so a test can set `rows` just before each Return.
  void SetUp() override {
    PinTestEnvironment::SetUp();
    // The server finds `rows` items, whatever the keyword.
    answerSearch([this](const Request&) { return goodsPage(rows); });
    build();
  }
  // Any earlier overlay is taken out of the window before the new one goes in, so rebuilding
  // within one test leaves only one overlay. Goods type 2 is the "type" that the Return test
  // expects each request to carry.
  void build() {
    if (search) search->removeFromSuperview();
    search = PicturePinSearchView::create(photo(), std::string("小麦"));
    search->setGoodsType(2);
    window->addSubview(search);
  }
  std::shared_ptr<kv::PinSearchTextField> field() const { return search->textField(); }
  // This counts as spinning only when the table has a loading background and that background's
  // indicator is animating. A table with no loading background counts as not spinning.
  bool spinning() const {
    auto background = kv::loadingBackgroundView(*search->tableView());
    return background && background->activityIndicatorView()->isAnimating();
  }
  // Types `text` into the focused field and presses Return, past the answer cache's minute so
  // that a search made reaches the server.
  void enter(const std::string& text) {
    if (!field()->isFirstResponder()) field()->becomeFirstResponder();
    loop.runFor(61);
    // The relay is cleared after the wait, so anything sent while waiting is not counted. After
    // this line, `sent()` holds only what this Return sent.
    relay.clear();
    field()->setText(text);
    field()->pressReturn();
  }
  // All three intro labels must be visible and at full alpha, and the back button must be visible.
  // A label that is still partly faded makes this false.
  bool introShown() const {
    for (const auto& v : {search->titleLabel(), search->textLabel(), search->detailTextLabel()})
      if (v->isHidden() || v->alpha() != 1) return false;
    return !search->backButton()->isHidden();
  }

  int rows = 3;
  std::shared_ptr<PicturePinSearchView> search;
};

// All steps run on one overlay, so each step starts from the state the one before it left. With an
// empty field nothing is sent. "杯" over the empty list sends and shows the spinner, giving 3 rows.
// "杯" again sends nothing, so the list keeps 3 rows although the server would now answer 5. "壶"
// sends and empties the list. "壶" again is sent because the last search found nothing, and 2 rows
// follow.
TEST_F(GuessSearchTest, ReturnSendsOnlyANewSearchOrOneThatFoundNothing) {
  struct Step {
    const char* text;
    int found;  // rows the server answers
    bool sends, spinner;
    size_t shown;  // rows on the list afterwards
  };
  const Step steps[] = {
      {"", 3, false, false, 0},    // nothing to search: the keyboard stays
      {"杯", 3, true, true, 3},    // a new keyword over the empty list: the spinner first
      {"杯", 5, false, false, 3},  // the same with its rows shown
      {"壶", 0, true, false, 0},   // a new keyword over rows
      {"壶", 2, true, false, 2},   // the same again, having found nothing
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string("\"") + s.text + "\"");
    rows = s.found;
    enter(s.text);
    // These are read before the loop runs, so they show the state straight after Return. Only the
    // send over an empty list shows the spinner.
    EXPECT_EQ(spinning(), s.spinner);
    // The field keeps focus only for an empty Return. Any keyword drops the keyboard, sent or not,
    // as the repeated "杯" with sends false shows.
    EXPECT_EQ(field()->isFirstResponder(), !s.sends && !*s.text);
    // The loop runs until idle so the request and its answer finish before they are counted.
    loop.runUntilIdle();
    const auto requests = sent();
    ASSERT_EQ(requests.size(), s.sends ? 1u : 0u);
    if (s.sends) {
      EXPECT_EQ(requests[0].at("keyword"), s.text);
      EXPECT_EQ(requests[0].at("type"), "2");
    }
    EXPECT_EQ(search->goodsViewModel()->dataSource().size(), s.shown);
  }
}

// Each case rebuilds the overlay. In the first case the cancel comes while the keyboard is up, so
// the field's slide takes the keyboard's duration. In the second case a Return has already dropped
// the keyboard, so the slide takes the overlay's fixed intro duration.
TEST_F(GuessSearchTest, CancelReturnsToTheIntroOverTheKeyboardsSlideOrInAFixedTime) {
  struct Case {
    const char* name;
    bool keyboardUp;
    double duration;
  };
  for (const Case& c : {Case{"keyboard up", true, ui::Keyboard::kAnimationDuration},
                        Case{"keyboard down after Return", false, PicturePinSearchView::kIntroDuration}}) {
    SCOPED_TRACE(c.name);
    build();
    search->showSearchTableView();
    loop.runFor(0.5);
    // In the search layout the field sits at x 10, y 25, and is 375 - 10 - 60 = 305 points wide,
    // which leaves 60 points on the right of the 375-point window.
    EXPECT_EQ(field()->frame(), (gfx::Rect{10, 25, 375 - 10 - 60, 34})) << "the search layout";
    EXPECT_FALSE(introShown());
    if (!c.keyboardUp) {
      enter("杯");
      loop.runUntilIdle();
      loop.runFor(0.5);
      ASSERT_FALSE(field()->isFirstResponder());
    }
    ASSERT_FALSE(search->tableView()->isHidden());

    // The table must hide at once, before any of the slide or fade animations run.
    search->cancelSearchWithCancelButton();
    EXPECT_TRUE(search->tableView()->isHidden()) << "at once";
    auto slide = field()->layer().animationForKey("position");
    ASSERT_NE(slide, nullptr);
    EXPECT_DOUBLE_EQ(slide->duration, c.duration);
    // The intro's texts are back at once, and fade in after 0.1 s over 0.3 s.
    EXPECT_FALSE(search->textLabel()->isHidden());
    auto fade = search->textLabel()->layer().animationForKey("opacity");
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->duration, 0.3);
    // At 0.09 s the fade is still inside its 0.1 s delay, so the presented opacity has not left 0.
    loop.runFor(0.09);
    EXPECT_DOUBLE_EQ(search->textLabel()->layer().presentation().opacity, 0);
    loop.runFor(0.5);
    EXPECT_TRUE(introShown());
    // Back in the intro layout, the field sits at x 32.5, 15 points under the detail label. The
    // cancel button's x of 375 puts it just past the right edge of the window.
    EXPECT_EQ(field()->frame().origin, (gfx::Point{32.5, search->detailTextLabel()->frame().maxY() + 15}));
    EXPECT_EQ(search->cancelButton()->frame().origin.x, 375);
  }
}

// Twelve rows give the list enough height under the drag from y 500 to y 300. Focus is given back
// to the field first, so only the drag can be what drops the keyboard.
TEST_F(GuessSearchTest, DraggingTheResultsDropsTheKeyboardAndKeepsTheSearchLayout) {
  rows = 12;
  search->showSearchTableView();
  enter("杯");
  loop.runUntilIdle();
  field()->becomeFirstResponder();
  loop.runFor(0.5);
  drag({187, 500}, {187, 300});
  loop.runFor(1);
  EXPECT_FALSE(field()->isFirstResponder());
  // The drag must not count as a cancel. The field stays in the search layout at (10, 25), and the
  // list keeps all 12 rows.
  EXPECT_FALSE(search->cancelButtnClicked());
  EXPECT_EQ(field()->frame().origin, (gfx::Point{10, 25}));
  EXPECT_TRUE(search->textLabel()->isHidden());
  EXPECT_FALSE(search->tableView()->isHidden());
  EXPECT_EQ(search->goodsViewModel()->dataSource().size(), 12u);
}

// In a 34-point-high rect the placeholder offset is a whole, positive number under 17, which is
// half the height. In a 6-point-high rect the offset is 0, which puts the placeholder at the top.
TEST_F(GuessSearchTest, ThePlaceholderSitsMidFieldOrAtTheTopOfAFieldTooLowForIt) {
  const double mid = field()->placeholderOffset({0, 0, 300, 34});
  EXPECT_GT(mid, 0);
  EXPECT_EQ(mid, std::ceil(mid)) << "whole points";
  EXPECT_LT(mid, 17);
  EXPECT_EQ(field()->placeholderOffset({0, 0, 300, 6}), 0);
}

// --- The kind chooser --------------------------------------------------------------------------

class GuessChooserTest : public kvtest::PinTestEnvironment {
 protected:
  // The window is opened for the given screen first, because the chooser takes its frame from the
  // window's bounds.
  std::shared_ptr<PhotoCategoryView> make(ui::ScreenModel model, kv::Text text, bool showNavbar) {
    openWindow(model);
    auto view = std::make_shared<PhotoCategoryView>(window->bounds(), photo(), std::move(text), showNavbar);
    window->addSubview(view);
    return view;
  }
};

// Each field of a case is one layout value. A bar top of 20 means a status bar and 0 means none.
// The line sits 44 points below the bar top and ends half a point lower. The column's gap is 15 on
// 320x480 and 30 elsewhere. A promptGap of 0 marks a case with no prompt label, and an empty
// prompt string counts as no prompt.
TEST_F(GuessChooserTest, TheColumnUnderThePromptOrAroundTheMiddleOnEachScreen) {
  struct Case {
    const char* name;
    ui::ScreenModel screen;
    kv::Text text;
    bool showNavbar;
    double barTop, gap, promptGap;
  };
  const Case cases[] = {
      {"small screen, prompt", ui::ScreenModel::Phone320x480, std::string("小麦\n照片中分享的是"), true, 20, 15, 20},
      {"prompt", ui::ScreenModel::Phone375x667, std::string("小麦\n照片中分享的是"), true, 20, 30, 50},
      {"no prompt", ui::ScreenModel::Phone375x667, std::nullopt, true, 20, 30, 0},
      {"empty prompt, no status bar", ui::ScreenModel::Phone375x667, std::string(), false, 0, 30, 0},
      {"small screen, no prompt", ui::ScreenModel::Phone320x480, std::nullopt, true, 20, 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = make(c.screen, c.text, c.showNavbar);
    const double H = view->bounds().height();
    const double lineBottom = c.barTop + 44.5;
    EXPECT_EQ(view->line()->frame().minY(), c.barTop + 44);
    EXPECT_DOUBLE_EQ(view->backButton()->frame().midY(), c.barTop + 22);
    EXPECT_DOUBLE_EQ(view->titleLabel()->frame().midY(), c.barTop + 22);
    const auto useful = view->usefulButton()->frame(), edible = view->edibleButton()->frame(),
               other = view->otherButton()->frame();
    if (c.promptGap > 0) {
      ASSERT_NE(view->textLabel(), nullptr);
      EXPECT_EQ(view->textLabel()->frame().minY(), lineBottom + c.promptGap);
      EXPECT_EQ(useful.minY(), view->textLabel()->frame().maxY() + 20);
    } else {
      EXPECT_EQ(view->textLabel(), nullptr);
      // With no prompt, the middle button is centred in the height left under the line. On the
      // 667-point-high view with a status bar this gives 64.5 + (667 - 44 - 90) / 2 = 331.
      EXPECT_DOUBLE_EQ(edible.minY(), lineBottom + (H - 44 - 90) / 2);
    }
    EXPECT_DOUBLE_EQ(edible.minY(), useful.maxY() + c.gap);
    EXPECT_DOUBLE_EQ(other.minY(), edible.maxY() + c.gap);
    view->removeFromSuperview();
  }
}

// Tapping a kind before any block is set does nothing, and the view stays shown.
TEST_F(GuessChooserTest, AKindIsAnsweredBeforeTheFadeAndTheViewComesBackOnlyWithItsAlpha) {
  auto view = make(ui::ScreenModel::Phone375x667, std::string("小麦\n照片中分享的是"), true);
  // Without a block a kind does nothing.
  view->startShowWithAnimated(false);
  loop.runFor(1);
  view->usefulButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(1);
  EXPECT_FALSE(view->isHidden());

  std::vector<std::pair<long, bool>> answers;  // with whether the view was still fully shown
  // Each answer also records whether the view was still fully shown at that moment, meaning not
  // hidden, at alpha 1, and with no opacity animation. The later checks use this to show that the
  // answer comes before the fade.
  view->setPhotoCategorySelectBlock([&](long kind) {
    answers.emplace_back(kind, !view->isHidden() && view->alpha() == 1 && !view->layer().animationForKey("opacity"));
  });
  view->usefulButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  // The useful button answers kind 2 at once, while the view is still fully shown. The view hides
  // within 0.25 s and stays in its superview.
  EXPECT_EQ(answers, (std::vector<std::pair<long, bool>>{{2, true}}));
  EXPECT_FALSE(view->isHidden()) << "fading";
  loop.runFor(0.25);
  EXPECT_TRUE(view->isHidden());
  EXPECT_NE(view->superview(), nullptr) << "kept for another show";

  // A plain show after the animated hide leaves it clear until its alpha is set back.
  view->startShowWithAnimated(false);
  loop.runFor(1);
  EXPECT_FALSE(view->isHidden());
  // A plain show after the animated hide unhides the view but leaves its alpha at 0. Setting the
  // alpha back to 1 also makes the button visible again.
  EXPECT_EQ(view->alpha(), 0);
  view->setAlpha(1);
  EXPECT_EQ(view->usefulButton()->alpha(), 1);

  // The back button answers kind 0, takes the view out of its superview at once and empties its
  // subviews.
  view->backButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(answers.back(), (std::pair<long, bool>{0, true}));
  EXPECT_EQ(view->superview(), nullptr) << "back takes it away at once";
  EXPECT_TRUE(view->subviews().empty());
}

// --- The pin view ------------------------------------------------------------------------------

class GuessPinViewTest : public kvtest::PinTestEnvironment {
 protected:
  void build(ui::ScreenModel model) {
    openWindow(model);
    auto picture = std::make_shared<kv::PictureModel>();
    picture->owner = std::make_shared<kv::UserModel>();
    picture->owner->username = "小麦";
    // The owner's username is the first line of the tip, as the later text checks expect.
    view = std::make_shared<PicturePinView>(window->bounds(), picture);
    window->addSubview(view);
    // Each pin action is recorded as a pair of whether it was a submit and the point it reported.
    view->setPinActionEvent([this](bool submit, gfx::Point p) { actions.emplace_back(submit, p); });
  }
  // This is the distance from the bottom of the photo to the top of the tip.
  double tipGap() const { return view->tipLabel()->frame().minY() - view->imageView()->frame().maxY(); }
  // The argument is a byte offset into the UTF-8 text. Offset 0 falls in the owner's name, and
  // size() - 1 falls in the closing quote that follows a picked title.
  double sizeAt(size_t byte) const { return view->tipLabel()->attributedText()->attributesAt(byte).font->pointSize(); }

  std::shared_ptr<PicturePinView> view;
  std::vector<std::pair<bool, gfx::Point>> actions;
};

// On 320x480 the tip shrinks to a 10-point base, a 13-point title, 3-point line spacing, and gaps
// of 10 before a pick and 2 after. The other screens use 13, 18, 7, 20 and 40. Before a pick the
// text ends in an empty third line, and the badge and the modify button are hidden.
TEST_F(GuessPinViewTest, TipsFontsAndGapsOnASmallScreenAndOthers) {
  struct Case {
    ui::ScreenModel screen;
    double base, title, spacing, gapBefore, gapAfter;
  };
  for (const Case& c :
       {Case{ui::ScreenModel::Phone320x480, 10, 13, 3, 10, 2}, Case{ui::ScreenModel::Phone320x568, 13, 18, 7, 20, 40},
        Case{ui::ScreenModel::Phone375x667, 13, 18, 7, 20, 40}}) {
    build(c.screen);
    SCOPED_TRACE(view->bounds().height());
    EXPECT_EQ(view->tipLabel()->text(), "小麦\n照片中分享的好物是\n");
    EXPECT_EQ(sizeAt(0), c.base);
    EXPECT_EQ(view->tipLabel()->attributedText()->paragraphStyle().lineSpacing, c.spacing);
    EXPECT_EQ(tipGap(), c.gapBefore);
    EXPECT_TRUE(view->pinFinishedButton()->isHidden());
    EXPECT_TRUE(view->modifyButton()->isHidden());

    view->handlePinSelectedCompletion(std::string("头戴式耳机"));
    EXPECT_EQ(view->tipLabel()->text(), "小麦\n照片中分享的好物是\n“头戴式耳机”");
    EXPECT_EQ(sizeAt(0), c.base);
    EXPECT_EQ(sizeAt(view->tipLabel()->text().size() - 1), c.title);
    EXPECT_EQ(tipGap(), c.gapAfter);
    // After a pick, the modify button spans the full width in the bottom 44 points of the view.
    EXPECT_EQ(view->modifyButton()->frame(), (gfx::Rect{0, view->bounds().height() - 44, view->bounds().width(), 44}));
    view->removeFromSuperview();
  }
}

// After a pick the whole tip, title included, lies between the photo and "嗯，提交", on the
// smallest screen (where its lines close up and a long title keeps to one line) and the largest.
TEST_F(GuessPinViewTest, ThePickedTitleStaysClearOfTheSubmitButton) {
  const std::string longTitle = "北欧风格实木手工打磨带抽屉的小号床头柜";
  for (auto screen : {ui::ScreenModel::Phone320x480, ui::ScreenModel::Phone414x736}) {
    for (const std::string& title : {std::string("头戴式耳机"), longTitle}) {
      build(screen);
      SCOPED_TRACE(std::to_string(int(view->bounds().height())) + " " + title);
      view->handlePinSelectedCompletion(title);
      const gfx::Rect tip = view->tipLabel()->frame();
      // The tip must lie between the bottom of the photo and the top of the modify button.
      EXPECT_GE(tip.minY(), view->imageView()->frame().maxY());
      EXPECT_LE(tip.maxY(), view->modifyButton()->frame().minY());
      // Every line the tip holds is shown: the owner, the fixed line and the title's start.
      const auto shown = gfx::measureText(view->tipLabel()->attributedText().value(), tip.size,
                                          view->tipLabel()->numberOfLines());
      EXPECT_GE(shown.lineCount, 3);
      EXPECT_LE(shown.size.height, tip.height() + 0.5);
      // The snapshot name holds the screen height and the title's byte count, so each screen and
      // title pair gets its own file.
      kvtest::snapshot(
          *window, scratch("snapshots"),
          "guess-tip-" + std::to_string(int(view->bounds().height())) + "-" + std::to_string(title.size()) + ".png");
      view->removeFromSuperview();
    }
  }
}

// The badge is uppercased for Latin text, as "lamy" gives "L". An empty or absent title still
// shows the badge, but with no title on it.
TEST_F(GuessPinViewTest, TheBadgeShowsTheTitlesFirstCharacterAndNothingForNoTitle) {
  build(ui::ScreenModel::Phone375x667);
  struct Case {
    kv::Text title;
    const char* badge;
    const char* lastLine;
  };
  for (const Case& c :
       {Case{std::string("lamy 钢笔"), "L", "“lamy 钢笔”"}, Case{std::string("头戴式耳机"), "头", "“头戴式耳机”"},
        Case{std::string(""), "", ""}, Case{std::nullopt, "", ""}}) {
    SCOPED_TRACE(c.badge);
    view->handlePinSelectedCompletion(c.title);
    EXPECT_FALSE(view->pinFinishedButton()->isHidden());
    EXPECT_EQ(view->pinFinishedButton()->titleForState(ui::ControlStates::Normal).value_or(""), c.badge);
    const std::string tip = view->tipLabel()->text();
    // Only the part after the last newline is taken. For an empty or absent title the tip ends
    // with a newline, so that part is empty.
    EXPECT_EQ(tip.substr(tip.rfind('\n') + 1), c.lastLine);
  }
}

TEST_F(GuessPinViewTest, OnlyAMovingPanDragsTheBadgeKeptWhollyOnThePhoto) {
  build(ui::ScreenModel::Phone375x667);
  view->handlePinSelectedCompletion(std::string("头戴式耳机"));
  const auto badge = view->pinFinishedButton();
  const gfx::Size size = badge->bounds().size;
  // This is the badge's centre in window coordinates. It is computed again at each call, so it
  // follows the badge after every drag.
  auto onScreen = [&] { return badge->convertPoint({size.width / 2, size.height / 2}, nullptr); };
  // On the 375-point-wide photo, the middle is at 375 / 2 = 187.5 on both axes.
  EXPECT_EQ(badge->center(), (gfx::Point{187.5, 187.5})) << "the photo's middle";

  // A move just past the pan's threshold begins it: nothing moves yet; the next one does.
  const gfx::Point start = onScreen();
  touch(ui::Touch::Phase::Began, start);
  loop.runFor(0.016);
  // The first move of 11 points only begins the pan, so the badge stays put. The next move then
  // applies the whole offset from touch-down: (187.5 + 30, 187.5 - 40) = (217.5, 147.5).
  touch(ui::Touch::Phase::Moved, {start.x + 11, start.y});
  EXPECT_EQ(badge->center(), (gfx::Point{187.5, 187.5}));
  loop.runFor(0.016);
  touch(ui::Touch::Phase::Moved, {start.x + 30, start.y - 40});
  EXPECT_EQ(badge->center(), (gfx::Point{217.5, 147.5})) << "from where the finger came down";
  touch(ui::Touch::Phase::Ended, {start.x + 30, start.y - 40});

  struct Case {
    const char* edge;
    gfx::Point to;  // in the photo
    gfx::Point expected;
  };
  // Each target lies past an edge, and each expected centre is held half the badge's size inside
  // that edge. The corner case is held on both axes.
  const double side = 375;
  const Case cases[] = {
      {"left", {-200, 140}, {size.width / 2, 140}},
      {"right", {side + 200, 140}, {side - size.width / 2, 140}},
      {"top", {200, -300}, {200, size.height / 2}},
      {"bottom", {200, side + 300}, {200, side - size.height / 2}},
      {"bottom left corner", {-50, side + 50}, {size.width / 2, side - size.height / 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    const gfx::Point from = onScreen();
    const gfx::Point at = badge->center();
    // The finger moves by the distance from the badge's centre to the target, so the badge would
    // land on `c.to` if it were not held inside the photo.
    drag(from, {from.x + c.to.x - at.x, from.y + c.to.y - at.y});
    loop.runFor(0.1);
    EXPECT_EQ(badge->center(), c.expected);
    EXPECT_EQ(view->pinPosition(), c.expected);
    // The submission reports where the badge stands.
    view->modifyButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back(), (std::pair<bool, gfx::Point>{true, c.expected}));
  }
}

}  // namespace
