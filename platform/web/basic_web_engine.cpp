/*
 * A self-contained web engine that fetches pages from HTTP(S), from files, from HTML strings and
 * from about: URLs. It reduces each page to a title and text blocks with links, lays that text out
 * to draw it and to hit-test taps, and keeps a back/forward history. Every load is a Pending entry
 * tagged with a generation number. Work posted to the main run loop, and answers from the HTTP
 * client, act only while that generation is still pending, so a newer navigation or stopLoading
 * quietly drops older results. Navigation-state changes and script messages reach the client
 * through the run loop. A WebPageScripts object stands for the current page's script side and is
 * dropped whenever a page commits.
 */
#include "platform/web/basic_web_engine.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/attributed_string.h"
#include "platform/graphics/text_layout.h"
#include "platform/net/http_client.h"
#include "platform/net/url_error.h"
#include "platform/web/web_bridge_message.h"
#include "platform/web/web_cache.h"

namespace ui {

namespace fs = std::filesystem;

// One loaded page. History entries point to a shared Document, so entries reached by moving within
// a page hold the same pointer, and goTo compares those pointers to skip fetching.
struct BasicWebEngine::Document {
  fnd::URL url;
  HTMLText content;
  // The markup of a page loaded from an HTML string, to show it again from the history.
  std::shared_ptr<const std::string> source;
};

namespace {

const gfx::Color kTextColor = gfx::Color::white(0.13);
const gfx::Color kLinkColor = gfx::Color::rgb(6, 69, 173);
// Space kept at the left, right and top of the text, and below the last box.
constexpr double kMargin = 8;

// One text of a page as it is laid out: the title or one block, where it goes on the page.
struct PageBox {
  gfx::AttributedString text;
  gfx::Rect frame;
  std::optional<size_t> block;  // none for the title
};

struct PageLayout {
  std::vector<PageBox> boxes;
  double height = 0;  // the last text's bottom and the margin below it
};

// The page `width` wide: the bold title, then the blocks with their links' texts in blue, from
// the top, with margins around.
PageLayout layOutPage(const HTMLText& content, double width) {
  PageLayout page;
  const double textWidth = width - 2 * kMargin;
  // With a width of 16 or less nothing fits between the margins, so the layout stays empty with a
  // height of 0.
  if (textWidth <= 0) return page;
  double y = kMargin;
  // Appends one box at y, then advances y by the box's height plus the gap. page.height uses the
  // margin instead of the gap, so the last gap never counts. For example, a 24-high title sits at
  // y 8, the page height becomes 40, and the next box starts at 44.
  auto add = [&](const std::string& text, const gfx::Font& font, double gapAfter, std::optional<size_t> block) {
    gfx::TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = kTextColor;
    gfx::ParagraphStyle paragraph;
    paragraph.lineSpacing = 3;
    attributes.paragraphStyle = paragraph;
    gfx::AttributedString string(text, attributes);
    // Only blocks are given link colour. Each range names its block by index, and the coloured
    // length is end minus start.
    if (block)
      for (const HTMLLinkRange& range : content.linkRanges)
        if (range.block == *block)
          string.addAttributes({{}, kLinkColor, {}, {}}, {range.start, range.end - range.start});
    const double height = gfx::measureText(string, {textWidth, 0}).size.height;
    page.boxes.push_back({std::move(string), {kMargin, y, textWidth, height}, block});
    page.height = y + height + kMargin;
    y += height + gapAfter;
  };
  if (!content.title.empty()) add(content.title, gfx::Font::boldSystemFont(20), 12, std::nullopt);
  for (size_t i = 0; i < content.blocks.size(); ++i) add(content.blocks[i], gfx::Font::systemFont(15), 10, i);
  return page;
}

// An empty type counts as HTML, so an answer without a MIME type is read as markup.
bool isHTMLType(const std::string& mime) {
  return mime.empty() || mime == "text/html" || mime == "application/xhtml+xml";
}

// Any text/ type matches here. contentOf checks isHTMLType first, so text/html is still read as
// markup.
bool isPlainType(const std::string& mime) {
  return mime.starts_with("text/") || mime == "application/json" || mime == "application/javascript";
}

// Whether an answer of type `mime` is shown as a page (markup, text, a picture), rather than
// being a file for the phone to open.
bool showsType(const std::string& mime) { return isHTMLType(mime) || isPlainType(mime) || mime.starts_with("image/"); }

// What a page of `mime` shows: markup read as HTML, other text as it is, anything else
// (pictures, archives) no text.
HTMLText contentOf(const std::string& mime, std::string_view body) {
  if (isHTMLType(mime)) return HTMLText::fromHTML(body);
  if (isPlainType(mime)) return HTMLText::fromPlainText(body);
  return {};
}

// The extension is compared case-insensitively, so "PAGE.HTM" gives text/html. Unknown extensions
// give application/octet-stream, which contentOf turns into a page with no text.
std::string mimeForFile(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ext == ".html" || ext == ".htm") return "text/html";
  if (ext == ".xhtml") return "application/xhtml+xml";
  if (ext == ".txt" || ext == ".md" || ext == ".css" || ext == ".csv") return "text/plain";
  if (ext == ".js") return "application/javascript";
  if (ext == ".json") return "application/json";
  return "application/octet-stream";
}

// Where `response` redirects when that is off the web, which the HTTP client does not follow
// (net::URLRequest::stopsAtRedirectOffTheWeb); none for any other answer.
std::optional<fnd::URL> redirectOffTheWeb(const net::HTTPResponse& response) {
  // Only 3xx answers with a Location header count. The location is resolved against the answer's
  // URL. An http or https target, or one that fails to resolve, gives none.
  const auto location = response.statusCode / 100 == 3 ? response.header("Location") : std::nullopt;
  auto to = location ? fnd::URL::resolve(response.url, *location) : fnd::Result<fnd::URL>(fnd::Error{});
  if (!to || to->scheme() == "http" || to->scheme() == "https") return std::nullopt;
  return *to;
}

std::optional<fnd::URL> withFragment(const fnd::URL& url, const std::optional<std::string>& fragment) {
  if (!fragment || url.fragment()) return url;
  auto joined = fnd::URL::parse(url.absoluteString() + "#" + *fragment);
  return joined ? std::optional(*joined) : std::optional(url);
}

// The address for HTML strings loaded with no base URL.
fnd::URL aboutBlank() { return *fnd::URL::parse("about:blank"); }

// Trailing blanks and semicolons are removed, but only leading blanks, so " document.title; "
// becomes "document.title" and matches evaluateScript's fixed expressions.
std::string normalizedScript(std::string_view script) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!script.empty() && (blank(script.back()) || script.back() == ';')) script.remove_suffix(1);
  while (!script.empty() && blank(script.front())) script.remove_prefix(1);
  return std::string(script);
}

}  // namespace

