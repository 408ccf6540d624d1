/*
 * Builds and runs the feature article screen's content. create makes the view and then calls
 * commonInit, which wires the table, places the header card partly above the table's content, adds
 * a refresh header whose action is requestData, and schedules the first pull-down. requestData
 * sends the article request. An answer goes to showArticle, which fills the header and the picture
 * rows and adds the footer once. A failure goes to loadFailed, which acts only while no article
 * has been shown. The table callbacks read the picture rows, one row per non-null picture.
 */
#include "feeds/feature/FeatureDetailsView.h"

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/EmptyState.h"
#include "base/Style.h"
#include "feeds/cells/TimelineCellParts.h"
#include "feeds/feature/FeatureListTable.h"
#include "feeds/feature/FeatureTableViewCell.h"
#include "feeds/feature/FeaturesGoodsViewController.h"
#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "services/refresh/refresh_header.h"

namespace kv {

namespace {

// The goods button's size in the footer, in points.
constexpr gfx::Size kPinButtonSize{88, 93};

}  // namespace

std::shared_ptr<FeatureDetailsView> FeatureDetailsView::create(const gfx::Rect& frame, Text articleId) {
  // Made in two steps because commonInit takes a shared pointer to the view, which the constructor
  // cannot get.
  std::shared_ptr<FeatureDetailsView> view(new FeatureDetailsView(frame, std::move(articleId)));
  view->commonInit();
  return view;
}

void FeatureDetailsView::commonInit() {
  auto self = std::static_pointer_cast<FeatureDetailsView>(shared_from_this());
  const double width = frame().width();

  // The view serves the table as data source and delegate, so the rows come from dataSource_.
  tableView_ = makeFeatureListTable(bounds(), self);
  tableView_->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
  addSubview(tableView_);
  tableView_->registerClass<FeatureTableViewCell>(kCellIdentifier);

  // The card's upper 63% lies above the content's origin: the title band starts there.
  headerView_ = FeatureHeaderView::create({0, 0, width, 0});
  headerView_->setIsFeatureDetail(true);
  const double hidden = FeatureHeaderView::kBandTop * FeatureHeaderView::cardHeight();
  const gfx::Rect header = headerView_->frame();
  // The header is raised by hidden (kBandTop times the card's height). The table's header spacer
  // is the rest of the header's height, so the rows start just under the header's lower part.
  headerView_->setFrame({header.x(), -hidden, header.width(), header.height()});
  tableView_->setTableHeaderView(std::make_shared<ui::View>(gfx::Rect{0, 0, width, header.height() - hidden}));
  // Added to the table rather than to this view, so it scrolls with the rows and its raised part
  // comes into view on a pull-down.
  tableView_->addSubview(headerView_);
  // Where the article would be, a failed first load says why.
  addEmptyDataLoadingView(*tableView_);

  // weakBind: the refresh header's action does not keep the view alive.
  svc::addRefreshHeader(*tableView_, fnd::weakBind(self, &FeatureDetailsView::requestData));

  // The pending start keeps the view until it has run.
  fnd::DispatchQueue::main().after(kFirstLoadDelay, [self] {
    // Nothing happens if the refresh header is gone by then.
    if (auto refresh = svc::refreshHeader(*self->tableView_)) refresh->beginRefreshing(kFirstLoadOffset);
  });
}

void FeatureDetailsView::stopRefreshing() {
  if (auto refresh = svc::refreshHeader(*tableView_)) refresh->endRefreshing();
}

void FeatureDetailsView::requestData() {
  // Nothing names the article: there is nothing to ask for.
  if (!articleId_ || articleId_->empty()) {
    stopRefreshing();
    return;
  }
  // Made once with its single class mapping and kept for later pull-downs.
  if (!request_)
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{"article_detail", &FeatureDetailModel::classInfo()}});
  fnd::Value parameters = fnd::Value::object();
  parameters.update(AccountManager::sharedManager()->signInParameters());
  parameters["article"] = *articleId_;
  // The callbacks hold the view strongly, so it stays alive until the answer or the error has
  // come.
  auto self = std::static_pointer_cast<FeatureDetailsView>(shared_from_this());
  request_->getRequest<FeatureDetailModel>(
      "article_detail", parameters,
      [self](const std::shared_ptr<FeatureDetailModel>& answer) {
        // Every outcome ends the pull-down before the result is shown.
        self->stopRefreshing();
        // An answer without its article is as good as none.
        if (answer->article) self->showArticle(answer->article);
        else self->loadFailed(fnd::Error{});
      },
      [self](const fnd::Error& error) {
        self->stopRefreshing();
        self->loadFailed(error);
      });
}

