/*
 * Builds the card shown after a publish and sends the chosen share through ShareManager.
 * initWithImage returns no card when the WeChat client is missing; otherwise it stores the image
 * and picture, then lays out the card once. The photo fills a square at the top, the centred text
 * sits 30 points below it, and two half-width buttons with hairlines run along the bottom. The
 * share image is read from UploadManager when a button is pressed, not when the card is built.
 */
#include "publish/SendPhotoSuccessView.h"

#include "Managers/GlobalManager.h"
#include "Managers/ShareManager.h"
#include "Managers/ShareTypes.h"
#include "Managers/UploadManager.h"
#include "base/Style.h"
#include "platform/foundation/weak_bind.h"
#include "services/wechat/wechat_client.h"

namespace kv {

namespace {

// The height of the bottom button row; the buttons start at the content height minus this.
constexpr double kButtonHeight = 44;

// A hairline in the background colour; build makes one 0.5 points high above the buttons and one
// 0.5 points wide between them.
std::shared_ptr<ui::View> line(const gfx::Rect& frame) {
  auto view = std::make_shared<ui::View>(frame);
  view->setBackgroundColor(style::kBackground);
  return view;
}

}  // namespace

std::shared_ptr<SendPhotoSuccessView> SendPhotoSuccessView::initWithImage(gfx::ImagePtr image,
                                                                          std::shared_ptr<PictureModel> pictureModel) {
  // Nothing is built without WeChat, so callers must handle a null card.
  if (!svc::WechatClient::shared()->isWXAppInstalled()) return nullptr;
  auto card = std::make_shared<SendPhotoSuccessView>();
  card->image_ = std::move(image);
  card->pictureModel_ = std::move(pictureModel);
  card->build();
  return card;
}

SendPhotoSuccessView::SendPhotoSuccessView() = default;

// Built once owned, so the buttons can hold the card weakly.
void SendPhotoSuccessView::build() {
  const auto& content = contentView();
  // Every frame below is computed once from the content view's size at this moment.
  const double cw = content->bounds().width(), ch = content->bounds().height();

  // A square inset by 10 on each side: a 300-wide content view gives a 280 by 280 photo at (10,
  // 10).
  photoView_ = std::make_shared<ui::ImageView>(gfx::Rect{10, 10, cw - 20, cw - 20});
  photoView_->setContentMode(gfx::ContentMode::ScaleAspectFill);
  photoView_->setClipsToBounds(true);
  photoView_->setImage(image_);
  content->addSubview(photoView_);

  gfx::ParagraphStyle paragraph;
  paragraph.alignment = gfx::TextAlignment::Center;
  paragraph.lineSpacing = 6;
  textLabel_ = std::make_shared<ui::Label>();
  // With no line limit, the line break in kText shows as two centred lines.
  textLabel_->setNumberOfLines(0);
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kBodyTextSize);
  attributes.foregroundColor = style::kSecondaryText;
  attributes.paragraphStyle = paragraph;
  textLabel_->setAttributedText(gfx::AttributedString(kText, attributes));
  textLabel_->sizeToFit();
  const gfx::Size text = textLabel_->frame().size;
  // Centred from its fitted width: a 200-wide label in 300 points starts at x = 50.
  textLabel_->setFrame({(cw - text.width) / 2, photoView_->frame().maxY() + 30, text.width, text.height});
  content->addSubview(textLabel_);

  const double top = ch - kButtonHeight;
  // The left half is tagged kMomentsTag and the right half kChatTag; a 300-wide card gives each
  // 150 points.
  momentsButton_ = shareButton(kMomentsTitle, "photo_upload_share_wechat_session", kMomentsTag,
                               {0, top, cw / 2, kButtonHeight});
  chatButton_ = shareButton(kChatTitle, "photo_upload_share_wechat_timeline", kChatTag,
                            {cw / 2, top, cw / 2, kButtonHeight});
  content->addSubview(line({0, top, cw, 0.5}));
  content->addSubview(line({cw / 2, top, 0.5, kButtonHeight}));
}

std::shared_ptr<ui::Button> SendPhotoSuccessView::shareButton(const char* title, const char* image, int tag,
                                                              const gfx::Rect& frame) {
  auto button = std::make_shared<ui::Button>(frame);
  button->setTag(tag);
  button->titleLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  button->setTitleColor(style::kSecondaryText, ui::ControlStates::Normal);
  button->setTitle(std::string(title), ui::ControlStates::Normal);
  button->setImage(gfx::Image::named(image), ui::ControlStates::Normal);
  button->setTitleEdgeInsets({0, 5, 0, 0});
  button->addAction(this, ui::ControlEvent::TouchUpInside,
                    fnd::weakBind(this, [](SendPhotoSuccessView& self, ui::Control& sender) {
                      self.shareButtonPressed(static_cast<ui::Button&>(sender));
                    }));
  contentView()->addSubview(button);
  return button;
}

void SendPhotoSuccessView::shareButtonPressed(const ui::Button& sender) {
  // The run's share card; until the pipeline renders one, the photo the card shows.
  gfx::ImagePtr shared = UploadManager::sharedManager()->shareImage();
  if (!shared) shared = image_;
  auto global = GlobalManager::sharedManager();
  Text link;
  // A link is built only when there is a picture and the preference is off; otherwise `link` stays
  // empty and the image itself is shared.
  if (pictureModel_ && !global->shareMediaToWechatEnabled())
    link = global->baseURLString() + "/web/detail?picid=" + pictureModel_->picid.value_or("");
  auto share = ShareManager::sharedManager();
  share->setSheetType(ShareSheetTypeOther);
  // Scene 0 for the button tagged kChatTag and scene 1 for any other tag; without a picture the
  // title and description are empty.
  share->shareImageToWeixinWithScene(sender.tag() == kChatTag ? 0 : 1, pictureModel_ ? pictureModel_->title : Text(),
                                     pictureModel_ ? pictureModel_->desc : Text(), shared, std::nullopt, link);
}

}  // namespace kv
