// The part of the WebKit engine that calls WebKit: one page on the engine thread, and the site
// data store. Built as a module of its own (see platform/web/webkit_module.h), which links
// WebKit and nothing of the app.
#include <cairo.h>
#include <wayland-server.h>
#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/net/url_error.h"
#include "platform/web/web_engine.h"
#include "platform/web/webkit_module.h"
#include "platform/webkit/runtime.h"

// WebKit tells an input-method context when a field that takes typing gains or loses the focus,
// and text typed on the app's keyboard goes into the field through it (as a phone's input
// method commits text), so Chinese and any other text arrives whole.
struct KvWebInputContext {
  WebKitInputMethodContext parent;
};
struct KvWebInputContextClass {
  WebKitInputMethodContextClass parent_class;
};
G_DEFINE_TYPE(KvWebInputContext, kv_web_input_context, WEBKIT_TYPE_INPUT_METHOD_CONTEXT)

// What the context tells of the focus: a std::function<void(bool)> kept on the object.
static constexpr char kFocusKey[] = "kv-focus";

static void tellFocus(WebKitInputMethodContext* context, bool focused) {
  if (auto* tell = static_cast<std::function<void(bool)>*>(g_object_get_data(G_OBJECT(context), kFocusKey)))
    (*tell)(focused);
}

static void kv_web_input_context_init(KvWebInputContext*) {}

static void kv_web_input_context_class_init(KvWebInputContextClass* klass) {
  auto* input = reinterpret_cast<WebKitInputMethodContextClass*>(klass);
  input->notify_focus_in = [](WebKitInputMethodContext* context) { tellFocus(context, true); };
  input->notify_focus_out = [](WebKitInputMethodContext* context) { tellFocus(context, false); };
  input->filter_key_event = [](WebKitInputMethodContext*, wpe_input_keyboard_event*) -> gboolean { return FALSE; };
}

namespace ui::webkit {

namespace fs = std::filesystem;

namespace {

constexpr char kMessageHandler[] = "bridge";
// The script world of the engine's own scripts, apart from the page's: the page cannot see,
// replace or answer them.
constexpr char kEngineWorld[] = "kavelin-engine";
// Resolves in the page's third animation frame from now. The first one's rendering draws what
// the page was asked to do before (its scripts' changes, a load's content); WebKit runs the
// animation frames of a page after the app took its last frame, and holds a drawing back while
// the one before it is still with the app: so when the third comes, the first one's drawing
// has reached the app, whether or not a frame was on its way when the wait began.
constexpr char kNextFrameScript[] =
    "return new Promise(done => { let left = 3;"
    " const step = () => (--left ? requestAnimationFrame(step) : done(true)); requestAnimationFrame(step); });";
// The value of a script as text: strings as they are, numbers and booleans written out,
// objects and arrays as JSON, nothing for undefined and null.
std::string textOf(JSCValue* value) {
  if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value)) return {};
  gchar* text = nullptr;
  if (jsc_value_is_object(value) && !jsc_value_is_function(value)) text = jsc_value_to_json(value, 0);
  if (!text) text = jsc_value_to_string(value);
  std::string result = text ? text : "";
  g_free(text);
  return result;
}

// WebKit's load errors as the URL errors the rest of the app knows.
fnd::Error loadError(const GError* error) {
  const std::string message = error->message ? error->message : "the page did not load";
  long code = net::urlerror::kUnknown;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED: code = net::urlerror::kCannotConnectToHost; break;
      case G_IO_ERROR_TIMED_OUT: code = net::urlerror::kTimedOut; break;
      case G_IO_ERROR_HOST_NOT_FOUND: code = net::urlerror::kCannotFindHost; break;
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_HOST_UNREACHABLE: code = net::urlerror::kCannotConnectToHost; break;
      case G_IO_ERROR_CONNECTION_CLOSED: code = net::urlerror::kNetworkConnectionLost; break;
      default: break;
    }
  } else if (error->domain == G_RESOLVER_ERROR) {
    code = net::urlerror::kCannotFindHost;
  } else if (error->domain == G_TLS_ERROR) {
    code = net::urlerror::kSecureConnectionFailed;
  } else if (error->domain == WEBKIT_NETWORK_ERROR) {
    if (error->code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) code = net::urlerror::kUnsupportedURL;
    if (error->code == WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST) code = net::urlerror::kFileDoesNotExist;
    if (error->code == WEBKIT_NETWORK_ERROR_CANCELLED) code = net::urlerror::kCancelled;
  } else if (error->domain == WEBKIT_POLICY_ERROR) {
    if (error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) code = net::urlerror::kUnsupportedURL;
    if (error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE) code = net::urlerror::kCannotDecodeContentData;
    if (error->code == WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT) code = net::urlerror::kCannotConnectToHost;
  }
  return net::urlError(code, message);
}

WebNavigationType navigationType(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return WebNavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return WebNavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return WebNavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return WebNavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return WebNavigationType::FormResubmitted;
    case WEBKIT_NAVIGATION_TYPE_OTHER: return WebNavigationType::Other;
  }
  return WebNavigationType::Other;
}

// Whether the app's load of `to`, the page at `from` shown, stays in the same document, as WebKit
// takes it: only the fragment changes, to one (the same address again loads the page again).
// Whether a move back or forward stays in the page only WebKit tells (see go).
bool sameDocument(const std::optional<std::string>& from, const std::string& to) {
  if (!from || *from == to) return false;
  const size_t hash = to.find('#');
  if (hash == std::string::npos) return false;
  return from->substr(0, from->find('#')) == to.substr(0, hash);
}

}  // namespace
namespace {

// The error WebKit reports when it lost a load itself (its network process went away): its own
// domain's internal error.
constexpr char kWebKitErrors[] = "WebKitErrorDomain";
constexpr int kWebKitInternalError = 300;

// A load of the page's main frame, from its start to its finish or failure.
struct Load {
  uint64_t navigation = 0;  // the app's navigation; 0 for the page's own
  bool started = false;     // WebKit said it started
  bool decided = false;     // WebKit took its navigation decision (one the page started: at once)
  bool committed = false;
  bool finished = false;  // WebKit finished it; the page's title and first frame are awaited
  bool titleKnown = false;
  bool drawn = false;   // a frame of the loaded page came
  bool silent = false;  // stopped or replaced: reports nothing more
  bool timedOut = false;
  bool recovery = false;     // the reload after a crash
  bool historyMove = false;  // a move back or forward, which WebKit may make within the page
  bool startTold = false;    // its start was reported
  // The request (address and cache policy) sent again once should WebKit lose it: the app's, or
  // a GET the page started, sent again only when it is the load lost (not a frame's).
  std::optional<std::pair<std::string, URLRequestCachePolicy>> resend;
  bool resendOnlyIfLostThere = false;
  uint64_t generation = 0;
  double timeout = 0;             // the request's time limit, from WebKit's start on
  ui::wpe::Runtime::Timer timer;  // the bound on WebKit's start, the request's timeout, then the first frame's
};

// A navigation the page started, waiting for the app's answer.
struct Decision {
  WebKitPolicyDecision* decision = nullptr;  // none for a window the page's script opened
  std::string uri;
  bool newWindow = false;
  bool resendable = false;  // a GET to a new place (a link): sent again should WebKit lose it
  bool byTap = false;       // a person's tap led to it
};

}  // namespace