void FeatureDetailsView::loadFailed(const fnd::Error& error) {
  // An article once shown stays: the failure of a later pull-down changes nothing.
  if (articleModel_) return;
  // No bare card: the reason stands where the article would be.
  headerView_->setHidden(true);
  showLoadFailure(*tableView_, error);
}

void FeatureDetailsView::showArticle(const std::shared_ptr<ArticleModel>& article) {
  // Clears any failure shown before, since a later pull-down can succeed after the first one
  // failed.
  showEmptyTextPlaceholder(*tableView_, false);
  headerView_->setHidden(false);
  // The rows are rebuilt from scratch, so a reload replaces them rather than appending.
  dataSource_.clear();
  headerView_->setArticle(article);
  articleModel_ = article;
  // Null pictures are skipped, so each row maps to a real picture.
  for (const auto& picture : article->pictures)
    if (picture) dataSource_.push_back(picture);
  tableView_->reloadData();
  // The footer is made once, on the first article shown.
  if (!tableView_->tableFooterView()) tableView_->setTableFooterView(createFooterView());
}

std::shared_ptr<ui::View> FeatureDetailsView::createFooterView() {
  const double width = bounds().width();
  auto footer = std::make_shared<ui::View>(gfx::Rect{0, 0, width, kFooterHeight});

  // The button's top is 195 − 85 − 80 = 30 points from the footer's top, and the button is centred
  // across the footer's width.
  auto button = std::make_shared<ui::Button>(gfx::Rect{(width - kPinButtonSize.width) / 2, kFooterHeight - 85 - 80,
                                                       kPinButtonSize.width, kPinButtonSize.height});
  button->setImage(gfx::Image::named("feature_pin_logo"), ui::ControlStates::Normal);
  button->setImage(gfx::Image::named("feature_pin_logo_pressed"), ui::ControlStates::Highlighted);
  button->setAccessibilityIdentifier(kGoodsButtonIdentifier);
  button->addAction(button.get(), ui::ControlEvent::TouchUpInside,
                    fnd::weakBind(this, &FeatureDetailsView::pinButtonPressed));
  footer->addSubview(button);

  auto label = std::make_shared<ui::Label>();
  label->setNumberOfLines(0);
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kBodyTextSize);
  attributes.foregroundColor = style::kText;
  attributes.paragraphStyle = gfx::ParagraphStyle{.alignment = gfx::TextAlignment::Center, .lineSpacing = 6};
  label->setAttributedText(gfx::AttributedString(kFooterText, attributes));
  label->sizeToFit();
  const gfx::Size size = label->frame().size;
  // Sized to its text, then centred 15 points under the button.
  label->setFrame({(width - size.width) / 2, button->frame().maxY() + 15, size.width, size.height});
  footer->addSubview(label);
  return footer;
}

void FeatureDetailsView::pinButtonPressed() {
  // Before the first article has loaded there are no goods to show.
  if (!articleModel_) return;
  GlobalManager::sharedManager()->pushOnCurrentNavigation(
      std::make_shared<FeaturesGoodsViewController>(articleModel_->goods_list));
}

int FeatureDetailsView::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(dataSource_.size()); }

std::shared_ptr<ui::TableViewCell> FeatureDetailsView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                             const ui::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<FeatureTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
  // Row i shows picture i; at() throws for a row outside the list.
  cell->setPicture(dataSource_.at(static_cast<size_t>(indexPath.row)));
  return cell;
}

std::optional<double> FeatureDetailsView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  // Each row's height is worked out from its own picture.
  return FeatureTableViewCell::heightForCellWithPicture(*dataSource_.at(static_cast<size_t>(indexPath.row)));
}

void FeatureDetailsView::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // The row is deselected with animation before the picture's detail screen is pushed.
  tableView.deselectRowAtIndexPath(indexPath, true);
  GlobalManager::sharedManager()->pushPictureDetailViewWithPictureModel(
      dataSource_.at(static_cast<size_t>(indexPath.row)));
}

}  // namespace kv
