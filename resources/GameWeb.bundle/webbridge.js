// The page side of the app's script bridge. Messages are JSON objects, the same both ways:
//   a call   {"handlerName": "...", "data": ..., "callbackId": "cb_1"}  (no handlerName: the
//            receiver's default handler; no callbackId: no reply wanted)
//   a reply  {"responseId": "cb_1", "responseData": ...}
// The app's messages arrive as "bridgemessage" events whose data is the text; the page's go
// through window.webkit.messageHandlers.bridge. Outside the app the calls go nowhere.
(function () {
  "use strict";
  var handlers = {};
  var replies = {};
  var nextId = 1;

  function post(message) {
    var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.bridge;
    if (channel) channel.postMessage(JSON.stringify(message));
  }

  function call(name, data, reply) {
    var message = {};
    if (name !== null) message.handlerName = name;
    if (data !== undefined) message.data = data;
    if (typeof reply === "function") {
      message.callbackId = "cb_" + nextId++;
      replies[message.callbackId] = reply;
    }
    post(message);
  }

  window.addEventListener("bridgemessage", function (event) {
    var message;
    try {
      message = JSON.parse(event.data);
    } catch (e) {
      return;
    }
    if (!message || typeof message !== "object") return;
    if (typeof message.responseId === "string") {
      var reply = replies[message.responseId];
      delete replies[message.responseId];
      if (reply) reply(message.responseData);
      return;
    }
    var handler = handlers[message.handlerName];
    if (!handler) return;
    var callbackId = typeof message.callbackId === "string" ? message.callbackId : null;
    handler(message.data === undefined ? null : message.data, function (responseData) {
      if (callbackId === null) return;
      post({responseId: callbackId, responseData: responseData === undefined ? null : responseData});
      callbackId = null;
    });
  });

  window.WebBridge = {
    // The handler the app calls by name: handler(data, reply).
    registerHandler: function (name, handler) { handlers[name] = handler; },
    // Calls the app's handler `name`; `reply`, when given, gets its answer.
    callHandler: function (name, data, reply) { call(String(name), data, reply); },
    // A message for the app's default handler.
    send: function (data, reply) { call(null, data, reply); }
  };
})();