// --- WebPageScripts ---

void WebPageScripts::registerHandler(const std::string& name, Handler handler) { handlers_[name] = std::move(handler); }

// With a reply, a fresh id "page_cb_N" is stored along with it and sent, so receive can match the
// answer to it. Without a reply, no id is sent and nothing waits.
void WebPageScripts::callHandler(const std::string& name, fnd::Value data, Reply reply) {
  std::optional<std::string> callbackId;
  if (reply) {
    callbackId = "page_cb_" + std::to_string(nextCallbackId_++);
    pendingReplies_[*callbackId] = std::move(reply);
  }
  post(WebBridgeMessage::call(name, std::move(data), callbackId).serialize());
}

// Like callHandler but with no handler name. It shares the same counter, so ids never repeat
// between the two.
void WebPageScripts::send(fnd::Value data, Reply reply) {
  std::optional<std::string> callbackId;
  if (reply) {
    callbackId = "page_cb_" + std::to_string(nextCallbackId_++);
    pendingReplies_[*callbackId] = std::move(reply);
  }
  post(WebBridgeMessage::call(std::nullopt, std::move(data), callbackId).serialize());
}

void WebPageScripts::postRawMessage(const std::string& message) { post(message); }

// Current only while the engine lives and still holds this object as page_. commit resets page_,
// which leaves every earlier object not current.
bool WebPageScripts::isCurrent() const {
  auto engine = engine_.lock();
  return engine && engine->page_.get() == this;
}

// Delivery goes through deliverFromPage, which posts to the run loop and checks again that this
// page is current when it runs.
void WebPageScripts::post(const std::string& message) {
  auto engine = engine_.lock();
  if (!engine || !isCurrent()) {
    console_.push_back("not sent, the page was left: " + excerptForLog(message));
    return;
  }
  engine->deliverFromPage(this, message);
}