// The engine-thread side of one page: the WebKit view, its frames and its loads.
class WebKitPage final : public Page, public std::enable_shared_from_this<WebKitPage> {
 public:
  WebKitPage(std::optional<fs::path> dataFolder, bool loopbackOnly, double scale, gfx::Size size)
      : shared_(std::make_shared<FrameShare>()),
        dataFolder_(std::move(dataFolder)),
        loopbackOnly_(loopbackOnly),
        scale_(scale),
        size_(size) {}

  // --- Commands from the main thread ---

  bool exists() const override { return view_ != nullptr; }

  void attach(std::shared_ptr<PageEvents> events, std::shared_ptr<FrameShare> frames, PageOptions options) override {
    // A frame the previous owner never drew would hold the next one back.
    bool pending = false;
    {
      std::lock_guard lock(shared_->mutex);
      pending = shared_->completed < shared_->frames;
    }
    events_ = std::move(events);
    shared_ = frames ? std::move(frames) : std::make_shared<FrameShare>();
    options_ = options;
    if (pending) frameComplete();
  }

  void setScale(double scale) override {
    scale_ = scale;
    if (view_) wpe_view_backend_dispatch_set_device_scale_factor(backend(), float(scale_));
  }

  void create() override {
    static const wpe_view_backend_exportable_fdo_client client = {
        nullptr, nullptr,
        [](void* data, wpe_fdo_shm_exported_buffer* buffer) { static_cast<WebKitPage*>(data)->frameArrived(buffer); },
        nullptr, nullptr};
    exportable_ = wpe_view_backend_exportable_fdo_create(&client, this, width(), height());
    // The backend (and with it the exportable) goes when WebKit lets the view go, which may be
    // after destroy(): until then frames may still come, so the page lives as long.
    auto* keep = new std::shared_ptr<WebKitPage>(shared_from_this());
    WebKitWebViewBackend* backend = webkit_web_view_backend_new(
        wpe_view_backend_exportable_fdo_get_view_backend(exportable_),
        [](gpointer data) {
          auto* page = static_cast<std::shared_ptr<WebKitPage>*>(data);
          wpe_view_backend_exportable_fdo_destroy((*page)->exportable_);
          (*page)->exportable_ = nullptr;
          delete page;
        },
        keep);
    contents_ = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(contents_, kMessageHandler);
    g_signal_connect(contents_, (std::string("script-message-received::") + kMessageHandler).c_str(),
                     G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, WebKitPage* page) {
                       page->messageArrived(webkit_javascript_result_get_js_value(result));
                     }),
                     this);
    WebKitWebContext* context = dataFolder_ ? ui::wpe::Runtime::shared().webContext(*dataFolder_) : ephemeralContext();
    ui::wpe::Runtime::shared().keepToMachine(context, loopbackOnly_);
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", backend, "web-context", context,
                                         "user-content-manager", contents_, nullptr));
    wpe_view_backend* wpeBackend = this->backend();
    wpe_view_backend_dispatch_set_device_scale_factor(wpeBackend, float(scale_));
    wpe_view_backend_add_activity_state(wpeBackend, wpe_view_activity_state_visible | wpe_view_activity_state_focused |
                                                        wpe_view_activity_state_in_window);
    input_ = WEBKIT_INPUT_METHOD_CONTEXT(g_object_new(kv_web_input_context_get_type(), nullptr));
    g_object_set_data_full(G_OBJECT(input_), kFocusKey, new std::function<void(bool)>([this](bool focused) {
                             if (events_) events_->editingChanged(focused);
                           }),
                           [](gpointer data) { delete static_cast<std::function<void(bool)>*>(data); });
    webkit_web_view_set_input_method_context(view_, input_);

    g_signal_connect(
        view_, "create",
        G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, WebKitPage* page) -> WebKitWebView* {
          page->windowOpened(action);
          return nullptr;  // no view of its own: this one shows the page
        }),
        this);
    g_signal_connect(view_, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    WebKitPage* page) -> gboolean { return page->decide(decision, type); }),
                     this);
    g_signal_connect(
        view_, "load-changed",
        G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, WebKitPage* page) { page->loadChanged(event); }), this);
    g_signal_connect(
        view_, "load-failed",
        G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, WebKitPage* page) -> gboolean {
          page->loadFailed(error, uri ? uri : "");
          return TRUE;  // never WebKit's own error page
        }),
        this);
    g_signal_connect(view_, "notify::uri",
                     G_CALLBACK(+[](WebKitWebView*, GParamSpec*, WebKitPage* page) { page->addressChanged(); }), this);
    g_signal_connect(view_, "notify::is-loading",
                     G_CALLBACK(+[](WebKitWebView*, GParamSpec*, WebKitPage* page) { page->loadingChanged(); }), this);
    g_signal_connect(view_, "notify::title", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, WebKitPage* page) {
                       const char* title = webkit_web_view_get_title(view);
                       page->title_ = title ? title : "";
                       page->sendState();
                     }),
                     this);
    g_signal_connect(webkit_web_view_get_back_forward_list(view_), "changed",
                     G_CALLBACK(+[](WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, WebKitPage* page) {
                       page->historyChanged();
                     }),
                     this);
    g_signal_connect(
        view_, "script-dialog",
        G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, WebKitPage* page) { return page->dialog(dialog); }),
        this);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, WebKitPage* page) {
                       page->processTerminated(reason);
                     }),
                     this);
  }

  void destroy() override {
    if (!view_) return;
    load_.reset();
    document_.reset();
    moveTimer_.cancel();
    for (auto& [id, decision] : decisions_) {
      if (!decision.decision) continue;
      webkit_policy_decision_ignore(decision.decision);
      g_object_unref(decision.decision);
    }
    decisions_.clear();
    for (auto& [id, dialog] : dialogs_) {
      webkit_script_dialog_close(dialog);
      webkit_script_dialog_unref(dialog);
    }
    dialogs_.clear();
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_), this);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(contents_, this);
    g_object_set_data(G_OBJECT(input_), kFocusKey, nullptr);
    webkit_web_view_set_input_method_context(view_, nullptr);
    g_object_unref(input_);
    g_object_unref(contents_);
    // The page's process goes with its view at once, even one stuck in a script.
    webkit_web_view_terminate_web_process(view_);
    WebKitWebView* view = view_;
    view_ = nullptr;
    g_object_unref(view);
    if (ephemeral_) g_object_unref(ephemeral_);
    ephemeral_ = nullptr;
  }

  void load(uint64_t navigation, const std::string& uri, URLRequestCachePolicy policy, double timeout) override {
    if (!view_) return;
    begin(navigation, uri, timeout, sameDocument(shownURL_, uri));
    if (load_) load_->resend.emplace(uri, policy);
    send(uri, policy);
  }

  void loadHTML(uint64_t navigation, const std::string& html, const std::string& base) override {
    if (!view_) return;
    begin(navigation, base, WebRequest::kDefaultTimeout, false);
    webkit_web_view_load_html(view_, html.c_str(), base.c_str());
  }

  void reload(uint64_t navigation) override {
    if (!view_) return;
    begin(navigation, currentAddress(), WebRequest::kDefaultTimeout, false);
    webkit_web_view_reload(view_);
  }

  void go(uint64_t navigation, int steps) override {
    if (!view_) return;
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view_);
    WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, steps);
    if (!item) {
      navigationsSeen_ = navigation;
      return sendState();
    }
    // Only WebKit knows whether the entry is of the page shown (one its script made, or a
    // fragment of it): the move is taken for a load until WebKit makes it without starting one
    // (see askWhereThePageIs and loadingChanged).
    const char* uri = webkit_back_forward_list_item_get_uri(item);
    const std::string entry = uri ? uri : "";
    // The page shown may still be loading (a picture on its way): a move within it leaves that
    // load going, so it is kept aside until WebKit tells which the move is.
    std::optional<Load> shown;
    if (load_ && load_->committed && !load_->finished && !load_->silent) shown = std::exchange(load_, std::nullopt);
    // The app sets no time limit of its own on a move: WebKit has the start limit to start it.
    begin(navigation, entry, options_.startTimeout, false);
    load_->historyMove = true;
    document_ = std::move(shown);
    webkit_web_view_go_to_back_forward_list_item(view_, item);
    askWhereThePageIs(load_->generation, entry);
  }

  void stop(uint64_t stop) override {
    stopsSeen_ = stop;
    moveInFlight_ = false;  // what WebKit does with it now no longer counts as loading
    moveTimer_.cancel();
    if (!view_ || !load_) {
      setLoading(false);
      return sendState();
    }
    // WebKit may still ask about navigations it had not started: they are refused then.
    for (auto& asked : asked_) asked.wanted = false;
    load_->silent = true;
    setLoading(false);
    webkit_web_view_stop_loading(view_);
    // A load WebKit had not started yet, or that only waited for its frame, hears nothing more.
    if (load_ && (!load_->started || load_->finished)) drop();
    sendState();
  }

  // The main thread's answer to a navigation the page started.
  void decided(uint64_t id, bool allowed) override {
    auto it = decisions_.find(id);
    if (it == decisions_.end()) return;
    Decision decision = it->second;
    decisions_.erase(it);
    if (!view_) return;
    if (allowed) allowedByTap_ = decision.byTap;
    if (decision.newWindow) {
      // The page asked for a new window: this view shows the page instead.
      if (decision.decision) webkit_policy_decision_ignore(decision.decision);
      if (allowed) {
        begin(0, decision.uri, WebRequest::kDefaultTimeout, false);
        webkit_web_view_load_uri(view_, decision.uri.c_str());
      }
    } else if (!decision.decision) {
      // The address a redirect led to (redirectedOffTheWeb): its load ended as it was asked about.
    } else if (allowed) {
      // Its load (if it is one of the page, not of a frame in it) begins when WebKit starts it.
      allowedGet_ = decision.resendable ? std::optional(decision.uri) : std::nullopt;
      webkit_policy_decision_use(decision.decision);
    } else {
      webkit_policy_decision_ignore(decision.decision);
    }
    if (decision.decision) g_object_unref(decision.decision);
  }

  void closeDialog(uint64_t id, bool confirmed) override {
    auto it = dialogs_.find(id);
    if (it == dialogs_.end()) return;
    WebKitScriptDialog* dialog = it->second;
    dialogs_.erase(it);
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
      webkit_script_dialog_confirm_set_confirmed(dialog, confirmed);
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  }

  // Runs `script` in the page; `done` (when given) gets its value or its error.
  void run(const std::string& script, std::function<void(fnd::Result<std::string>)> done = {}) override {
    if (!view_) {
      if (done) done(fnd::Error{kWebEngineErrorDomain, webengineerror::kScriptFailed, "the page is gone"});
      return;
    }
    auto* callback = new std::function<void(fnd::Result<std::string>)>(std::move(done));
    webkit_web_view_run_javascript(
        view_, script.c_str(), nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::function<void(fnd::Result<std::string>)>> done(
              static_cast<std::function<void(fnd::Result<std::string>)>*>(data));
          GError* error = nullptr;
          WebKitJavascriptResult* value = webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(object), result,
                                                                                &error);
          if (!value) {
            fnd::Error failure{kWebEngineErrorDomain, webengineerror::kScriptFailed,
                               error && error->message ? error->message : "the script failed"};
            if (error) g_error_free(error);
            if (*done) (*done)(std::move(failure));
            return;
          }
          std::string text = textOf(webkit_javascript_result_get_js_value(value));
          webkit_javascript_result_unref(value);
          if (*done) (*done)(std::move(text));
        },
        callback);
  }

  void setSize(gfx::Size size) override {
    size_ = size;
    if (view_) wpe_view_backend_dispatch_set_size(backend(), width(), height());
  }

  void touch(TouchType touchType, int finger, int x, int y, uint32_t time) override {
    if (!view_) return;
    const wpe_input_touch_event_type type = touchType == TouchType::Down ? wpe_input_touch_event_type_down
                                            : touchType == TouchType::Up ? wpe_input_touch_event_type_up
                                                                         : wpe_input_touch_event_type_motion;
    // Touches reach WebKit once it has taken in what its processes said meanwhile, and the moves
    // of a finger that piled up while this thread was held (a busy machine) go as one, at the
    // latest point: handed to WebKit back to back after such a pause, moves were lost to the
    // page's scroll, which stopped short of where the finger went.
    if (type == wpe_input_touch_event_type_motion) {
      for (auto it = waitingTouches_.rbegin(); it != waitingTouches_.rend() && it->type == type; ++it) {
        if (it->id != finger) continue;
        *it = {type, time, finger, x, y};
        return;
      }
    }
    waitingTouches_.push_back({type, time, finger, x, y});
    if (waitingTouches_.size() == 1)
      ui::wpe::Runtime::shared().postAfterWebKit([self = shared_from_this()] { self->sendWaitingTouches(); });
  }

  void commitText(const std::string& text) override {
    if (view_) g_signal_emit_by_name(input_, "committed", text.c_str());
  }

  void key(Key which) override {
    if (!view_) return;
    const uint32_t keysym = which == Key::BackSpace ? WPE_KEY_BackSpace : WPE_KEY_Return;
    const uint32_t time = uint32_t(g_get_monotonic_time() / 1000);
    wpe_input_keyboard_event down{time, keysym, 0, true, 0};
    wpe_view_backend_dispatch_keyboard_event(backend(), &down);
    wpe_input_keyboard_event up{time, keysym, 0, false, 0};
    wpe_view_backend_dispatch_keyboard_event(backend(), &up);
  }

  // What the page is now, as the reports tell it.
  PageState current() const override { return state(); }

  // The app drew the latest frame: WebKit may draw the next.
  void frameComplete() override {
    if (exportable_) wpe_view_backend_exportable_fdo_dispatch_frame_complete(exportable_);
  }

  // Calls `done` once a frame drawn after everything the page was asked to do so far has come
  // (kNextFrameScript): true then, false when the page could not run the wait. Frames are let
  // through meanwhile whether or not the app draws them. A page that navigates away may never
  // answer: callers bound their wait.
  void afterNextFrame(std::function<void(bool)> done) override {
    if (!view_) return done(false);
    ++framesAwaited_;
    acknowledge();  // a frame the app has not drawn would hold the page's next one back
    auto* callback = new std::function<void(bool)>([self = shared_from_this(), done = std::move(done)](bool ran) {
      --self->framesAwaited_;
      done(ran);
    });
    webkit_web_view_run_async_javascript_function_in_world(
        view_, kNextFrameScript, nullptr, kEngineWorld, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::function<void(bool)>> done(static_cast<std::function<void(bool)>*>(data));
          GError* error = nullptr;
          WebKitJavascriptResult* value = webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(object), result,
                                                                                &error);
          if (value) webkit_javascript_result_unref(value);
          if (error) g_error_free(error);
          (*done)(value != nullptr);
        },
        callback);
  }

  // Lets WebKit draw its next frame when the latest one has not been let through.
  void acknowledge() {
    bool complete = false;
    {
      std::lock_guard lock(shared_->mutex);
      complete = shared_->takeCompletion();
    }
    if (complete) frameComplete();
  }

 private:
  uint32_t width() const { return uint32_t(std::max(1.0, std::round(size_.width))); }
  uint32_t height() const { return uint32_t(std::max(1.0, std::round(size_.height))); }
  wpe_view_backend* backend() const { return wpe_view_backend_exportable_fdo_get_view_backend(exportable_); }

  WebKitWebContext* ephemeralContext() {
    if (!ephemeral_) ephemeral_ = webkit_web_context_new_ephemeral();
    return ephemeral_;
  }

  std::string currentAddress() const {
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    return uri ? uri : "";
  }

  PageState state() const {
    PageState s;
    s.url = shownURL_;
    s.title = title_;
    if (view_) {
      s.canGoBack = webkit_web_view_can_go_back(view_);
      s.canGoForward = webkit_web_view_can_go_forward(view_);
      WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view_);
      if (auto* item = webkit_back_forward_list_get_back_item(list))
        s.backURL = webkit_back_forward_list_item_get_uri(item);
      if (auto* item = webkit_back_forward_list_get_forward_item(list))
        s.forwardURL = webkit_back_forward_list_item_get_uri(item);
    }
    s.loading = (load_ && !load_->silent) || moveInFlight_;
    s.navigationsSeen = navigationsSeen_;
    s.stopsSeen = stopsSeen_;
    s.sequence = ++states_;
    s.commits = commits_;
    s.committedNavigation = committedNavigation_;
    s.committedURL = committedURL_;
    return s;
  }

  // WebKit's history changed.
  void historyChanged() {
    if (moveArrived()) return endMove();
    sendState();
  }

  // Whether a move in flight is over: the history's entry is the address shown. WebKit changes
  // the two apart, in either order, so both changes ask.
  bool moveArrived() const {
    if (!moveInFlight_) return false;
    WebKitBackForwardListItem* entry = webkit_back_forward_list_get_current_item(
        webkit_web_view_get_back_forward_list(view_));
    const char* uri = webkit_web_view_get_uri(view_);
    return entry && uri && std::strcmp(webkit_back_forward_list_item_get_uri(entry), uri) == 0;
  }

  void endMove() {
    if (!moveInFlight_) return;
    moveInFlight_ = false;
    moveTimer_.cancel();
    setLoading(load_ && !load_->silent);
    sendState();
  }

  void sendState() {
    if (events_) events_->stateChanged(state());
  }

  void setLoading(bool loading) {
    {
      std::lock_guard lock(shared_->mutex);
      if (loading && !shared_->loading) ++shared_->loadsBegun;
      shared_->loading = loading;
    }
    shared_->changed.notify_all();
  }

  // A load begins: the app's navigation (or the engine's own, with `navigation` 0), approved
  // already, that WebKit is yet to ask about as `asked`; or one the page started that WebKit
  // began (no `asked`). `withinPage`: a move to a fragment of the page shown, which WebKit
  // makes without a load.
  void begin(uint64_t navigation, std::optional<std::string> asked, double timeout, bool withinPage) {
    if (navigation) navigationsSeen_ = navigation;
    const uint64_t generation = withinPage ? 0 : ++generations_;
    const bool approved = asked.has_value();
    if (approved) asked_.push_back({true, generation, std::move(*asked)});
    if (load_ && load_->finished && !load_->silent) finish();  // it loaded; only its frame was awaited
    drop();
    moveInFlight_ = withinPage && navigation != 0;
    moveTimer_.cancel();
    if (withinPage) {
      if (moveInFlight_) moveTimer_ = ui::wpe::Runtime::shared().after(timeout, [this] { endMove(); });
      setLoading(moveInFlight_);
      return sendState();
    }
    load_.emplace();
    load_->navigation = navigation;
    load_->generation = generation;
    load_->decided = !approved;
    load_->timeout = timeout;
    // WebKit sends the request only once the page's web process is up, which on a busy machine
    // may take longer than the request's limit: that limit is the server's and runs from the
    // start; until then the wait is bounded by a start limit of its own.
    load_->timer = ui::wpe::Runtime::shared().after(std::max(timeout, options_.startTimeout),
                                                    [this, generation = load_->generation] { timedOut(generation); });
    setLoading(true);
    sendState();
  }

  void timedOut(uint64_t generation) {
    if (!load_ || load_->generation != generation) return;
    if (load_->finished) {
      if (drawnSinceCommit()) return finish();
      return fail(
          fnd::Error{kWebEngineErrorDomain, webengineerror::kPageNotDrawn, "the page loaded but was never drawn"});
    }
    load_->timedOut = true;
    const bool started = load_->started;
    // Refused, should WebKit still ask about it.
    for (auto& asked : asked_)
      if (asked.generation == generation) asked.wanted = false;
    if (view_) webkit_web_view_stop_loading(view_);
    // Without a start WebKit has nothing to report; with one, its cancellation reports below.
    if (!started && load_ && load_->generation == generation)
      fail(net::urlError(net::urlerror::kTimedOut, "the page did not answer in time"));
  }

  bool drawnSinceCommit() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->frames > shared_->framesAtCommit;
  }

  void finishIfDrawn() {
    if (load_ && load_->finished && load_->titleKnown && load_->drawn) finish();
  }

  gboolean decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      auto* answer = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (webkit_response_policy_decision_is_mime_type_supported(answer)) return FALSE;
      // What a page cannot show is refused rather than downloaded. The page's own load of a
      // file (its link, not the app's load) is no failure: the page stays, and a file a
      // person's tap led to goes to the phone.
      const char* uri = webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(answer));
      if (uri && pagesOwnLoadInFlight()) handOver(uri);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string address = uri ? uri : "";
    if (webkit_navigation_action_is_redirect(action)) {
      if (!isPageAddress(address) && pagesOwnLoadInFlight()) return redirectedOffTheWeb(decision, action, address);
      // The navigation was allowed; where it now leads may still be no place for a page.
      std::optional<fnd::Error> refused = refusal(address);
      if (!refused) return FALSE;
      webkit_policy_decision_ignore(decision);
      if (load_ && load_->started) fail(*refused);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !asked_.empty() &&
        !webkit_navigation_action_is_user_gesture(action)) {
      // The app (or the engine) asked for it, and may have stopped it since. WebKit asks in order,
      // but nothing about a move within the page it makes on its own: those before are over.
      auto entry = std::find_if(asked_.begin(), asked_.end(), [&](const Asked& a) { return a.address == address; });
      if (entry == asked_.end()) entry = asked_.begin();
      const Asked asked = *entry;
      asked_.erase(asked_.begin(), entry + 1);
      if (asked.wanted && load_ && load_->generation == asked.generation) {
        load_->decided = true;
        strays_ = 0;  // what WebKit was let begin before this has started by now
      }
      if (asked.wanted) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return ask(decision, action, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
  }

  // A navigation the page started, or a new window it asked for (`decision` none: a window its
  // script opened), waits for the app's answer (decided).
  gboolean ask(WebKitPolicyDecision* decision, WebKitNavigationAction* action, bool newWindow) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string address = uri ? uri : "";
    // Only an address a page is fetched from is refused here (a file outside the bundle, a host
    // the process may not reach); a data: address or one that is no page is the app's to take
    // (WpeWebEngine::askToStart).
    const bool fetched = isPageAddress(address) && address.compare(0, 5, "data:") != 0;
    if (std::optional<fnd::Error> refused = fetched ? refusal(address) : std::nullopt) {
      if (decision) webkit_policy_decision_ignore(decision);
      if (events_) events_->loadFailed(state(), *refused);
      return TRUE;
    }
    const uint64_t id = ++decisionIds_;
    const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
    const char* method = webkit_uri_request_get_http_method(webkit_navigation_action_get_request(action));
    const bool resendable = method && std::strcmp(method, "GET") == 0 &&
                            (kind == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
                             kind == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED || kind == WEBKIT_NAVIGATION_TYPE_OTHER);
    const bool byTap = webkit_navigation_action_is_user_gesture(action);
    decisions_[id] = {decision ? WEBKIT_POLICY_DECISION(g_object_ref(decision)) : nullptr, address, newWindow,
                      resendable, byTap};
    const WebNavigationType asked = newWindow ? WebNavigationType::LinkClicked : navigationType(kind);
    if (events_) events_->askToStart(id, address, asked, byTap);
    return TRUE;
  }

  // The page's script opened a window (window.open): this view shows its page instead, as a
  // link to a new window. Only one a person's tap opened, as a phone's browser blocks pop-ups;
  // one with no address yet (filled in by the script later) opens nothing.
  void windowOpened(WebKitNavigationAction* action) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!webkit_navigation_action_is_user_gesture(action) || !uri || !*uri || std::strcmp(uri, "about:blank") == 0)
      return;
    ask(nullptr, action, true);
  }

  // Whether the load in flight is the page's own (a link, a form, a script; not the app's),
  // begun and showing nothing yet: an answer WebKit asks about meanwhile is that load's, as the
  // frames of the page shown have theirs by then.
  bool pagesOwnLoadInFlight() const {
    return load_ && !load_->silent && load_->started && !load_->committed && load_->navigation == 0;
  }

  // The page's own load in flight is of `address`, which it does not show: the load ends
  // without a word, the page staying as it was, and the address goes to the phone when a
  // person's tap led to it.
  void handOver(const std::string& address) {
    endQuietly();
    if (allowedByTap_ && events_) events_->openOutside(address);
  }

  // The page's own load in flight answered with a redirect to `address`, which is no page (a
  // shop's call link through a tracking address, a short link to the app): it is the link to
  // `address`. The load ends without a word, the page staying as it was, and the app is asked
  // about the address as about a link's (decided), which goes to the phone when a person's tap
  // led to the load.
  gboolean redirectedOffTheWeb(WebKitPolicyDecision* decision, WebKitNavigationAction* action,
                               const std::string& address) {
    webkit_policy_decision_ignore(decision);
    endQuietly();
    if (!events_) return TRUE;
    const uint64_t id = ++decisionIds_;
    decisions_[id] = {nullptr, address, false, false, allowedByTap_};
    events_->askToStart(id, address, navigationType(webkit_navigation_action_get_navigation_type(action)),
                        allowedByTap_);
    return TRUE;
  }

  // The load in flight ends without a word (WebKit's cancellation of it is not heard).
  void endQuietly() {
    load_->silent = true;
    setLoading(false);
    sendState();
  }

  // Why no page may go to `address` (see PageEvents::refuseAddress); without anyone to ask, no
  // file is shown.
  std::optional<fnd::Error> refusal(const std::string& address) const {
    if (events_) return events_->refuseAddress(address);
    if (address.starts_with("file:")) return net::urlError(net::urlerror::kUnsupportedURL, "no file is shown here");
    return std::nullopt;
  }

  void loadChanged(WebKitLoadEvent event) {
    switch (event) {
      case WEBKIT_LOAD_STARTED: {
        // WebKit starts a load only once it took its decision, and says not which load started.
        // One that starts while this load's decision is still to come, or one let go after its
        // decision, is an earlier navigation, which WebKit cancels: what it says is not heard.
        if (strays_ > 0 || (load_ && !load_->decided)) {
          if (strays_ > 0) --strays_;
          return;
        }
        if (!load_ || load_->started) {
          begin(0, std::nullopt, WebRequest::kDefaultTimeout, false);
          // The page's own GET the app let go, unless that went to a frame in the page: WebKit
          // says which load started only once it commits, so the loss tells (see loadFailed).
          if (allowedGet_) {
            load_->resend.emplace(*allowedGet_, URLRequestCachePolicy::UseProtocolCachePolicy);
            load_->resendOnlyIfLostThere = true;
          }
        }
        allowedGet_.reset();
        document_.reset();  // a load started: the page shown goes, and its own load with it
        load_->started = true;
        load_->timer = ui::wpe::Runtime::shared().after(
            load_->timeout, [this, generation = load_->generation] { timedOut(generation); });
        if (!load_->recovery) crashes_ = 0;
        if (load_->silent || load_->startTold) return;  // told already: a request sent again
        load_->startTold = true;
        if (events_) events_->loadStarted(state());
        return;
      }
      case WEBKIT_LOAD_REDIRECTED: return;
      case WEBKIT_LOAD_COMMITTED: {
        const char* uri = webkit_web_view_get_uri(view_);
        shownURL_ = uri ? std::optional<std::string>(uri) : std::nullopt;
        title_.clear();  // the new page's comes as it is read
        bool complete = false;
        {
          std::lock_guard lock(shared_->mutex);
          shared_->framesAtCommit = shared_->frames;
          shared_->committed = true;
          // The new page draws its first frame whether or not the app drew the last one.
          complete = shared_->takeCompletion();
        }
        if (complete) frameComplete();
        // A commit before this load started is an earlier navigation's.
        if (!load_ || !load_->started) return sendState();
        load_->committed = true;
        load_->timer.cancel();
        ++commits_;
        committedNavigation_ = load_->navigation;
        committedURL_ = shownURL_.value_or("");
        return sendState();
      }
      case WEBKIT_LOAD_FINISHED: {
        if (document_ && load_ && !load_->started) {
          // The page shown finished loading while a move back or forward is yet to be told.
          document_->finished = true;
          return sendState();
        }
        if (!load_ || !load_->started) return sendState();
        awaitTitleAndFrame();
        return;
      }
    }
  }

  // WebKit finished the load: it is reported once the page's title and first frame are in;
  // without a frame for a while, a failure (with a title but a page too busy to give it, a
  // finish).
  void awaitTitleAndFrame() {
    load_->finished = true;
    const uint64_t generation = load_->generation;
    load_->timer = ui::wpe::Runtime::shared().after(options_.frameTimeout,
                                                    [this, generation] { timedOut(generation); });
    // WebKit's title may lag behind the page's: ask the page.
    run("document.title", [this, self = shared_from_this(), generation](fnd::Result<std::string> title) {
      if (!load_ || load_->generation != generation) return;
      if (title) title_ = *title;
      load_->titleKnown = true;
      finishIfDrawn();
    });
    // The loaded page is drawn when a frame of it came, not merely a frame since the commit
    // (which may show the page half built).
    afterNextFrame([this, self = shared_from_this(), generation](bool drawn) {
      if (!load_ || load_->generation != generation || !drawn) return;  // else the timeout decides
      load_->drawn = true;
      finishIfDrawn();
    });
  }

  void loadFailed(const GError* error, const std::string& uri) {
    if (!load_) return;
    const bool resend = lostByWebKit(error) && load_->resend &&
                        (!load_->resendOnlyIfLostThere || load_->resend->first == uri);
    const bool cancelled = error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED;
    if (!load_->started) {
      // A failure before a start belongs to a load this one replaced, unless WebKit took this
      // load's decision with none let go before it: then WebKit gave this one up before
      // starting it (a port no page may use). It fails as any load, started then failed.
      if (!load_->decided || strays_ > 0 || cancelled || load_->silent || load_->timedOut) return;
      if (resend) return sendAgain();
      // Told once: a load sent again was heard to start the first time.
      if (events_ && !load_->startTold) events_->loadStarted(state());
      return fail(loadError(error));
    }
    if (resend && !load_->timedOut && !load_->silent) return sendAgain();
    if (load_->timedOut) return fail(net::urlError(net::urlerror::kTimedOut, "the page did not answer in time"));
    if (cancelled || load_->silent) {
      load_.reset();
      setLoading(false);
      return sendState();
    }
    fail(loadError(error));
  }

  // Whether WebKit itself lost the load: its network process went away under it. WebKit ends
  // one it finds unresponsive (a busy machine) and starts another for the next request.
  static bool lostByWebKit(const GError* error) {
    return error->code == kWebKitInternalError && std::strcmp(g_quark_to_string(error->domain), kWebKitErrors) == 0;
  }

  // Sends the load's request again, as the same load: the app heard it start, and hears it
  // finish or fail. Once; from a task of its own, not within WebKit's report of the loss. What
  // WebKit is to ask about is recorded as the request goes: a command run before the task drops
  // the send, and a record left behind would take the next load of the address for a stray.
  void sendAgain() {
    auto [uri, policy] = std::move(*load_->resend);
    load_->resend.reset();
    load_->started = load_->decided = load_->committed = load_->finished = false;
    const uint64_t generation = load_->generation;
    load_->timer = ui::wpe::Runtime::shared().after(std::max(load_->timeout, options_.startTimeout),
                                                    [this, generation] { timedOut(generation); });
    ui::wpe::Runtime::shared().post([this, self = shared_from_this(), generation, uri = uri, policy = policy] {
      if (!view_ || !load_ || load_->generation != generation || load_->silent) return;
      asked_.push_back({true, generation, uri});
      send(uri, policy);
    });
  }

  // Asks WebKit for `uri` by `policy`.
  void send(const std::string& uri, URLRequestCachePolicy policy) {
    WebKitURIRequest* request = webkit_uri_request_new(uri.c_str());
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request)) {
      if (policy == URLRequestCachePolicy::ReloadIgnoringLocalCacheData) {
        soup_message_headers_replace(headers, "Cache-Control", "no-cache");
        soup_message_headers_replace(headers, "Pragma", "no-cache");
      } else if (policy != URLRequestCachePolicy::UseProtocolCachePolicy) {
        soup_message_headers_replace(headers, "Cache-Control", "max-stale");
      }
    }
    webkit_web_view_load_request(view_, request);
    g_object_unref(request);
  }

  // Lets the load go. One WebKit was let begin but had not started yet still starts (and is then
  // cancelled): that start is not a later load's.
  void drop() {
    if (load_ && load_->decided && !load_->started) ++strays_;
    load_.reset();
    document_.reset();
  }

  void finish() {
    const bool silent = load_->silent;
    load_.reset();
    setLoading(false);
    if (silent) return sendState();
    if (events_) events_->loadFinished(state());
  }

  void fail(fnd::Error error) {
    const bool silent = load_ && load_->silent;
    drop();
    setLoading(false);
    if (silent) return sendState();
    if (events_) events_->loadFailed(state(), error);
  }

  void addressChanged() {
    // Moves within the page (a fragment, the history API) change the address of the page
    // shown; a load changes it when it commits.
    if (load_ && !load_->committed) return;
    const char* uri = webkit_web_view_get_uri(view_);
    if (!uri || !*uri || shownURL_ == uri) return;
    shownURL_ = uri;
    if (moveArrived()) return endMove();
    sendState();
  }

  // WebKit counts a navigation as loading from when it is asked for until it ends. A move back
  // or forward that ends without a load having started was made within the page (WebKit asks
  // nothing, or only about a fragment of the page, and starts nothing).
  void loadingChanged() {
    if (!load_ || !load_->historyMove || load_->started || load_->silent || load_->timedOut) return;
    if (webkit_web_view_is_loading(view_)) return;
    movedWithinPage();
  }

  // While the page shown still loads, WebKit stays loading, and says nothing of a move it made
  // within the page. It makes such a move as it is asked, without asking about it; a move to
  // another document it asks about first (decide). So the page's own address, asked after the
  // move in the engine's world, tells: the entry's, with nothing asked about the move, and the
  // move was made within the page.
  void askWhereThePageIs(uint64_t generation, const std::string& entry) {
    auto* told = new std::function<void(const std::string&)>(
        [this, self = shared_from_this(), generation, entry](const std::string& address) {
          if (!view_ || !load_ || load_->generation != generation || !load_->historyMove || load_->started ||
              load_->decided || load_->silent || load_->timedOut || address != entry)
            return;
          movedWithinPage();
        });
    webkit_web_view_run_javascript_in_world(
        view_, "location.href", kEngineWorld, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::function<void(const std::string&)>> told(
              static_cast<std::function<void(const std::string&)>*>(data));
          GError* error = nullptr;
          WebKitJavascriptResult* value = webkit_web_view_run_javascript_in_world_finish(WEBKIT_WEB_VIEW(object),
                                                                                         result, &error);
          if (error) g_error_free(error);
          if (!value) return;  // the page could not say: WebKit's own end of the move decides
          const std::string address = textOf(webkit_javascript_result_get_js_value(value));
          webkit_javascript_result_unref(value);
          (*told)(address);
        },
        told);
  }

  // The move back or forward in flight was made within the page: it ends as a move, at the
  // entry's address, and nothing more is awaited of it. The page's own load, when it was still
  // going, goes on to its own end.
  void movedWithinPage() {
    // What WebKit was asked about it that it did not ask about, it never will.
    const uint64_t generation = load_->generation;
    std::erase_if(asked_, [generation](const Asked& asked) { return asked.generation == generation; });
    load_ = std::exchange(document_, std::nullopt);
    if (load_ && load_->finished) awaitTitleAndFrame();  // it finished meanwhile
    moveInFlight_ = true;
    const char* uri = webkit_web_view_get_uri(view_);
    if (uri && *uri) shownURL_ = uri;
    if (moveArrived()) return endMove();
    moveTimer_ = ui::wpe::Runtime::shared().after(WebRequest::kDefaultTimeout, [this] { endMove(); });
    sendState();
  }

  // The touches waiting for WebKit (see touch), in turn; each tells where every finger is.
  void sendWaitingTouches() {
    const auto touches = std::exchange(waitingTouches_, {});
    for (const wpe_input_touch_event_raw& touch : touches) {
      if (!view_) return;
      touches_[touch.id] = touch;
      std::vector<wpe_input_touch_event_raw> points;
      for (const auto& [id, point] : touches_) {
        wpe_input_touch_event_raw raw = point;
        if (id != touch.id) raw.type = wpe_input_touch_event_type_null;  // still
        points.push_back(raw);
      }
      wpe_input_touch_event event{points.data(), points.size(), touch.type, touch.id, touch.time, 0};
      wpe_view_backend_dispatch_touch_event(backend(), &event);
      if (touch.type == wpe_input_touch_event_type_up) touches_.erase(touch.id);
    }
  }

  void frameArrived(wpe_fdo_shm_exported_buffer* exported) {
    wl_shm_buffer* buffer = wpe_fdo_shm_exported_buffer_get_shm_buffer(exported);
    wl_shm_buffer_begin_access(buffer);
    const int width = wl_shm_buffer_get_width(buffer), height = wl_shm_buffer_get_height(buffer);
    const int stride = wl_shm_buffer_get_stride(buffer);
    const auto* pixels = static_cast<const uint8_t*>(wl_shm_buffer_get_data(buffer));
    const cairo_format_t format = wl_shm_buffer_get_format(buffer) == WL_SHM_FORMAT_XRGB8888 ? CAIRO_FORMAT_RGB24
                                                                                             : CAIRO_FORMAT_ARGB32;
    {
      std::lock_guard lock(shared_->mutex);
      cairo_surface_t*& frame = shared_->frame;
      if (frame && (cairo_image_surface_get_width(frame) != width || cairo_image_surface_get_height(frame) != height ||
                    cairo_image_surface_get_format(frame) != format)) {
        cairo_surface_destroy(frame);
        frame = nullptr;
      }
      if (!frame) frame = cairo_image_surface_create(format, width, height);
      if (cairo_surface_status(frame) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(frame);
        uint8_t* target = cairo_image_surface_get_data(frame);
        const int targetStride = cairo_image_surface_get_stride(frame);
        const int row = std::min(stride, targetStride);
        for (int y = 0; y < height; ++y) std::memcpy(target + y * targetStride, pixels + y * stride, row);
        cairo_surface_mark_dirty(frame);
        ++shared_->frames;
      }
    }
    wl_shm_buffer_end_access(buffer);
    wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(exportable_, exported);
    shared_->changed.notify_all();
    // The window host draws after any task: this one is the sign that there is a new frame.
    if (events_) events_->frameArrived();
    // Nobody may draw it (headless): the frames a wait needs are let through here.
    if (framesAwaited_ > 0) acknowledge();
  }

  void messageArrived(JSCValue* value) {
    if (events_) events_->scriptMessage(textOf(value));
  }

  gboolean dialog(WebKitScriptDialog* dialog) {
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);  // leaving needs no question here
      return TRUE;
    }
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return TRUE;  // prompts get null
    const uint64_t id = ++dialogIds_;
    dialogs_[id] = webkit_script_dialog_ref(dialog);
    const char* message = webkit_script_dialog_get_message(dialog);
    if (events_) events_->showDialog(id, type == WEBKIT_SCRIPT_DIALOG_CONFIRM, message ? message : "");
    else closeDialog(id, false);  // nobody to ask
    return TRUE;
  }

  void processTerminated(WebKitWebProcessTerminationReason reason) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || !view_) return;
    if (crashes_ == 0 && shownURL_) {
      // Once: the page comes back.
      ++crashes_;
      if (load_) load_->silent = true;
      begin(0, currentAddress(), WebRequest::kDefaultTimeout, false);
      load_->recovery = true;
      strays_ = 0;  // the gone process starts nothing it was let begin
      webkit_web_view_reload(view_);
      return;
    }
    if (!load_) load_.emplace();
    fail(fnd::Error{kWebEngineErrorDomain, webengineerror::kWebProcessCrashed, "the page's process crashed again"});
    strays_ = 0;  // as above
  }

  std::shared_ptr<PageEvents> events_;
  std::shared_ptr<FrameShare> shared_;
  PageOptions options_;
  std::optional<fs::path> dataFolder_;
  bool loopbackOnly_;
  double scale_;
  gfx::Size size_;

  wpe_view_backend_exportable_fdo* exportable_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* contents_ = nullptr;
  WebKitInputMethodContext* input_ = nullptr;
  WebKitWebContext* ephemeral_ = nullptr;

  std::optional<Load> load_;
  // The load of the page shown, still going (its pictures, say) when a move back or forward was
  // asked for: aside until the move turns out to be within the page, when it goes on, or a load,
  // when it goes.
  std::optional<Load> document_;
  int framesAwaited_ = 0;  // afterNextFrame waits in the page
  // A move within the page that the app asked for (to a fragment, back or forward): WebKit
  // changes the address and puts the move in its history apart, in either order. Until both
  // agree, the page counts as loading, so that a move asked next starts from the history as it
  // will be; a move that never reaches the history ends with its request's time limit.
  bool moveInFlight_ = false;
  ui::wpe::Runtime::Timer moveTimer_;
  uint64_t generations_ = 0;
  uint64_t navigationsSeen_ = 0;
  uint64_t stopsSeen_ = 0;
  mutable uint64_t states_ = 0;
  uint64_t commits_ = 0;
  uint64_t committedNavigation_ = 0;
  std::string committedURL_;
  // The navigations started here that WebKit has yet to ask about, in order: whether each is
  // still wanted (WebKit asks even about one stopped before it began), its load's generation (0:
  // a move within the page) and the address WebKit asks about.
  struct Asked {
    bool wanted = true;
    uint64_t generation = 0;
    std::string address;
  };
  std::deque<Asked> asked_;
  // Navigations WebKit was let begin that were let go before they started: their starts are
  // still to come.
  int strays_ = 0;
  std::optional<std::string> shownURL_;
  std::string title_;
  int crashes_ = 0;
  std::map<uint64_t, Decision> decisions_;
  // The address of the page's last GET to a new place the app let go, until WebKit starts a load.
  std::optional<std::string> allowedGet_;
  // Whether a person's tap led to the last navigation of the page the app let go.
  bool allowedByTap_ = false;
  uint64_t decisionIds_ = 0;
  std::map<uint64_t, WebKitScriptDialog*> dialogs_;
  uint64_t dialogIds_ = 0;
  std::map<int, wpe_input_touch_event_raw> touches_;
  std::vector<wpe_input_touch_event_raw> waitingTouches_;  // for WebKit (see touch)
};

