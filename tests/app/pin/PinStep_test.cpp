// The owner pin step against the development server: "下一步" at once and after a pick, the kind
// chooser opening the search, empty cancels before and after a pick, a goods change from the
// publish form, the pin text, back, and the panel leaving with the screen; the chooser's layout
// and answer; the pin view's drops, drags, badge and tips; and snapshots on two screens.
#include "pin/PinPhotoViewController.h"

#include <gtest/gtest.h>

#include "Managers/AppConstants.h"
#include "base/BaseViewController.h"
#include "base/EmptyState.h"
#include "pin/SelectPhotoCategoryView.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/navigation_bar.h"
#include "platform/ui/core/keyboard.h"
#include "publish/SendPhotoViewController.h"
#include "services/analytics/analytics_reporter.h"
#include "tests/app/pin/pin_test_env.h"

namespace {

using fnd::Value;
using kv::PinPhotoContentView;
using kv::PinPhotoViewController;
using kv::ProductTypeView;

// This is the tint of the opaque navigation bar in `open`.
constexpr gfx::Color kCameraColor = gfx::Color::rgb(22, 18, 17);

// Writes down the page views begun and ended.
class PageLog : public svc::AnalyticsReporter {
 public:
  void startWithAppKey(const std::string&, int, std::optional<std::string>) override {}
  void updateOnlineConfig() override {}
  std::optional<std::string> onlineParameter(std::string_view) const override { return std::nullopt; }
  void checkUpdate() override {}
  void beginLogPageView(const std::string& name) override { pages.push_back("+" + name); }
  void endLogPageView(const std::string& name) override { pages.push_back("-" + name); }
  void event(const std::string&) override {}
  std::vector<std::string> pages;
};

class PinStepTest : public kvtest::PinTestEnvironment {
 protected:
  // Every test starts on the 375x667 screen. Tests that need another screen call `open` again.
  void SetUp() override {
    PinTestEnvironment::SetUp();
    open(ui::ScreenModel::Phone375x667);
  }

  // The pin step pushed on a camera-like navigation controller (opaque dark bar, hidden status
  // bar) on a screen of `model`, its chooser faded in.
  void open(ui::ScreenModel model, kv::Text text = std::string("今日份早餐")) {
    // A new PageLog is made shared on each call, so `pages` holds only the page events since this
    // open.
    openWindow(model);
    pages = std::make_shared<PageLog>();
    svc::AnalyticsReporter::setShared(pages);
    auto camera = std::make_shared<kv::BaseViewController>();
    camera->setTitle("相机");
    navigation = ui::NavigationController::withRootViewController(camera);
    auto bar = navigation->navigationBar();
    bar->setTranslucent(false);
    bar->setBarTintColor(kCameraColor);
    ui::BarTitleTextAttributes title;
    title.font = gfx::Font::systemFont(18);
    title.foregroundColor = gfx::Color::rgb(180, 170, 163);
    bar->setTitleTextAttributes(title);
    window->setRootViewController(navigation);
    window->setStatusBarHidden(true);
    screen = std::make_shared<PinPhotoViewController>(photo(), std::move(text));
    // The pin step is pushed without animation onto the camera root. The one-second run lets its
    // chooser finish fading in.
    navigation->pushViewController(screen, false);
    loop.runFor(1);
  }

  double width() const { return window->bounds().width(); }
  std::shared_ptr<PinPhotoContentView> pinView() const { return screen->contentView(); }
  // A point of the photo in the window.
  gfx::Point onPhoto(gfx::Point p) const {
    // Layout is run first, so the conversion uses current frames.
    window->layoutIfNeeded();
    return pinView()->imageView()->convertPoint(p, nullptr);
  }
  gfx::Point centreOf(const ui::View& view) const {
    window->layoutIfNeeded();
    return view.convertPoint({view.bounds().width() / 2, view.bounds().height() / 2}, nullptr);
  }
  void tapNext() {
    auto item = screen->navigationItem()->rightBarButtonItem();
    // A failing ASSERT in a void helper returns only from the helper. The calling test keeps
    // going, and its later checks then fail.
    ASSERT_TRUE(item && item->customView());
    tap(centreOf(*item->customView()));
    loop.runFor(1);
  }
  void choose(const std::string& title) {
    auto chooser = screen->productTypeView();
    ASSERT_TRUE(chooser);
    // "餐饮" taps the edible button, and any other title taps the useful button.
    tap(centreOf(*(title == "餐饮" ? chooser->edibleButton() : chooser->usefulButton())));
    loop.runFor(1);
  }
  std::shared_ptr<kv::SendPhotoViewController> form() const {
    // This is null when the top controller is not the publish form.
    return std::dynamic_pointer_cast<kv::SendPhotoViewController>(navigation->topViewController());
  }
  std::shared_ptr<kv::GoodsSearchView> panel() const { return screen->goodsSearchView(); }
  // The panel counts as shown only when it exists, is in a view tree and sits at y 0.
  bool panelShown() const { return panel() && panel()->superview() && panel()->frame().origin.y == 0; }
  void submit(const std::string& text) {
    auto field = panel()->searchBar()->textField();
    field->becomeFirstResponder();
    field->setText(text);
    field->pressReturn();
    loop.runUntilIdle();
  }
  void tapRow(int row) {
    // Rows start at y 64 and are 55 points apart, and each tap lands 27 points into its row. Row 0
    // is tapped at y 91, and row 2 at y 64 + 110 + 27 = 201.
    tap({width() / 2, 64 + 55.0 * row + 27});
    loop.runFor(1);
  }
  void tapCancel() {
    auto bar = panel()->searchBar();
    tap(centreOf(*bar->cancelButton()));
    loop.runFor(1);
  }
  std::string badge() const {
    return pinView()->pinFinishedButton()->titleForState(ui::ControlStates::Normal).value_or("");
  }
  kv::Text goodsTitle(int row) const {
    // The static cast takes each data source item to be a GoodsModel.
    return std::static_pointer_cast<kv::GoodsModel>(panel()->goodsViewModel()->dataSource().at(row))->title;
  }