// Every message is first kept in received_. A reply then settles and removes its waiting callback,
// while a call runs the named registered handler.
void WebPageScripts::receive(const std::string& message) {
  received_.push_back(message);
  auto parsed = WebBridgeMessage::parse(message);
  if (!parsed) {
    console_.push_back(parsed.error().message);
    return;
  }
  if (parsed->isReply()) {
    const auto it = pendingReplies_.find(*parsed->responseId);
    if (it == pendingReplies_.end()) {
      console_.push_back("no call waits for the reply \"" + excerptForLog(*parsed->responseId) + "\"");
      return;
    }
    // The reply is moved out and its entry erased before it runs. A reply that starts another call
    // therefore cannot disturb this entry, and a repeated reply id finds nothing.
    Reply reply = std::move(it->second);
    pendingReplies_.erase(it);
    reply(parsed->responseData);
    return;
  }
  const std::string name = parsed->handlerName.value_or("");
  const auto it = handlers_.find(name);
  // A message with no handler name is logged even if a handler is registered under the empty name.
  if (!parsed->handlerName || it == handlers_.end()) {
    console_.push_back("no page handler named \"" + excerptForLog(name) + "\"");
    return;
  }
  // The page object is captured weakly, so a reply held by the handler does not keep a left page
  // alive. Once the object is gone, the answer is dropped.
  Reply reply = replyFor(*parsed, [weak = weak_from_this()](const std::string& text) {
    if (auto self = weak.lock()) self->post(text);
  });
  Handler handler = it->second;  // a copy: the handler may register another under its name
  handler(parsed->data, reply);
}

// --- BasicWebEngine ---

void BasicWebEngine::removeWebsiteData(const std::string& host, WebsiteDataDone done) {
  // The host's cached answers are removed at once. Success is reported to done on a later run loop
  // turn, never inside this call.
  WebCache::shared()->removeAnswersOfHost(host);
  if (done) fnd::RunLoop::main().post([done = std::move(done)] { done(fnd::Status{}); });
}

BasicWebEngine::BasicWebEngine() : http_(std::make_shared<net::HTTPClient>()) {
  http_->setResponseSerializer(nullptr);  // pages are read here, whatever their status or type
}

BasicWebEngine::~BasicWebEngine() {
  // An HTTP task still running for the pending load is cancelled along with the engine.
  if (pending_ && pending_->task) pending_->task->cancel();
}

void BasicWebEngine::loadRequest(const WebRequest& request) {
  const bool withinPage = document_ && !history_.empty() && request.url.fragment() &&
                          urlWithoutFragment(request.url) == urlWithoutFragment(history_[historyIndex_].request.url);
  navigate(request, nullptr, WebNavigationType::Other, std::nullopt, withinPage);
}

void BasicWebEngine::loadHTMLString(const std::string& html, const std::optional<fnd::URL>& baseURL) {
  // The markup travels as source, so fetch parses it instead of loading anything, and the history
  // can show it again later.
  navigate(WebRequest(baseURL.value_or(aboutBlank())), std::make_shared<const std::string>(html),
           WebNavigationType::Other, std::nullopt, false);
}

void BasicWebEngine::stopLoading() {
  // With nothing pending there is nothing to stop, and no state change is reported.
  if (!pending_) return;
  if (pending_->task) pending_->task->cancel();
  pending_.reset();
  stateChanged();
}

void BasicWebEngine::reload() {
  // Reload goes again to the current entry at its own index. It is never treated as within-page,
  // so it always loads again, from the stored markup when there is some.
  if (history_.empty()) return;
  const HistoryItem item = history_[historyIndex_];
  navigate(item.request, item.document->source, WebNavigationType::Reload, historyIndex_, false);
}

void BasicWebEngine::goBack() {
  if (canGoBack()) goTo(historyIndex_ - 1);
}

void BasicWebEngine::goForward() {
  if (canGoForward()) goTo(historyIndex_ + 1);
}

void BasicWebEngine::goTo(size_t index) {
  const HistoryItem item = history_[index];
  // An entry that shows the same Document as the current one (a move within the page) skips the
  // fetch. Any other entry loads its page again.
  navigate(item.request, item.document->source, WebNavigationType::BackForward, index, item.document == document_);
}