// --- Site data ---

namespace {

// What a site leaves in WebKit's store that outlives its pages.
constexpr auto kSiteData = WebKitWebsiteDataTypes(WEBKIT_WEBSITE_DATA_COOKIES | WEBKIT_WEBSITE_DATA_DISK_CACHE |
                                                  WEBKIT_WEBSITE_DATA_MEMORY_CACHE);

// One removal on the engine thread.
struct Removal {
  std::function<bool(const std::string&)> matches;
  std::function<void(fnd::Status)> done;

  static void finish(std::shared_ptr<Removal> removal, fnd::Status status) {
    if (removal->done) removal->done(std::move(status));
  }
  static void failed(std::shared_ptr<Removal> removal, GError* error) {
    fnd::Error reason{kWebEngineErrorDomain, webengineerror::kSiteDataNotRemoved,
                      std::string("the site's data was not removed: ") + error->message};
    g_error_free(error);
    finish(std::move(removal), std::move(reason));
  }
};

void removed(GObject* source, GAsyncResult* result, gpointer data) {
  std::shared_ptr<Removal> removal = std::move(*static_cast<std::shared_ptr<Removal>*>(data));
  delete static_cast<std::shared_ptr<Removal>*>(data);
  GError* error = nullptr;
  if (!webkit_website_data_manager_remove_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error))
    return Removal::failed(std::move(removal), error);
  Removal::finish(std::move(removal), {});
}

