/*
 * Handles share requests by presenting its own share screen over the front-most view controller
 * and recording each message in a JSON state file. Thumbnail and image bytes are written to a
 * folder beside that file. Only one request is open at a time: sendReq fills open_, and close ends
 * it, whether through the screen's buttons or through sendOpenRequest and cancelOpenRequest. Close
 * stores the outcome and, once the screen is dismissed, posts an answer URL to the application.
 * handleOpenURL then hands the stored code to the delegate exactly once, removing its id from
 * undelivered_.
 */
#include "services/wechat/wechat_client.h"

#include <algorithm>
#include <cctype>
#include <random>

#include "platform/foundation/date.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/url.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/window.h"
#include "services/installed_apps/installed_apps.h"
#include "services/service_slot.h"
#include "services/state_file/stand_in_state_file.h"
#include "services/wechat/stand_in_wechat_client.h"
#include "services/wechat/wechat_share_view_controller.h"

namespace svc {

std::shared_ptr<WechatClient> WechatClient::shared() { return ServiceSlot<WechatClient>::get<StandInWechatClient>(); }

void WechatClient::setShared(std::shared_ptr<WechatClient> client) {
  ServiceSlot<WechatClient>::set(std::move(client));
}

namespace {

constexpr int kWechatStateVersion = 1;
constexpr const char kErrorDomain[] = "WechatClientErrorDomain";

// 16 random bytes as hex: an id no other app can guess.
std::string newRequestId() {
  // Each thread keeps its own device. Each of the four draws supplies eight hex digits, lowest
  // nibble first, so every id is 32 digits long and never empty.
  static thread_local std::random_device device;
  static const char* digits = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    unsigned word = device();
    for (int j = 0; j < 8; ++j) id.push_back(digits[(word >> (4 * j)) & 0xf]);
  }
  return id;
}

std::string lowercase(std::string text) {
  // The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

const char* outcomeName(bool sent) { return sent ? "sent" : "cancelled"; }

StandInStateFile wechatStateFile(const std::filesystem::path& file) {
  return {file, kWechatStateVersion, "WeChat client state", kErrorDomain, 1};
}

}  // namespace

StandInWechatClient::StandInWechatClient() : StandInWechatClient(std::filesystem::path()) {}

StandInWechatClient::StandInWechatClient(std::filesystem::path stateFile)
    : stateFile_(stateFile.empty() ? fnd::Sandbox::library() / "WechatClient" / "state.json" : std::move(stateFile)) {
  // Loading in the constructor means messages_ already holds earlier history before the first
  // request arrives.
  load();
}

StandInWechatClient::~StandInWechatClient() = default;

bool StandInWechatClient::isWXAppInstalled() {
  record_.record("isWXAppInstalled");
  return isAppInstalledOnDevice("wechat");
}

bool StandInWechatClient::registerApp(const std::string& appId) {
  record_.record("registerApp");
  // For example, "wx" alone is refused because it is only two characters, while "wxabc" is
  // accepted, since only the prefix is checked. A refused id leaves any earlier registration in
  // place.
  if (appId.size() <= 2 || appId.compare(0, 2, "wx") != 0) return false;
  appId_ = appId;
  return true;
}

bool StandInWechatClient::sendReq(const WechatSendMessageRequest& request) {
  record_.record("sendReq");
  // The open_ test is what allows only one request at a time.
  if (!isAppInstalledOnDevice("wechat") || !appId_ || open_) return false;
  const auto* page = std::get_if<WechatWebpageObject>(&request.message.mediaObject);
  const auto* image = std::get_if<WechatImageObject>(&request.message.mediaObject);
  // A request needs a non-empty page URL or non-empty image bytes. An empty media object has
  // neither and is refused before anything is written.
  if ((!page || page->webpageUrl.empty()) && (!image || image->imageData.empty())) return false;
  auto window = ui::Window::keyWindow();
  auto presenter = window ? window->frontmostViewController() : nullptr;
  if (!presenter) return false;

  Message message;
  message.id = newRequestId();
  message.scene = request.scene;
  message.title = request.message.title;
  message.description = request.message.description;
  // Every message starts out pending. close sets it to sent or cancelled, and load turns any
  // leftover pending into cancelled.
  message.outcome = "pending";
  message.time = fnd::Date::now().timeIntervalSince1970();
  WechatShareViewController::Content content{
      request.scene, message.title, message.description, request.message.thumbImage, "", nullptr};
  if (page) {
    message.webpageUrl = content.link = page->webpageUrl;
  } else {
    message.imageUrl = image->imageUrl;
    // When decoding fails, content.image stays null and the screen still opens.
    if (auto decoded = gfx::Image::decode(image->imageData)) content.image = *decoded;
  }

  // What is sent is kept beside the state file, owner-only like it.
  const auto folder = stateFile_.parent_path() / "messages";
  // Returns the full path of the written file. If the folder or file cannot be written, it returns
  // "" and sets saveError_, and the message is still sent with an empty file name.
  auto keep = [&](const std::string& name, const fnd::Data& bytes) -> std::string {
    fnd::Status written = fnd::files::createPrivateDirectory(folder);
    if (written)
      written = fnd::files::writePrivately(folder / name,
                                           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written) {
      saveError_ = written.error();
      return "";
    }
    return (folder / name).string();
  };
  if (request.message.thumbImage)
    if (auto png = request.message.thumbImage->pngData()) message.thumbnailFile = keep(message.id + "-thumb.png", *png);
  if (image) message.imageFile = keep(message.id + "-image", image->imageData);

  std::weak_ptr<StandInWechatClient> weak = weak_from_this();
  // The callback captures the client weakly so the screen cannot keep it alive. Once the client is
  // gone, a tap does nothing.
  auto controller = std::make_shared<WechatShareViewController>(std::move(content), [weak](bool send) {
    if (auto self = weak.lock()) self->close(send);
  });
  // If presentation fails, the message is not added and open_ stays empty.
  if (!presenter->presentViewController(controller, true)) return false;
  messages_.push_back(std::move(message));
  // The index stays valid because messages_ is only ever appended to after loading.
  open_ = Open{messages_.size() - 1, controller};
  // Saving right away puts the pending message on disk before the user answers.
  save();
  return true;
}

bool StandInWechatClient::sendOpenRequest() { return close(true); }

bool StandInWechatClient::cancelOpenRequest() { return close(false); }

bool StandInWechatClient::close(bool sent) {
  // Returns false when nothing is open. Because open_ is cleared before the dismissal, a second
  // tap or a repeated sendOpenRequest has no effect.
  if (!open_) return false;
  Open open = std::move(*open_);
  open_.reset();
  Message& message = messages_[open.index];
  message.outcome = outcomeName(sent);
  save();

  // WeChat closes its screen, then switches back to the app with its answer.
  const std::string id = message.id;
  const int code = sent ? kWechatSuccess : kWechatUserCancel;
  std::weak_ptr<StandInWechatClient> weak = weak_from_this();
  // The answer is stored and the URL posted only after the screen is gone. If the client has been
  // released by then, no answer is sent.
  ui::ViewController::dismissWhenPossible(open.controller, [weak, id, code] {
    auto self = weak.lock();
    if (!self) return;
    // The code is stored before the URL goes out, so that this client's handleOpenURL finds the id
    // when the application routes the URL back.
    self->undelivered_[id] = code;
    ui::Application::shared()->handleOpenURL(self->answerURL(id, code), kSourceApplication);
  });
  return true;
}

std::string StandInWechatClient::answerURL(const std::string& id, int errCode) const {
  return appId_.value_or("") + "://sendmessage?id=" + id + "&errCode=" + std::to_string(errCode);
}

bool StandInWechatClient::handleOpenURL(std::string_view text, WechatApiDelegate& delegate) {
  record_.record("handleOpenURL");
  auto url = fnd::URL::parse(text);
  // The scheme is compared with the lower-cased id, so "wxAB12" must arrive as "wxab12".
  if (!url || !appId_ || url->scheme() != lowercase(*appId_) || url->host() != "sendmessage" || !url->query())
    return false;
  auto items = fnd::queryItems(*url->query());
  if (!items) return false;
  std::string id;
  // If "id" appears more than once, the last value wins. A missing id stays "", which is never a
  // key in undelivered_.
  for (const auto& [name, value] : *items)
    if (name == "id") id = value;
  // Only WeChat's own answer to a request it still has to deliver counts; the code is the one
  // the user chose on WeChat's screen, whatever the URL says.
  auto it = undelivered_.find(id);
  if (it == undelivered_.end()) return false;
  WechatResponse response;
  response.kind = WechatResponse::Kind::SendMessage;
  response.errCode = it->second;
  response.errStr = it->second == kWechatSuccess ? "" : "用户点击取消并返回";
  // The entry is erased before onResp, so replaying the same URL, even from inside the delegate,
  // returns false.
  undelivered_.erase(it);
  delegate.onResp(response);
  return true;
}

// --- State file ----------------------------------------------------------------------------

void StandInWechatClient::load() {
  loadError_ = wechatStateFile(stateFile_)
                   .load(
                       [this](const fnd::Value& state) {
                         // Every field must be present in each stored message.
                         for (const auto& m : state.at("messages"))
                           messages_.push_back(
                               Message{m.at("id").get<std::string>(), m.at("scene").get<int>(),
                                       m.at("title").get<std::string>(), m.at("description").get<std::string>(),
                                       m.at("thumbnailFile").get<std::string>(), m.at("webpageUrl").get<std::string>(),
                                       m.at("imageFile").get<std::string>(), m.at("imageUrl").get<std::string>(),
                                       m.at("outcome").get<std::string>(), m.at("time").get<double>()});
                         // A request still open when the client went away was never answered.
                         for (Message& m : messages_)
                           if (m.outcome == "pending") m.outcome = outcomeName(false);
                       },
                       [this] { messages_.clear(); });
}

void StandInWechatClient::save() {
  fnd::Value messages = fnd::Value::array();
  for (const Message& m : messages_)
    messages.push_back({{"id", m.id},
                        {"scene", m.scene},
                        {"title", m.title},
                        {"description", m.description},
                        {"thumbnailFile", m.thumbnailFile},
                        {"webpageUrl", m.webpageUrl},
                        {"imageFile", m.imageFile},
                        {"imageUrl", m.imageUrl},
                        {"outcome", m.outcome},
                        {"time", m.time}});
  // The whole list is rewritten on every save.
  fnd::Status written = wechatStateFile(stateFile_).save({{"messages", std::move(messages)}});
  // saveError_ is cleared on success, so it reflects only the latest write.
  if (written) {
    saveError_.reset();
  } else {
    saveError_ = written.error();
  }
}

}  // namespace svc