bool BasicWebEngine::canGoBack() const { return !history_.empty() && historyIndex_ > 0; }

bool BasicWebEngine::canGoForward() const { return !history_.empty() && historyIndex_ + 1 < history_.size(); }

std::optional<WebRequest> BasicWebEngine::request() const {
  if (history_.empty()) return std::nullopt;
  return history_[historyIndex_].request;
}

std::optional<fnd::URL> BasicWebEngine::currentURL() const {
  if (history_.empty()) return std::nullopt;
  return history_[historyIndex_].request.url;
}

std::string BasicWebEngine::title() const { return document_ ? document_->content.title : std::string(); }

std::string BasicWebEngine::pageText() const { return document_ ? document_->content.text() : std::string(); }

// Only a few expressions are understood. The location and URL forms give the current address, or
// an empty string with no history. document.title gives the title, and any other script gives an
// empty string rather than an error.
fnd::Result<std::string> BasicWebEngine::evaluateScript(std::string_view script) {
  const std::string s = normalizedScript(script);
  if (s == "window.location.href" || s == "location.href" || s == "document.location.href" || s == "document.URL") {
    const auto url = currentURL();
    return url ? url->absoluteString() : std::string();
  }
  if (s == "document.title") return title();
  return std::string();
}

void BasicWebEngine::postScriptMessage(const std::string& message) {
  // The scripts object is made on demand, so a message can arrive before anyone has called page().
  if (!page_) page_.reset(new WebPageScripts(weak_from_this()));
  // Delivered on a later run loop turn, and only if the same scripts object is still current. A
  // message posted just before a commit is therefore dropped with the old page.
  fnd::RunLoop::main().post([scripts = std::weak_ptr<WebPageScripts>(page_), message] {
    auto page = scripts.lock();
    if (page && page->isCurrent()) page->receive(message);
  });
}

// The raw scripts pointer is only compared with page_, never dereferenced. The client hears the
// message only if that page is still current when the posted task runs.
void BasicWebEngine::deliverFromPage(const WebPageScripts* scripts, std::string message) {
  fnd::RunLoop::main().post([weak = weak_from_this(), scripts, message = std::move(message)] {
    auto self = weak.lock();
    if (!self || self->page_.get() != scripts || !self->client_) return;
    self->client_->webEngineDidReceiveScriptMessage(message);
  });
}

const std::vector<HTMLLink>& BasicWebEngine::links() const {
  static const std::vector<HTMLLink> none;
  return document_ ? document_->content.links : none;
}

// Link text is matched exactly first, then the href exactly. The first match in page order wins.
fnd::Status BasicWebEngine::followLink(std::string_view textOrHref) {
  const auto& all = links();
  auto it = std::find_if(all.begin(), all.end(), [&](const HTMLLink& l) { return l.text == textOrHref; });
  if (it == all.end())
    it = std::find_if(all.begin(), all.end(), [&](const HTMLLink& l) { return l.href == textOrHref; });
  if (it == all.end())
    return fnd::Error{net::kURLErrorDomain, net::urlerror::kBadURL,
                      "the page has no link \"" + std::string(textOrHref) + "\""};
  return followLink(size_t(it - all.begin()));
}

fnd::Status BasicWebEngine::followLink(size_t index) {
  const auto& all = links();
  if (index >= all.size() || !document_)
    return fnd::Error{net::kURLErrorDomain, net::urlerror::kBadURL,
                      "the page has no link number " + std::to_string(index)};
  const HTMLLink link = all[index];
  // A document exists only after a commit, which always records history, so currentURL is set
  // here. Relative hrefs resolve against it.
  auto url = fnd::URL::resolve(*currentURL(), link.href);
  if (!url)
    return fnd::Error{net::kURLErrorDomain, net::urlerror::kBadURL,
                      "bad link \"" + link.href + "\": " + url.error().message};
  // The same within-page rule as loadRequest, applied to the resolved link.
  const bool withinPage = url->fragment() &&
                          urlWithoutFragment(*url) == urlWithoutFragment(history_[historyIndex_].request.url);
  navigate(WebRequest(*url), nullptr, WebNavigationType::LinkClicked, std::nullopt, withinPage);
  return fnd::Status::success();
}