void fetched(GObject* source, GAsyncResult* result, gpointer data) {
  auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(source);
  GError* error = nullptr;
  GList* records = webkit_website_data_manager_fetch_finish(manager, result, &error);
  if (error) {
    std::shared_ptr<Removal> removal = std::move(*static_cast<std::shared_ptr<Removal>*>(data));
    delete static_cast<std::shared_ptr<Removal>*>(data);
    return Removal::failed(std::move(removal), error);
  }
  const auto& matches = (*static_cast<std::shared_ptr<Removal>*>(data))->matches;
  // Records are named by site: the host's own, a site the host lies under, or one under the host.
  GList* matching = nullptr;
  for (GList* item = records; item; item = item->next) {
    const char* name = webkit_website_data_get_name(static_cast<WebKitWebsiteData*>(item->data));
    if (name && matches(name)) matching = g_list_prepend(matching, item->data);
  }
  if (matching) {
    webkit_website_data_manager_remove(manager, kSiteData, matching, nullptr, removed, data);
  } else {
    std::shared_ptr<Removal> removal = std::move(*static_cast<std::shared_ptr<Removal>*>(data));
    delete static_cast<std::shared_ptr<Removal>*>(data);
    Removal::finish(std::move(removal), {});
  }
  g_list_free(matching);
  g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
}

}  // namespace

