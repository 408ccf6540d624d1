#pragma once
// The wire format of the script bridge between a page and the native side: one JSON object per
// message, the same in both directions.
//
//   a call      {"handlerName": "submitAnswers", "data": {...}, "callbackId": "cb_3"}
//               (no "handlerName": the receiver's default handler; no "callbackId": no reply
//               is wanted; no "data": null)
//   a reply     {"responseId": "cb_3", "responseData": {...}}
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace ui {

// The error domain of bridge failures: malformed messages, unknown handlers, stray replies.
inline constexpr const char kWebBridgeErrorDomain[] = "WebScriptBridgeErrorDomain";
namespace webbridgeerror {
inline constexpr long kMalformedMessage = 1;
inline constexpr long kUnknownHandler = 2;
inline constexpr long kUnknownResponse = 3;
}  // namespace webbridgeerror

struct WebBridgeMessage {
  // Limits on what `parse` accepts from a page.
  static constexpr size_t kMaxMessageBytes = 4 * 1024 * 1024;
  static constexpr size_t kMaxNesting = 100;

  // Set for a reply (then the call fields are unused).
  std::optional<std::string> responseId;
  fnd::Value responseData;
  // A call: the handler (none: the default handler), its data, and the id a reply must carry.
  std::optional<std::string> handlerName;
  fnd::Value data;
  std::optional<std::string> callbackId;

  bool isReply() const { return responseId.has_value(); }

  static WebBridgeMessage call(std::optional<std::string> handler, fnd::Value data,
                               std::optional<std::string> callbackId);
  static WebBridgeMessage reply(std::string responseId, fnd::Value responseData);

  // Reads one message. Fails (kWebBridgeErrorDomain / kMalformedMessage, saying what is wrong)
  // for text that is not JSON, not an object, or whose "handlerName", "callbackId" or
  // "responseId" is not a text, and for text beyond the limits above. Any thread.
  static fnd::Result<WebBridgeMessage> parse(std::string_view text);
  // The message as compact JSON text. Any thread.
  std::string serialize() const;
};

// The reply callback handed to a handler for `call`: the first time it is called it sends one
// reply message carrying the call's callbackId through `send`; later calls do nothing. A call
// without a callbackId gets a callback that does nothing. Main thread.
std::function<void(const fnd::Value&)> replyFor(const WebBridgeMessage& call,
                                                std::function<void(const std::string&)> send);

// The start of `text` for a log line: at most `limit` bytes, cut at a character boundary,
// "…" when cut. Any thread.
std::string excerptForLog(std::string_view text, size_t limit = 200);

}  // namespace ui