void BasicWebEngine::navigate(WebRequest request, std::shared_ptr<const std::string> source, WebNavigationType type,
                              std::optional<size_t> historyIndex, bool withinPage) {
  // Kept because the client's calls below may release the view that owns this engine.
  auto keepAlive = shared_from_this();
  if (client_ && !client_->webEngineShouldStartLoad(request, type)) return;
  // A link is the one navigation a page starts here, and a person followed it.
  if (type == WebNavigationType::LinkClicked && !loadsPageNavigation(request.url, true)) return;
  // The client may have navigated or released the view meanwhile: this navigation still goes
  // ahead, as the latest one.
  if (historyIndex && *historyIndex >= history_.size()) return;
  // Any earlier load is cancelled and forgotten. Its posted steps then find a different generation
  // pending and do nothing.
  if (pending_ && pending_->task) pending_->task->cancel();
  pending_.reset();

  // A move within the page changes only the history. The client hears no start, finish or failure,
  // only the state change.
  if (withinPage && document_) {
    recordHistory({std::move(request), document_}, type, historyIndex);
    stateChanged();
    return;
  }

  // Each load gets a new generation. All of its later steps run only while pending_ still carries
  // that generation.
  const uint64_t generation = nextGeneration_++;
  pending_ = Pending{generation, std::move(request), type, historyIndex, nullptr};
  // didStart is posted rather than called, so the client hears of the start after this call
  // returns.
  postForLoad(generation, [](BasicWebEngine& e) {
    if (e.client_) e.client_->webEngineDidStartLoad();
  });
  const std::string& scheme = pending_->request.url.scheme();
  const auto policy = pending_->request.cachePolicy;
  // ReturnCacheDataDontLoad always takes the posted path. So does ReturnCacheDataElseLoad when the
  // cache holds the URL. Both reach fetchHTTP through fetch, where the cache is read.
  const bool fromCache = policy == URLRequestCachePolicy::ReturnCacheDataDontLoad ||
                         (policy == URLRequestCachePolicy::ReturnCacheDataElseLoad &&
                          WebCache::shared()->cachedAnswer(pending_->request.url));
  // Only http(s) loads with no source and no cache use start the request at once. Everything else
  // runs after the posted didStart, which keeps start before finish.
  if (!source && (scheme == "http" || scheme == "https") && !fromCache) {
    fetchHTTP(generation);  // the request goes out now; its answer comes later, after didStart
  } else {
    postForLoad(generation, [generation, source](BasicWebEngine& e) { e.fetch(generation, source); });
  }
  stateChanged();
}

// Runs from a posted task while this generation is pending, so pending_ is set. Markup is parsed
// as HTML under the request's URL, about: URLs show an empty page, and other schemes fail as
// unsupported.
void BasicWebEngine::fetch(uint64_t generation, std::shared_ptr<const std::string> source) {
  const fnd::URL url = pending_->request.url;
  if (source) return commit(generation, url, HTMLText::fromHTML(*source), source);
  const std::string& scheme = url.scheme();
  if (scheme == "about") return commit(generation, url, {}, nullptr);
  if (scheme == "file") return fetchFile(generation);
  if (scheme == "http" || scheme == "https") return fetchHTTP(generation);
  fail(generation, net::urlError(net::urlerror::kUnsupportedURL, "unsupported URL: " + url.absoluteString()));
}

void BasicWebEngine::fetchFile(uint64_t generation) {
  const fnd::URL url = pending_->request.url;
  // The path comes from the URL and the main bundle's path. A URL that cannot be mapped fails the
  // load with that error.
  auto path = pageFilePath(url, fnd::Bundle::main().path());
  if (!path) return fail(generation, path.error());
  const fs::path target = *path;
  std::error_code ec;
  // Directories and missing paths both fail as a missing file. The error_code overload keeps
  // is_regular_file from throwing.
  if (!fs::is_regular_file(target, ec))
    return fail(generation, net::urlError(net::urlerror::kFileDoesNotExist, "no such file: " + url.absoluteString()));
  auto bytes = fnd::files::read(target);
  if (!bytes) return fail(generation, net::urlError(net::urlerror::kFileDoesNotExist, bytes.error().message));
  // A file's type is taken from its extension alone.
  commit(generation, url, contentOf(mimeForFile(target), *bytes), nullptr);
}

