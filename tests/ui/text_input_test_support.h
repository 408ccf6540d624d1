#pragma once
// Helpers for the text input tests: one journal that delegates, control events and keyboard
// notifications all write to, so tests can check the order things happen in.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/controls/text_view.h"
#include "platform/ui/core/keyboard.h"

namespace kvtest {

struct Journal {
  std::vector<std::string> entries;
  void add(std::string entry) { entries.push_back(std::move(entry)); }
  // Returns the entries so far and starts afresh.
  std::vector<std::string> take() { return std::exchange(entries, {}); }
};

// Writes the keyboard notifications as "keyboard will-show" ... and keeps the last user info
// of each.
class KeyboardWatcher {
 public:
  explicit KeyboardWatcher(Journal& journal) {
    const std::pair<const char*, const char*> names[] = {
        {ui::kKeyboardWillShowNotification, "will-show"},
        {ui::kKeyboardWillChangeFrameNotification, "will-change-frame"},
        {ui::kKeyboardDidShowNotification, "did-show"},
        {ui::kKeyboardWillHideNotification, "will-hide"},
        {ui::kKeyboardDidHideNotification, "did-hide"},
    };
    auto center = fnd::NotificationCenter::defaultCenter();
    for (const auto& [name, shortName] : names)
      tokens_.push_back(
          center->addObserver(name, [this, &journal, shortName = std::string(shortName)](const fnd::Notification& n) {
            journal.add("keyboard " + shortName);
            userInfo[shortName] = n.userInfo;
          }));
  }
  std::map<std::string, fnd::Value> userInfo;

 private:
  std::vector<fnd::ObserverToken> tokens_;
};

// A field delegate that writes every call as "<name> shouldBegin" ... and answers as told.
class FieldDelegate : public ui::TextFieldDelegate {
 public:
  FieldDelegate(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  bool allowBegin = true, allowEnd = true, allowReturn = true;
  // Answers shouldChangeCharacters; allows everything when unset.
  std::function<bool(ui::TextField&, ui::Utf16Range, const std::string&)> allowChange;

  bool textFieldShouldBeginEditing(ui::TextField&) override { return log("shouldBegin"), allowBegin; }
  void textFieldDidBeginEditing(ui::TextField&) override { log("didBegin"); }
  bool textFieldShouldEndEditing(ui::TextField&) override { return log("shouldEnd"), allowEnd; }
  void textFieldDidEndEditing(ui::TextField&) override { log("didEnd"); }
  bool textFieldShouldChangeCharacters(ui::TextField& f, ui::Utf16Range r, const std::string& s) override {
    log("shouldChange {" + std::to_string(r.location) + "," + std::to_string(r.length) + "} \"" + s + "\"");
    return allowChange ? allowChange(f, r, s) : true;
  }
  bool textFieldShouldReturn(ui::TextField&) override { return log("shouldReturn"), allowReturn; }

 private:
  void log(const std::string& what) { journal_.add(name_ + " " + what); }
  Journal& journal_;
  std::string name_;
};

// The same for text views.
class ViewDelegate : public ui::TextViewDelegate {
 public:
  ViewDelegate(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  bool allowBegin = true;
  std::function<bool(ui::TextView&, ui::Utf16Range, const std::string&)> allowChange;

  bool textViewShouldBeginEditing(ui::TextView&) override { return log("shouldBegin"), allowBegin; }
  void textViewDidBeginEditing(ui::TextView&) override { log("didBegin"); }
  void textViewDidEndEditing(ui::TextView&) override { log("didEnd"); }
  bool textViewShouldChangeText(ui::TextView& v, ui::Utf16Range r, const std::string& s) override {
    log("shouldChange {" + std::to_string(r.location) + "," + std::to_string(r.length) + "} \"" + s + "\"");
    return allowChange ? allowChange(v, r, s) : true;
  }
  void textViewDidChange(ui::TextView&) override { log("didChange"); }

 private:
  void log(const std::string& what) { journal_.add(name_ + " " + what); }
  Journal& journal_;
  std::string name_;
};

}  // namespace kvtest
