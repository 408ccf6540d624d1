/*
 * Reads and writes the bridge's JSON messages. parse checks the raw text's size and nesting before
 * handing it to the JSON parser. It then uses a text "responseId" to decide whether the object is
 * a reply or a call, reading each text member through textMember so that a wrong type becomes a
 * kMalformedMessage error. serialize writes the same two shapes back out. replyFor wraps serialize
 * so that a handler's answer goes out once under the call's callbackId. excerptForLog shortens
 * page text quoted in error messages.
 */
#include "platform/web/web_bridge_message.h"

#include <memory>

#include <algorithm>

#include "platform/ui/core/text_input.h"

namespace ui {

namespace {

// Every parse failure goes through here, so each one carries kWebBridgeErrorDomain and
// kMalformedMessage, with `what` appended to the fixed prefix.
fnd::Error malformed(std::string what) {
  return fnd::Error{kWebBridgeErrorDomain, webbridgeerror::kMalformedMessage, "malformed bridge message: " + what};
}

// Reads an optional text member; an error when present with another type.
fnd::Result<std::optional<std::string>> textMember(const fnd::Value& object, const char* key) {
  const auto it = object.find(key);
  // A JSON null counts as absent, so {"responseId": null} is read as a call, not a reply.
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return malformed(std::string("\"") + key + "\" is not a text");
  return std::optional<std::string>(it->get<std::string>());
}

// The deepest nesting of arrays and objects in JSON `text` (strings skipped). Checked before
// parsing: a page could send nesting deep enough to exhaust the stack of the code that walks it.
size_t nestingDepth(std::string_view text) {
  size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  // Brackets inside strings are skipped: in {"a":[1,"]"]} the quoted "]" changes nothing and the
  // result is 2; `escaped` tracks a backslash so that \" does not end the string.
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A closer at depth 0 is ignored rather than wrapping the unsigned counter; unbalanced text
      // is left for the parser to reject.
      --depth;
    }
  }
  return deepest;
}

}  // namespace

WebBridgeMessage WebBridgeMessage::call(std::optional<std::string> handler, fnd::Value data,
                                        std::optional<std::string> callbackId) {
  WebBridgeMessage m;
  m.handlerName = std::move(handler);
  m.data = std::move(data);
  m.callbackId = std::move(callbackId);
  return m;
}

WebBridgeMessage WebBridgeMessage::reply(std::string responseId, fnd::Value responseData) {
  WebBridgeMessage m;
  m.responseId = std::move(responseId);
  m.responseData = std::move(responseData);
  return m;
}

fnd::Result<WebBridgeMessage> WebBridgeMessage::parse(std::string_view text) {
  // Both limits are checked on the raw text before parsing, the cheap length test first, so
  // oversized or deeply nested input never reaches the parser or the code that walks its result.
  if (text.size() > kMaxMessageBytes) return malformed("longer than " + std::to_string(kMaxMessageBytes) + " bytes");
  if (nestingDepth(text) > kMaxNesting) return malformed("nested deeper than " + std::to_string(kMaxNesting));
  // With exceptions turned off, text that is not JSON comes back as a discarded value instead of
  // throwing.
  fnd::Value json = fnd::Value::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return malformed("not JSON: " + excerptForLog(text));
  if (!json.is_object()) return malformed("not an object: " + excerptForLog(text));

  WebBridgeMessage m;
  auto responseId = textMember(json, "responseId");
  if (!responseId) return responseId.error();
  // A text responseId makes the message a reply: handlerName, callbackId and data are then neither
  // read nor type-checked.
  if (*responseId) {
    m.responseId = std::move(*responseId);
    // Without a responseData member, responseData keeps its default-constructed value.
    if (auto it = json.find("responseData"); it != json.end()) m.responseData = std::move(*it);
    return m;
  }
  auto handler = textMember(json, "handlerName");
  if (!handler) return handler.error();
  auto callback = textMember(json, "callbackId");
  if (!callback) return callback.error();
  m.handlerName = std::move(*handler);
  m.callbackId = std::move(*callback);
  if (auto it = json.find("data"); it != json.end()) m.data = std::move(*it);
  return m;
}

std::string WebBridgeMessage::serialize() const {
  fnd::Value json = fnd::Value::object();
  // This mirrors parse: a reply writes only its two members, while a call always writes data and
  // writes the optional members only when they are set.
  if (responseId) {
    json["responseId"] = *responseId;
    json["responseData"] = responseData;
  } else {
    if (handlerName) json["handlerName"] = *handlerName;
    json["data"] = data;
    if (callbackId) json["callbackId"] = *callbackId;
  }
  // Invalid UTF-8 in a text is replaced rather than thrown on.
  return json.dump(-1, ' ', false, fnd::Value::error_handler_t::replace);
}

std::string excerptForLog(std::string_view text, size_t limit) {
  // With limit 200 and a 300-byte text, cut starts at 200 and steps back over bytes of the form
  // 10xxxxxx. It stops on the first byte of the character straddling the limit, and that character
  // is left out.
  if (text.size() <= limit) return validUtf8(text);
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return validUtf8(text.substr(0, cut)) + "…";
}

std::function<void(const fnd::Value&)> replyFor(const WebBridgeMessage& call,
                                                std::function<void(const std::string&)> send) {
  if (!call.callbackId) return [](const fnd::Value&) {};
  // The flag is shared rather than copied into the lambda, so every copy of the returned function
  // sees the same state: once any copy has sent, the others send nothing.
  auto sent = std::make_shared<bool>(false);
  return [send = std::move(send), id = *call.callbackId, sent](const fnd::Value& data) {
    if (*sent) return;
    *sent = true;
    send(WebBridgeMessage::reply(id, data).serialize());
  };
}

}  // namespace ui