void BasicWebEngine::fetchHTTP(uint64_t generation) {
  const WebRequest request = pending_->request;
  const auto policy = request.cachePolicy;
  // Cache-first policies look in the shared cache before using the network. A hit commits at the
  // cached answer's final URL, with the requested fragment put back.
  if (policy == URLRequestCachePolicy::ReturnCacheDataElseLoad ||
      policy == URLRequestCachePolicy::ReturnCacheDataDontLoad) {
    if (auto hit = WebCache::shared()->cachedAnswer(request.url)) {
      const fnd::URL url = withFragment(hit->url, request.url.fragment()).value_or(hit->url);
      return commit(generation, url, contentOf(hit->mimeType, hit->body), nullptr);
    }
    // Without a hit, ReturnCacheDataDontLoad fails here, while ReturnCacheDataElseLoad falls
    // through to the network.
    if (policy == URLRequestCachePolicy::ReturnCacheDataDontLoad)
      return fail(generation, net::urlError(net::urlerror::kResourceUnavailable,
                                            "no cached page for " + request.url.absoluteString()));
  }

  // Told on the run loop, after the start: this may run inside the call that navigates.
  if (auto refused = refusedPort(request.url))
    return postForLoad(generation, [generation, error = *refused](BasicWebEngine& e) { e.fail(generation, error); });
  // The fragment is never sent. withFragment restores it on the answer's URL.
  net::URLRequest http;
  http.url = urlWithoutFragment(request.url);
  http.timeoutInterval = request.timeoutInterval;
  http.stopsAtRedirectOffTheWeb = true;  // where it leads is no page: see redirected
  http.setHeader("Accept", "text/html,application/xhtml+xml,*/*;q=0.8");
  // The completion holds the engine weakly. It drops the result once this load is no longer
  // pending, for example after stopLoading or a newer navigation.
  auto task = http_->dataTask(
      std::move(http), [weak = weak_from_this(), generation, request](const net::DataTaskResult& result) {
        auto self = weak.lock();
        if (!self || !self->isPending(generation)) return;
        if (!result.response) {
          return self->fail(generation, result.error.value_or(net::urlError(net::urlerror::kUnknown, "no answer")));
        }
        const net::HTTPResponse& response = *result.response;
        if (auto offTheWeb = redirectOffTheWeb(response)) return self->redirected(generation, *offTheWeb);
        const std::string mime = response.mimeType().value_or("");
        if (self->pending_->type == WebNavigationType::LinkClicked && !showsType(mime)) {
          // A file a link leads to goes to the phone; the page stays.
          self->pending_.reset();
          self->stateChanged();
          return openOutsideWebView(response.url);
        }
        const std::string body(result.body.begin(), result.body.end());
        // Only 200 answers are cached, keyed by the requested URL, although pages with other
        // statuses are shown too.
        if (response.statusCode == 200) WebCache::shared()->store(request.url, {response.url, mime, body});
        const fnd::URL url = withFragment(response.url, request.url.fragment()).value_or(response.url);
        self->commit(generation, url, contentOf(mime, body), nullptr);
      });
  // The task is kept with the pending load so that stopLoading, a newer navigation or the
  // destructor can cancel it.
  pending_->task = task;
  task->resume();
}

void BasicWebEngine::redirected(uint64_t generation, const fnd::URL& to) {
  // A redirect off the web is taken only for a clicked link, and only when isPageAddress rejects
  // the target. Any other case fails the load.
  if (pending_->type != WebNavigationType::LinkClicked || isPageAddress(to.absoluteString()))
    return fail(generation, net::urlError(net::urlerror::kUnsupportedURL,
                                          "redirected to an address no page is shown from: " + to.absoluteString()));
  pending_.reset();
  stateChanged();
  // The load has already ended. The target gets its own should-start check as a clicked link
  // before loadsPageNavigation handles it.
  if (!client_ || client_->webEngineShouldStartLoad(WebRequest(to), WebNavigationType::LinkClicked))
    loadsPageNavigation(to, true);
}

void BasicWebEngine::commit(uint64_t generation, const fnd::URL& url, HTMLText content,
                            std::shared_ptr<const std::string> source) {
  // A result for a superseded generation is dropped.
  if (!isPending(generation)) return;
  // The pending load is taken out first, so a navigation the client starts from didFinish begins
  // with nothing pending.
  const Pending pending = std::move(*pending_);
  pending_.reset();
  auto document = std::make_shared<Document>(Document{url, std::move(content), std::move(source)});
  document_ = document;
  page_.reset();  // the old page's scripts are gone with it
  WebRequest entry = pending.request;
  // History records the URL actually shown, which after a redirect differs from the one requested.
  entry.url = url;
  recordHistory({std::move(entry), std::move(document)}, pending.type, pending.historyIndex);
  stateChanged();
  if (client_) client_->webEngineDidFinishLoad();
}

