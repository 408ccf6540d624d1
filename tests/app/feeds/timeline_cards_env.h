#pragma once
// What the picture-card tests share: the development server over the sample community with its
// own images, pages of pictures read through the app's request object as the app reads them, and
// a list host that shows pictures as cards or tiles the way the app's lists do (cards W - 20
// wide and as high as their height function says, tiles w x (w + 65), 10 points apart).
#include <memory>
#include <vector>

#include "base/BaseViewController.h"
#include "feeds/cells/TimelineGridCell.h"
#include "feeds/cells/TimelineViewCell.h"
#include "models/ListModels.h"
#include "network/KVHTTPRequest.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "platform/ui/lists/collection_view.h"
#include "tests/app/feeds/feeds_test_env.h"
#include "tests/support/dev_server.h"

namespace kvtest {

class PictureListHost : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  static constexpr char kCardIdentifier[] = "TimelineViewCell";
  static constexpr char kTileIdentifier[] = "TimelineGridCell";

  // A collection view filling `frame`, on the app's background.
  static std::shared_ptr<PictureListHost> make(const gfx::Rect& frame, bool tiles) {
    auto host = std::make_shared<PictureListHost>();
    host->tiles = tiles;
    host->collectionView = std::make_shared<ui::CollectionView>(frame);
    host->collectionView->setBackgroundColor(gfx::Color::rgb(226, 224, 220));
    host->collectionView->registerClass<kv::TimelineViewCell>(kCardIdentifier);
    host->collectionView->registerClass<kv::TimelineGridCell>(kTileIdentifier);
    host->collectionView->setDataSource(host);
    host->collectionView->setDelegate(host);
    return host;
  }

  void show(std::vector<std::shared_ptr<kv::PictureModel>> shown) {
    pictures = std::move(shown);
    collectionView->reloadData();
    collectionView->layoutIfNeeded();
  }

  int numberOfItemsInSection(ui::CollectionView&, int) override { return int(pictures.size()); }
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                 const ui::IndexPath& indexPath) override {
    const auto& picture = pictures.at(size_t(indexPath.item()));
    if (tiles) {
      auto tile = view.dequeueReusableCellWithReuseIdentifier<kv::TimelineGridCell>(kTileIdentifier, indexPath);
      tile->setPictureModel(picture);
      return tile;
    }
    auto card = view.dequeueReusableCellWithReuseIdentifier<kv::TimelineViewCell>(kCardIdentifier, indexPath);
    card->setPicture(picture);
    return card;
  }
  std::optional<gfx::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                  const ui::IndexPath& indexPath) override {
    if (tiles) return kv::TimelineGridCell::itemSize();
    const double W = ui::Screen::main().bounds().width();
    return gfx::Size{W - 20,
                     kv::TimelineViewCell::heighForCelltWithPictureModel(*pictures.at(size_t(indexPath.item())))};
  }
  std::optional<gfx::EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                        int) override {
    return gfx::EdgeInsets{10, 10, 10, 10};
  }
  std::optional<double> minimumLineSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                            int) override {
    return 10;
  }
  std::optional<double> minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                                 int) override {
    return 10;
  }

  // The card or tile showing the item, when it is on screen.
  template <class Cell>
  std::shared_ptr<Cell> cellAt(int item) const {
    return std::dynamic_pointer_cast<Cell>(collectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
  }

  bool tiles = false;
  std::vector<std::shared_ptr<kv::PictureModel>> pictures;
  std::shared_ptr<ui::CollectionView> collectionView;
};

// The feeds environment over the sample community's own pictures, avatars and covers.
class TimelineCardsEnvironment : public FeedsTestEnvironment {
 protected:
  std::filesystem::path imagesDir() override { return devServerImages(); }
  // The sample's ages count back from the moment the app's clock starts at, so cards read
  // "2小时前" as the sample says.
  std::function<double()> serverClock() override {
    return [] { return kTestEpoch; };
  }

  // The pictures of one page of `endpoint` (a list of pictures under "pictures", or the "data"
  // array itself), as the app reads them, with the sign-in parameters of whoever is signed in.
  std::vector<std::shared_ptr<kv::PictureModel>> readPictures(const std::string& endpoint, fnd::Value parameters) {
    if (const auto& signIn = kv::AccountManager::sharedManager()->userData()) parameters.update(*signIn);
    std::vector<std::shared_ptr<kv::PictureModel>> out;
    auto request = std::make_shared<kv::KVHTTPRequest>(
        kv::ModelClassTable{{"timeline", &kv::TimelineModel::classInfo()}});
    request->getRequest(
        endpoint, parameters,
        [&](const kv::AnswerObject& answer) {
          if (auto page = answer.as<kv::TimelineModel>()) out = page->pictures;
          if (const fnd::Value* json = answer.json(); json && json->is_array())
            for (const auto& p : *json)
              if (auto mapped = kv::PictureModel::fromJSON(p); mapped.ok()) out.push_back(mapped.value());
        },
        [](const fnd::Error& error) { ADD_FAILURE() << error.message; });
    loop.runUntilIdle();
    return out;
  }

  // A window of the main screen whose root is a screen titled `title` under a navigation bar,
  // holding a list of `pictures` below the bar.
  std::shared_ptr<PictureListHost> showList(const std::string& title, bool tiles,
                                            std::vector<std::shared_ptr<kv::PictureModel>> pictures) {
    listWindow = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    auto screen = std::make_shared<kv::BaseViewController>();
    screen->setTitle(title);
    listWindow->setRootViewController(ui::NavigationController::withRootViewController(screen));
    listWindow->makeKeyAndVisible();
    const gfx::Rect area = screen->view()->bounds();
    auto host = PictureListHost::make({0, 64, area.width(), area.height() - 64}, tiles);
    screen->view()->addSubview(host->collectionView);
    host->show(std::move(pictures));
    loop.runUntilIdle();
    return host;
  }

  std::shared_ptr<ui::Window> listWindow;
};

}  // namespace kvtest