  std::shared_ptr<ui::NavigationController> navigation;
  std::shared_ptr<PinPhotoViewController> screen;
  std::shared_ptr<PageLog> pages;
};

// --- The step --------------------------------------------------------------------------------

TEST_F(PinStepTest, NextAtOnceHandsOnKindThreeNoGoodsNoPinTextAndTheMiddleOfThePhoto) {
  // On both screens, "下一步" with no choice hands on kind 3, no goods, no pin text, and the photo's
  // middle at (width / 2, width / 2). No search is requested.
  for (auto model : {ui::ScreenModel::Phone375x667, ui::ScreenModel::Phone320x480}) {
    open(model);
    SCOPED_TRACE(width());
    EXPECT_EQ(screen->title(), "记录消费");
    ASSERT_TRUE(screen->productTypeView()) << "the chooser is up";
    tapNext();
    auto next = form();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->image(), screen->image());
    EXPECT_EQ(next->photoTitle(), "今日份早餐");
    EXPECT_EQ(next->pinText(), std::nullopt);
    EXPECT_EQ(next->pinPosition(), (gfx::Point{width() / 2, width() / 2}));
    EXPECT_EQ(next->goodsType(), 3);
    EXPECT_EQ(next->goodsModel(), nullptr);
    EXPECT_EQ(next->title(), "分享");
    EXPECT_TRUE(relay.requests(kSearchPath).empty());
  }
}