// A failure leaves the shown document and the history as they were.
void BasicWebEngine::fail(uint64_t generation, fnd::Error error) {
  if (!isPending(generation)) return;
  pending_.reset();
  stateChanged();
  if (client_) client_->webEngineDidFailLoad(error);
}

void BasicWebEngine::recordHistory(HistoryItem item, WebNavigationType type, std::optional<size_t> historyIndex) {
  // A reload with no index given replaces the current entry instead of appending one.
  if (type == WebNavigationType::Reload && !historyIndex && !history_.empty()) historyIndex = historyIndex_;
  if (historyIndex && *historyIndex < history_.size()) {
    // An entry shown again: the entries that showed the same page (moves within it) now show
    // the page as it was just loaded.
    const auto old = history_[*historyIndex].document;
    for (HistoryItem& other : history_)
      if (other.document == old) other.document = item.document;
    history_[*historyIndex] = std::move(item);
    historyIndex_ = *historyIndex;
  } else {
    // For example, entries [A, B, C] at index 0 plus a new page D become [A, D] at index 1.
    if (!history_.empty()) history_.resize(historyIndex_ + 1);  // a new page drops the forward list
    history_.push_back(std::move(item));
    historyIndex_ = history_.size() - 1;
  }
}

// Always posted, so the client hears of the change after the current call, and not at all once the
// engine is gone.
void BasicWebEngine::stateChanged() {
  fnd::RunLoop::main().post([weak = weak_from_this()] {
    auto self = weak.lock();
    if (self && self->client_) self->client_->webEngineNavigationStateDidChange();
  });
}

// The task runs on a later run loop turn, only if the engine still lives and the generation is
// still the pending one.
void BasicWebEngine::postForLoad(uint64_t generation, std::function<void(BasicWebEngine&)> task) {
  fnd::RunLoop::main().post([weak = weak_from_this(), generation, task = std::move(task)] {
    auto self = weak.lock();
    if (self && self->isPending(generation)) task(*self);
  });
}

std::shared_ptr<WebPageScripts> BasicWebEngine::page() {
  if (!page_) page_.reset(new WebPageScripts(weak_from_this()));
  return page_;
}

void BasicWebEngine::drawPage(gfx::DrawingContext& context, const gfx::Rect& bounds) {
  if (!document_) return;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // The clip extents bound what is visible, so boxes wholly above or below them are skipped.
  cairo_clip_extents(context.cairo(), &x1, &y1, &x2, &y2);
  // The page is laid out again on each draw, at the bounds' width, with the boxes offset by the
  // bounds' origin.
  for (const PageBox& box : layOutPage(document_->content, bounds.width()).boxes) {
    const gfx::Rect frame = box.frame.offsetBy(bounds.minX(), bounds.minY());
    if (frame.maxY() < y1 || frame.minY() > y2) continue;  // not in what shows
    context.drawText(box.text, frame);
  }
}

double BasicWebEngine::pageHeight(double width) { return document_ ? layOutPage(document_->content, width).height : 0; }

bool BasicWebEngine::tapAt(gfx::Point point, double width) {
  if (!document_) return false;
  const HTMLText& content = document_->content;
  // The layout is done at the given width, which should match the drawing width so a tap finds the
  // box that was drawn there.
  for (const PageBox& box : layOutPage(content, width).boxes) {
    // The title box has no block and holds no links, so it is passed over.
    if (!box.block || !box.frame.contains(point)) continue;
    const auto index = gfx::characterIndexAtPoint(box.text, {box.frame.width(), 0},
                                                  {point.x - box.frame.minX(), point.y - box.frame.minY()});
    // The first block that contains the point decides. A point on no character, or on plain text,
    // returns false without looking at later boxes.
    if (!index) return false;
    for (const HTMLLinkRange& range : content.linkRanges)
      if (range.block == *box.block && *index >= range.start && *index < range.end) return followLink(range.link).ok();
    return false;
  }
  return false;
}

}  // namespace ui