class WebKitModule final : public Module {
 public:
  const fnd::Status& status() override { return ui::wpe::Runtime::shared().status(); }
  void post(std::function<void()> task) override { ui::wpe::Runtime::shared().post(std::move(task)); }
  void end(double limit) override { ui::wpe::Runtime::end(limit); }
  std::shared_ptr<Page> makePage(std::optional<fs::path> dataFolder, bool loopbackOnly, double scale,
                                 gfx::Size size) override {
    return std::make_shared<WebKitPage>(std::move(dataFolder), loopbackOnly, scale, size);
  }
  void removeSiteData(const fs::path& dataFolder, std::function<bool(const std::string&)> matches,
                      std::function<void(fnd::Status)> done) override {
    auto removal = std::make_shared<Removal>();
    removal->matches = std::move(matches);
    removal->done = std::move(done);
    WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(
        ui::wpe::Runtime::shared().webContext(dataFolder));
    webkit_website_data_manager_fetch(manager, kSiteData, nullptr, fetched,
                                      new std::shared_ptr<Removal>(std::move(removal)));
  }
};

}  // namespace ui::webkit

extern "C" __attribute__((visibility("default"))) ui::webkit::Module* kv_webkit_module() {
  // Never destroyed: the module stays loaded for the life of the process.
  static auto* module = new ui::webkit::WebKitModule();
  return module;
}