// A case with 1 request is dining, which loads a list as soon as its search opens. A case with 0
// requests is shopping, which opens an empty search waiting for a keyword.
TEST_F(PinStepTest, DiningOpensTheSearchAlreadyLoadingAndShoppingAnEmptyOne) {
  struct Case {
    const char* kind;
    long goodsType;
    const char* placeholder;
    size_t requests;
    const char* tip;
  };
  const Case cases[] = {
      {"餐饮", 1, "输入用餐地点", 1, "点击美食对应的位置\n告诉大家在哪儿吃的吧"},
      {"购物", 2, "输入好物名称", 0, "点击好物对应的位置\n告诉大家你用的是什么吧"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    open(ui::ScreenModel::Phone375x667);
    relay.clear();
    auto chooser = screen->productTypeView();
    ASSERT_TRUE(chooser);
    tap(centreOf(*(c.goodsType == 1 ? chooser->edibleButton() : chooser->usefulButton())));
    // The test's own reference is dropped, so the local no longer holds the chooser.
    chooser.reset();
    // The panel is on its way at once, the list loading for dining.
    ASSERT_TRUE(panel());
    EXPECT_EQ(panel()->goodsType(), c.goodsType);
    EXPECT_EQ(panel()->searchBar()->placeholder(), c.placeholder);
    auto loading = kv::loadingBackgroundView(*panel()->tableView());
    ASSERT_TRUE(loading);
    // The loading view shows at once only for dining.
    EXPECT_EQ(!loading->loadingView()->isHidden(), c.requests == 1);
    loop.runFor(1);
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(ui::Keyboard::main().isVisible());
    EXPECT_EQ(relay.requests(kSearchPath).size(), c.requests);
    EXPECT_EQ(panel()->goodsViewModel()->dataSource().empty(), c.requests == 0);
    EXPECT_EQ(screen->goodsType(), c.goodsType);
    EXPECT_EQ(pinView()->goodsType(), c.goodsType);
    EXPECT_EQ(pinView()->tipLabel()->text(), c.tip);
    EXPECT_FALSE(screen->productTypeView()) << "the chooser answered once and went";
    // The page log must hold exactly the pin page's begin and the search page's begin. The chooser
    // adds no page of its own.
    EXPECT_EQ(pages->pages, (std::vector<std::string>{"+PinView", "+拍照搜索view"}));
    // While the panel is up, the status bar is shown with light content. The pick below hides it
    // again.
    EXPECT_EQ(window->statusBarStyle(), ui::StatusBarStyle::LightContent);
    EXPECT_FALSE(window->isStatusBarHidden());
  }
}

TEST_F(PinStepTest, APickThenNextHandsOnTheItemAndThePinTextIsTheLastSubmittedKeyword) {
  choose("餐饮");
  const kv::Text picked = goodsTitle(0);
  tapRow(0);
  EXPECT_FALSE(panelShown());
  EXPECT_TRUE(window->isStatusBarHidden());
  EXPECT_EQ(pages->pages.back(), "-拍照搜索view");
  ASSERT_TRUE(screen->selectedGoodsModel());
  EXPECT_EQ(screen->selectedGoodsModel()->title, picked);
  EXPECT_FALSE(pinView()->pinFinishedButton()->isHidden());
  EXPECT_EQ(badge(), PinPhotoContentView::badgeInitial(picked));
  EXPECT_FALSE(pinView()->modifyButton()->isHidden());

  tapNext();
  ASSERT_TRUE(form());
  EXPECT_EQ(form()->goodsModel(), screen->selectedGoodsModel());
  EXPECT_EQ(form()->goodsType(), 1);
  // The photo was never touched, so the pin is still at the middle of the 375-point photo.
  EXPECT_EQ(form()->pinPosition(), (gfx::Point{187.5, 187.5})) << "the photo was never touched";
  EXPECT_EQ(form()->pinText(), std::nullopt) << "the nearby list needs no keyword";
  navigation->popViewController(false);
  loop.runFor(1);

  // "修改" opens the search again; two keywords, then a pick: the last keyword goes on.
  tap(centreOf(*pinView()->modifyButton()));
  loop.runFor(1);
  ASSERT_TRUE(panelShown());
  submit("面");
  submit("茶");
  // The empty Return leaves both the last keyword and the earlier pick as they were.
  submit("");  // the search key with an empty field answers (none, none): nothing changes
  EXPECT_EQ(panel()->keywords(), "茶");
  EXPECT_EQ(screen->selectedGoodsModel()->title, picked) << "an empty answer after a pick keeps it";
  // A tap on the badge also reopens the search, as the modify button did.
  tap(centreOf(*pinView()->pinFinishedButton()));
  loop.runFor(1);
  ASSERT_TRUE(panelShown());
  const kv::Text tea = goodsTitle(0);
  ASSERT_NE(tea.value_or("").find("茶"), std::string::npos);
  tapRow(0);
  EXPECT_EQ(screen->selectedGoodsModel()->title, tea);
  EXPECT_EQ(badge(), PinPhotoContentView::badgeInitial(tea));
  tapNext();
  ASSERT_TRUE(form());
  EXPECT_EQ(form()->pinText(), "茶");
  EXPECT_EQ(form()->goodsModel()->title, tea);
}

// Before a pick, an empty cancel puts the pin view back to its start: pin and badge hidden, the
// tip mark shown and the click count at 0. The search page's end is logged.
TEST_F(PinStepTest, AnEmptyCancelBeforeAPickResetsThePinViewAndAfterAPickKeepsIt) {
  choose("购物");
  tapCancel();
  EXPECT_FALSE(panelShown());
  EXPECT_TRUE(pinView()->pinButton()->isHidden());
  EXPECT_TRUE(pinView()->pinFinishedButton()->isHidden());
  EXPECT_FALSE(pinView()->tipImageView()->isHidden());
  EXPECT_EQ(pinView()->pinButtonClickTimes(), 0);
  EXPECT_EQ(pages->pages, (std::vector<std::string>{"+PinView", "+拍照搜索view", "-拍照搜索view"}));

  // A drop opens the search again by itself; a cancel with text answers nothing.
  tap(onPhoto({100, 120}));
  loop.runFor(1);
  ASSERT_TRUE(panelShown());
  submit("杯");
  // A cancel with text in the field hides the panel without answering. The pin stays, and no page
  // end is logged.
  tapCancel();
  EXPECT_FALSE(panelShown());
  EXPECT_FALSE(pinView()->pinButton()->isHidden()) << "the dropped pin stays";
  EXPECT_EQ(pinView()->pinPosition(), (gfx::Point{100, 120}));
  EXPECT_EQ(pages->pages.back(), "+拍照搜索view") << "no answer, the page runs on";

  // A tap on the pin opens it again; a pick puts the badge where the pin was.
  tap(onPhoto({100, 120}));
  loop.runFor(1);
  ASSERT_TRUE(panelShown());
  tapRow(0);
  ASSERT_TRUE(screen->selectedGoodsModel());
  EXPECT_EQ(pinView()->pinFinishedButton()->center(), (gfx::Point{100, 120}));
  const auto picked = screen->selectedGoodsModel();

  // After the pick, an empty cancel keeps it: the user clears the field and cancels.
  tap(centreOf(*pinView()->modifyButton()));
  loop.runFor(1);
  ASSERT_TRUE(panelShown());
  auto field = panel()->searchBar()->textField();
  ASSERT_TRUE(field->isFirstResponder());
  while (!field->text().empty()) field->deleteBackward();
  ASSERT_EQ(panel()->searchBar()->text(), "");
  tapCancel();
  EXPECT_FALSE(panelShown());
  EXPECT_EQ(pages->pages.back(), "-拍照搜索view");
  // An empty cancel after a pick ends the page but keeps the same item, the badge and the hidden
  // tip mark.
  EXPECT_EQ(screen->selectedGoodsModel(), picked);
  EXPECT_FALSE(pinView()->pinFinishedButton()->isHidden());
  EXPECT_TRUE(pinView()->tipImageView()->isHidden());
}

TEST_F(PinStepTest, AGoodsChangeFromTheFormTakesTheItemAndClearsThePanelsTick) {
  choose("餐饮");
  tapRow(1);
  ASSERT_TRUE(panel()->tableView()->indexPathForSelectedRow());
  auto center = fnd::NotificationCenter::defaultCenter();
  // A post with no item changes nothing, so the row picked in the list keeps its tick.
  center->post(kv::NotifitionSendUpdateGoods);  // without an item: nothing
  EXPECT_TRUE(panel()->tableView()->indexPathForSelectedRow());

  auto changed = kv::GoodsModel::fromJSON({{"id", "g999"}, {"title", "mojito 小酒馆"}});
  ASSERT_TRUE(changed.ok());
  // The item sent with the post becomes the selection, and its badge is "M". The picked line uses
  // the dining kind's wording, and the tick in the list is cleared.
  center->post(kv::NotifitionSendUpdateGoods, std::shared_ptr<kv::GoodsModel>(*changed));
  EXPECT_EQ(screen->selectedGoodsModel(), *changed);
  EXPECT_EQ(badge(), "M");
  EXPECT_EQ(pinView()->tipLabel()->text(), "你所分享的是\n“mojito 小酒馆”");
  EXPECT_FALSE(panel()->tableView()->indexPathForSelectedRow());
  tapNext();
  ASSERT_TRUE(form());
  EXPECT_EQ(form()->goodsModel(), *changed);
}

TEST_F(PinStepTest, BackForgetsTheSavedDescriptionAndThePanelLeavesTheWindowWithTheScreen) {
  choose("购物");
  submit("杯");
  tapRow(0);
  auto defaults = fnd::UserDefaults::standard();
  defaults->setObject(kv::UDKeyNameSendText, "早餐真香");
  ASSERT_EQ(defaults->stringForKey(kv::UDKeyNameSendText), "早餐真香");
  // Weak references let the test check after back that nothing else keeps the panel or the screen
  // alive.
  std::weak_ptr<kv::GoodsSearchView> weakPanel = panel();
  std::weak_ptr<PinPhotoViewController> weakScreen = screen;
  ASSERT_TRUE(weakPanel.lock()->superview());

  auto back = screen->navigationItem()->leftBarButtonItem();
  ASSERT_TRUE(back && back->customView());
  tap(centreOf(*back->customView()));
  // The test drops its own reference, so the expiry check below can show that the screen was
  // released.
  screen.reset();
  loop.runFor(1);
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  // Back removes the saved description from the user defaults and logs the pin page's end.
  EXPECT_EQ(defaults->stringForKey(kv::UDKeyNameSendText), std::nullopt);
  EXPECT_EQ(pages->pages.back(), "-PinView");
  EXPECT_TRUE(weakScreen.expired()) << "nothing keeps the screen";
  for (const auto& view : window->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<kv::GoodsSearchView>(view));
  // If the panel is still alive, it must be out of the window with its subviews emptied.
  if (auto left = weakPanel.lock()) {
    EXPECT_FALSE(left->superview());
    EXPECT_TRUE(left->subviews().empty());
  }
}

// --- The chooser -----------------------------------------------------------------------------

TEST_F(PinStepTest, TheChooserPlacesShoppingAboveTheMiddleAndDiningBelowItUnderThePrompt) {
  struct Case {
    ui::ScreenModel model;
    kv::Text text;
    double lineSpacing;
  };
  const Case cases[] = {
      {ui::ScreenModel::Phone375x667, std::string("选择你要记录的消费类型"), 6},
      {ui::ScreenModel::Phone320x480, std::string("选择你要记录的消费类型"), 7},
      {ui::ScreenModel::Phone414x736, std::string("选择你要记录的消费类型"), 6},
      {ui::ScreenModel::Phone375x667, std::string(), 0},
      {ui::ScreenModel::Phone375x667, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    openWindow(c.model);
    const double side = window->bounds().width();
    SCOPED_TRACE(std::to_string(side) + " " + c.text.value_or("(none)"));
    auto chooser = std::make_shared<ProductTypeView>(gfx::Rect{0, 0, side, side}, photo(), c.text);
    // The chooser starts hidden until it is shown.
    EXPECT_TRUE(chooser->isHidden());
    EXPECT_EQ(chooser->usefulButton()->frame(), (gfx::Rect{(side - 90) / 2, side / 2 - 97, 90, 90}));
    EXPECT_EQ(chooser->edibleButton()->frame(), (gfx::Rect{(side - 90) / 2, side / 2 + 8, 90, 90}));
    EXPECT_EQ(chooser->usefulButton()->titleForState(ui::ControlStates::Normal), "购物");
    EXPECT_EQ(chooser->edibleButton()->titleForState(ui::ControlStates::Normal), "餐饮");
    EXPECT_EQ(chooser->usefulButton()->superview(), chooser->blurView().get());
    if (!c.lineSpacing) {
      EXPECT_FALSE(chooser->textLabel());
      continue;
    }
    auto prompt = chooser->textLabel();
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(prompt->attributedText());
    // The prompt's line spacing is 7 on the 320-point screen and 6 on the others. It ends 20
    // points above the useful button, is centred, and keeps at least 20 points from each side.
    EXPECT_EQ(prompt->attributedText()->paragraphStyle().lineSpacing, c.lineSpacing);
    EXPECT_DOUBLE_EQ(prompt->frame().maxY(), chooser->usefulButton()->frame().minY() - 20);
    EXPECT_DOUBLE_EQ(prompt->center().x, side / 2);
    EXPECT_LE(prompt->frame().width(), side - 40);
  }
  // The pin step's square on the 375-point phone.
  openWindow(ui::ScreenModel::Phone375x667);
  ProductTypeView square({0, 0, 375, 375}, photo(), std::string("选择你要记录的消费类型"));
  // On the 375-point square, 187.5 - 97 = 90.5 and 187.5 + 8 = 195.5.
  EXPECT_EQ(square.usefulButton()->frame().minY(), 90.5);
  EXPECT_EQ(square.edibleButton()->frame().minY(), 195.5);
}

TEST_F(PinStepTest, TheChooserAnswersBeforeItFadesAndIsGoneAFractionOfASecondLaterAndWithoutABlockStays) {
  auto host = std::make_shared<ui::View>(window->bounds());
  window->addSubview(host);
  auto chooser = std::make_shared<ProductTypeView>(gfx::Rect{0, 0, 375, 375}, photo(), std::string("选"));
  host->addSubview(chooser);
  chooser->startShowWithAnimated(true);
  loop.runFor(1);
  EXPECT_FALSE(chooser->isHidden());
  EXPECT_EQ(chooser->usefulButton()->alpha(), 1);

  // No block: taps do nothing and the chooser stays.
  chooser->usefulButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(1);
  EXPECT_EQ(chooser->superview(), host.get());
  EXPECT_EQ(chooser->alpha(), 1);

  std::vector<long> answers;
  double alphaWhenTold = -1;
  chooser->setProductTypeSelectBlock([&](long kind) {
    answers.push_back(kind);
    // The presented opacity is read inside the block, which shows whether the answer came before
    // the fade began.
    alphaWhenTold = chooser->layer().presentation().opacity;
  });
  // A button tagged 1003 is passed straight to the press handler. It must give no answer, because
  // only the two kinds answer.
  auto other = ProductTypeView::categoryButtonWithTitle("其他", "photo_category_other");
  other->setTag(1003);
  chooser->categoryButtonPressed(*other);
  EXPECT_TRUE(answers.empty()) << "only the two kinds answer";

  chooser->edibleButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(answers, std::vector<long>{1});
  EXPECT_EQ(alphaWhenTold, 1) << "told before the fade";
  EXPECT_EQ(chooser->superview(), host.get());
  // The chooser is still in its host at 0.29 s and gone at 0.31 s, with its subviews emptied.
  loop.runFor(0.29);
  EXPECT_EQ(chooser->superview(), host.get());
  loop.runFor(0.02);
  EXPECT_EQ(chooser->superview(), nullptr);
  EXPECT_TRUE(chooser->subviews().empty());
}

TEST_F(PinStepTest, TheThreeKindChooserLinesUpItsButtonsAndAnswersEachKind) {
  struct Case {
    ui::ScreenModel model;
    double gap;
  };
  for (const Case& c : {Case{ui::ScreenModel::Phone375x667, 25}, Case{ui::ScreenModel::Phone414x736, 30},
                        Case{ui::ScreenModel::Phone320x480, 10}, Case{ui::ScreenModel::Phone320x568, 10}}) {
    openWindow(c.model);
    const gfx::Rect bounds = window->bounds();
    SCOPED_TRACE(bounds.height());
    auto chooser = std::make_shared<kv::SelectPhotoCategoryView>(bounds);
    window->addSubview(chooser);
    EXPECT_EQ(chooser->edibleButton()->center(), (gfx::Point{bounds.width() / 2, bounds.height() / 2}));
    EXPECT_DOUBLE_EQ(chooser->edibleButton()->frame().minX() - chooser->usefulButton()->frame().maxX(), c.gap);
    EXPECT_DOUBLE_EQ(chooser->otherButton()->frame().minX() - chooser->edibleButton()->frame().maxX(), c.gap);
    std::vector<long> answers;
    chooser->setSelectedPhotoCategoryBlock([&](long kind) { answers.push_back(kind); });
    for (const auto& button : {chooser->edibleButton(), chooser->usefulButton(), chooser->otherButton()}) {
      // The chooser is shown again before each tap. After 0.25 s it is hidden with its alpha back
      // at 1, ready for the next show. The edible, useful and other buttons answer 1, 2 and 3 in
      // that order.
      chooser->showWithAnimated(false);
      button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
      loop.runFor(0.25);
      EXPECT_TRUE(chooser->isHidden());
      EXPECT_EQ(chooser->alpha(), 1);
    }
    EXPECT_EQ(answers, (std::vector<long>{1, 2, 3}));
    chooser->removeFromSuperview();
  }
}

// --- The pin view ----------------------------------------------------------------------------

class PinViewTest : public kvtest::PinTestEnvironment {
 protected:
  void SetUp() override {
    PinTestEnvironment::SetUp();
    build(ui::ScreenModel::Phone375x667, 2);
  }
  // The actions are cleared on each build, so a rebuilt view starts with none.
  void build(ui::ScreenModel model, long kind) {
    openWindow(model);
    view = std::make_shared<PinPhotoContentView>(window->bounds(), photo(), kind);
    window->addSubview(view);
    actions.clear();
    view->setPinActionEvent([this](gfx::Point p) { actions.push_back(p); });
  }
  // This converts a point of the photo to window coordinates before the tap.
  void tapPhoto(gfx::Point p) { tap(view->imageView()->convertPoint(p, nullptr)); }
  // The presentation layer gives where the view is drawn while an animation runs, not the value it
  // is heading to.
  gfx::Point shownCentre(const ui::View& v) const { return v.layer().presentation().position; }

  std::shared_ptr<PinPhotoContentView> view;
  std::vector<gfx::Point> actions;
};

TEST_F(PinViewTest, ATapDropsThePinFromAboveAndOpensTheSearchOncePerBuildOrReset) {
  tapPhoto({120, 200});
  // The model values are at the drop point at once. The badge is centred there too, but stays
  // hidden.
  EXPECT_EQ(view->pinPosition(), (gfx::Point{120, 200}));
  EXPECT_FALSE(view->pinButton()->isHidden());
  EXPECT_EQ(view->pinButton()->center(), (gfx::Point{120, 200}));
  EXPECT_EQ(view->pinFinishedButton()->center(), (gfx::Point{120, 200}));
  EXPECT_TRUE(view->pinFinishedButton()->isHidden());
  // Falling in a straight line from 80 points above: halfway after half the time.
  EXPECT_DOUBLE_EQ(shownCentre(*view->pinButton()).y, 120);
  loop.runFor(0.15);
  EXPECT_NEAR(shownCentre(*view->pinButton()).y, 160, 0.5);
  loop.runFor(0.17);
  // Landed and squashed: the foot stays on the ground.
  const gfx::AffineTransform squash = view->pinButton()->transform();
  // The pin is squashed to 80% of its height. Moving it down by a tenth of its height makes up for
  // half of the 20% lost, so its bottom stays where it was.
  EXPECT_DOUBLE_EQ(squash.d, 0.8);
  EXPECT_DOUBLE_EQ(squash.ty, view->pinButton()->bounds().height() / 10);
  // The search is asked for only after the squash ends, and that drop makes the click count 1.
  EXPECT_TRUE(actions.empty());
  loop.runFor(0.2);
  EXPECT_TRUE(view->pinButton()->transform().isIdentity());
  EXPECT_EQ(actions, (std::vector<gfx::Point>{{120, 200}}));
  EXPECT_EQ(view->pinButtonClickTimes(), 1);

  // Another drop moves the pin but opens nothing; a tap on the pin itself does.
  tapPhoto({300, 60});
  loop.runFor(1);
  EXPECT_EQ(view->pinPosition(), (gfx::Point{300, 60}));
  EXPECT_EQ(actions.size(), 1u);
  tapPhoto({300, 60});
  loop.runFor(0.05);
  EXPECT_EQ(actions.size(), 2u) << "the pin's own tap";

  // After a reset the first drop opens the search again.
  view->resetPinView();
  EXPECT_TRUE(view->pinButton()->isHidden());
  EXPECT_EQ(view->pinPosition(), (gfx::Point{300, 60})) << "the point stays";
  tapPhoto({50, 50});
  loop.runFor(1);
  EXPECT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions.back(), (gfx::Point{50, 50}));

  // Once a goods item shows, taps on the photo do nothing.
  view->handlePinSelectedCompletion(std::string("noodle bar"));
  tapPhoto({200, 300});
  loop.runFor(1);
  EXPECT_EQ(view->pinPosition(), (gfx::Point{50, 50}));
  EXPECT_EQ(actions.size(), 3u);
  // "修改" and the badge report the badge's centre.
  view->modifyButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  tap(view->pinFinishedButton()->convertPoint({10, 10}, nullptr));
  loop.runFor(0.05);
  // The five actions are, in order, the first drop, the tap on the pin, the drop after the reset,
  // the modify button and the badge.
  EXPECT_EQ(actions, (std::vector<gfx::Point>{{120, 200}, {300, 60}, {50, 50}, {50, 50}, {50, 50}}));
  // Without a block the taps do nothing.
  view->setPinActionEvent(nullptr);
  view->modifyButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(actions.size(), 5u);
}

// The pan's first move past its threshold moves nothing. After that the pin, the badge and the
// stored position move together by the whole offset from touch-down: (100 + 30, 100 + 40) = (130,
// 140).
TEST_F(PinViewTest, DragsMoveThePinAndTheBadgeTogetherKeptInsideThePhotoOnlyOnceThePanHasBegun) {
  tapPhoto({100, 100});
  loop.runFor(1);
  const gfx::Point start = view->imageView()->convertPoint({100, 100}, nullptr);
  // A move just past the pan's threshold begins it: nothing moves yet.
  touch(ui::Touch::Phase::Began, start);
  loop.runFor(0.016);
  touch(ui::Touch::Phase::Moved, {start.x + 11, start.y});
  EXPECT_EQ(view->pinButton()->center(), (gfx::Point{100, 100}));
  // Then it follows the finger, from where it came down.
  loop.runFor(0.016);
  touch(ui::Touch::Phase::Moved, {start.x + 30, start.y + 40});
  EXPECT_EQ(view->pinButton()->center(), (gfx::Point{130, 140}));
  EXPECT_EQ(view->pinFinishedButton()->center(), (gfx::Point{130, 140}));
  EXPECT_EQ(view->pinPosition(), (gfx::Point{130, 140}));
  touch(ui::Touch::Phase::Ended, {start.x + 30, start.y + 40});

  // The badge past every edge stops with its frame just inside.
  view->handlePinSelectedCompletion(std::string("巷子里的面馆"));
  const gfx::Size badge = view->pinFinishedButton()->bounds().size;
  struct Case {
    gfx::Point to;  // in the photo
    gfx::Point expected;
  };
  const double side = 375;
  // The third case passes the top-right corner, so the badge is held on both axes.
  const Case cases[] = {
      {{-200, 140}, {badge.width / 2, 140}},
      {{side + 200, 140}, {side - badge.width / 2, 140}},
      {{side + 200, -300}, {side - badge.width / 2, badge.height / 2}},
      {{side / 2, side + 300}, {side / 2, side - badge.height / 2}},
  };
  for (const Case& c : cases) {
    const gfx::Point from = view->pinFinishedButton()->convertPoint({badge.width / 2, badge.height / 2}, nullptr);
    const gfx::Point at = view->pinFinishedButton()->center();
    drag(from, {from.x + c.to.x - at.x, from.y + c.to.y - at.y});
    loop.runFor(0.1);
    EXPECT_EQ(view->pinFinishedButton()->center(), c.expected) << c.to.x << "," << c.to.y;
    EXPECT_EQ(view->pinButton()->center(), c.expected);
    EXPECT_EQ(view->pinPosition(), c.expected);
  }
  // Only the first drop reported an action, so no drag was taken for a tap.
  EXPECT_EQ(actions.size(), 1u) << "drags are no taps";
}

// The initial is the title's first character, uppercased. An emoji is kept whole, with its
// skin-tone modifier. An empty or absent title gives no initial and leaves only the fixed line in
// the tip.
TEST_F(PinViewTest, TheBadgeShowsTheTitlesFirstCharacterUpperCased) {
  struct Case {
    kv::Text title;
    std::string initial;
    std::string tip;
  };
  const Case cases[] = {
      {std::string("noodle bar"), "N", "你所分享的好物是\n“noodle bar”"},
      {std::string("巷子里的面馆"), "巷", "你所分享的好物是\n“巷子里的面馆”"},
      {std::string("😀 笑脸杯"), "😀", "你所分享的好物是\n“😀 笑脸杯”"},
      {std::string("👍🏽好评"), "👍🏽", "你所分享的好物是\n“👍🏽好评”"},
      {std::string("éclair"), "É", "你所分享的好物是\n“éclair”"},
      {std::string(""), "", "你所分享的好物是"},
      {std::nullopt, "", "你所分享的好物是"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.value_or("(none)"));
    EXPECT_EQ(PinPhotoContentView::badgeInitial(c.title), c.initial);
    view->handlePinSelectedCompletion(c.title);
    EXPECT_EQ(view->pinFinishedButton()->titleForState(ui::ControlStates::Normal).value_or(""), c.initial);
    EXPECT_EQ(view->tipLabel()->text(), c.tip);
  }
  // The title is large where it stands, even when the line above holds the same text.
  view->handlePinSelectedCompletion(std::string("好物"));
  const gfx::AttributedString tip = *view->tipLabel()->attributedText();
  const std::string line = "你所分享的好物是";
  // "好物" appears both in the fixed line and as the title. The fixed line's copy must stay at 13
  // points, so styling the title at the first match of its text would fail here.
  EXPECT_EQ(tip.attributesAt(line.find("好物")).font->pointSize(), 13);
  EXPECT_EQ(tip.attributesAt(tip.text().rfind("好物")).font->pointSize(), 18);
}

TEST_F(PinViewTest, TipsAndTheirPlacesFollowTheKindAndTheScreen) {
  struct Case {
    ui::ScreenModel model;
    long kind;
    std::string before, pickedLine;
    double markGap, tipGap;  // mark under the photo, tip under the mark
    bool small;
  };
  // Kind 1 gets the dining tip, and kinds 2 and 3 share the shopping tip. The mark sits 10 points
  // under the photo on 320x480 and 40 elsewhere, and the tip sits 10 or 20 points under the mark.
  const Case cases[] = {
      {ui::ScreenModel::Phone320x480, 1, "点击美食对应的位置\n告诉大家在哪儿吃的吧", "你所分享的是", 10, 10, true},
      {ui::ScreenModel::Phone320x480, 2, "点击好物对应的位置\n告诉大家你用的是什么吧", "你所分享的好物是", 10, 10,
       true},
      {ui::ScreenModel::Phone375x667, 1, "点击美食对应的位置\n告诉大家在哪儿吃的吧", "你所分享的是", 40, 20, false},
      {ui::ScreenModel::Phone375x667, 3, "点击好物对应的位置\n告诉大家你用的是什么吧", "你所分享的好物是", 40, 20,
       false},
      {ui::ScreenModel::Phone320x568, 2, "点击好物对应的位置\n告诉大家你用的是什么吧", "你所分享的好物是", 40, 20,
       false},
  };
  for (const Case& c : cases) {
    build(c.model, c.kind);
    const double side = window->bounds().width();
    const double height = window->bounds().height();
    SCOPED_TRACE(std::to_string(height) + " kind " + std::to_string(c.kind));
    EXPECT_EQ(view->imageView()->frame(), (gfx::Rect{0, 0, side, side}));
    // Here the modify button sits 88 points above the bottom of the view, and it is 44 points
    // high.
    EXPECT_EQ(view->modifyButton()->frame(), (gfx::Rect{0, height - 88, side, 44}));
    EXPECT_EQ(view->pinTipText(), c.before);
    EXPECT_EQ(view->tipLabel()->text(), c.before);
    const gfx::Rect mark = view->tipImageView()->frame();
    EXPECT_EQ(mark.minY(), side + c.markGap);
    EXPECT_DOUBLE_EQ(mark.midX(), side / 2);
    const gfx::Rect tip = view->tipLabel()->frame();
    EXPECT_EQ(tip.minY(), mark.maxY() + c.tipGap);
    EXPECT_EQ(tip.minX(), 25);
    EXPECT_EQ(tip.width(), side - 50);
    EXPECT_GT(tip.height(), 30) << "two lines";

    view->handlePinSelectedCompletion(std::string("白色搪瓷杯"));
    EXPECT_EQ(view->tipLabel()->text(), c.pickedLine + "\n“白色搪瓷杯”");
    EXPECT_TRUE(view->tipImageView()->isHidden());
    const gfx::Rect picked = view->tipLabel()->frame();
    // After a pick on 320x480 the tip starts 18 points under the photo. On the other screens its
    // middle sits 80 points under the photo.
    if (c.small) {
      EXPECT_EQ(picked.minY(), side + 18);
    } else {
      EXPECT_DOUBLE_EQ(picked.midY(), side + 80) << "centred in the band under the photo";
    }
    EXPECT_LE(picked.maxY(), view->modifyButton()->frame().minY()) << "clear of 修改";

    // Reset puts the before-pick tip back under the mark.
    view->resetPinView();
    EXPECT_EQ(view->tipLabel()->text(), c.before);
    // A reset puts the tip back in exactly the frame it had before the pick.
    EXPECT_EQ(view->tipLabel()->frame(), tip);
    EXPECT_FALSE(view->tipImageView()->isHidden());
    EXPECT_TRUE(view->modifyButton()->isHidden());
  }
  // The kind's tip follows a change while no item shows, not after a pick.
  build(ui::ScreenModel::Phone375x667, 3);
  // Before a pick, a change of kind also changes the shown tip.
  view->setGoodsType(1);
  EXPECT_EQ(view->tipLabel()->text(), "点击美食对应的位置\n告诉大家在哪儿吃的吧");
  view->handlePinSelectedCompletion(std::string("面"));
  view->setGoodsType(2);
  // After a pick, the shown line keeps the kind it was picked under. The before-pick tip still
  // follows the change to kind 2.
  EXPECT_EQ(view->tipLabel()->text(), "你所分享的是\n“面”");
  EXPECT_EQ(view->pinTipText(), "点击好物对应的位置\n告诉大家你用的是什么吧");
}

// --- Snapshots -------------------------------------------------------------------------------

TEST_F(PinStepTest, SnapshotsOfTheChooserTheSearchAndThePickedState) {
  // On each screen the chooser, the search and the picked state are each saved once, in the order
  // a user reaches them.
  for (auto model : {ui::ScreenModel::Phone375x667, ui::ScreenModel::Phone320x480}) {
    open(model);
    const std::string size = std::to_string(int(window->bounds().width())) + "x" +
                             std::to_string(int(window->bounds().height()));
    snapshot("pin-chooser-" + size + ".png");
    choose("餐饮");
    loop.runUntilIdle();
    snapshot("pin-search-" + size + ".png");
    tapRow(2);
    loop.runFor(1);
    snapshot("pin-picked-" + size + ".png");
  }
  // A pin dropped on the rice, the search left with text in its field (no answer).
  open(ui::ScreenModel::Phone375x667);
  choose("购物");
  tapCancel();
  tap(onPhoto({110, 200}));
  loop.runFor(1);
  // Text is put in the field without a Return, so the cancel that follows answers nothing, and the
  // dropped pin stays.
  panel()->searchBar()->textField()->insertText("米");
  tapCancel();
  snapshot("pin-dropped-375x667.png");
}

}  // namespace
