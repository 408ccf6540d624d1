/*
 * Builds a fresh sign-in screen and an automation driver before each test, and keeps every control
 * in a protected member so tests can drive the screen through the driver and then read or change
 * the controls directly. SetUp must create the window before calling field(), because field() adds
 * each text field to that window. The driver is created last, over the finished window. The button
 * handler both counts presses and rewrites the status label, and tests check these after a tap.
 */
#pragma once
// A small sign-in screen to drive: a title, two fields (the return key of the first moves to
// the second), a button that writes what was typed into a status label, on a white window.
#include <memory>
#include <string>

#include "platform/automation/driver.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/core/window.h"
#include "tests/support/test_env.h"

namespace kvtest {

class LoginSceneTest : public TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    window = std::make_shared<ui::Window>();
    window->setBackgroundColor(gfx::Color::whiteColor());
    window->makeKeyAndVisible();

    title = std::make_shared<ui::Label>(gfx::Rect(20, 40, 335, 30));
    title->setText("欢迎回来");
    title->setTextAlignment(gfx::TextAlignment::Center);
    window->addSubview(title);

    user = field(gfx::Rect(20, 100, 335, 40), "用户名", "user");
    password = field(gfx::Rect(20, 150, 335, 40), "密码", "password");
    user->addAction(this, ui::ControlEvent::EditingDidEndOnExit,
                    [this](ui::Control&) { password->becomeFirstResponder(); });

    button = std::make_shared<ui::Button>(gfx::Rect(20, 210, 335, 44));
    button->setBackgroundColor(gfx::Color::hex(0x2d8cf0));
    button->setTitle("登录", ui::ControlStates::Normal);
    button->setAccessibilityIdentifier("login");
    // Each tap adds one to presses and shows the two field texts joined by " / ": user 小明 and
    // password pw give 小明 / pw.
    button->addAction(this, ui::ControlEvent::TouchUpInside, [this](ui::Control&) {
      ++presses;
      status->setText(user->text() + " / " + password->text());
    });
    window->addSubview(button);

    status = std::make_shared<ui::Label>(gfx::Rect(20, 270, 335, 30));
    window->addSubview(status);

    driver = std::make_unique<automation::Driver>(window);
  }

  // Needs window to be set already, so it may be called only after SetUp has created the window.
  std::shared_ptr<ui::TextField> field(const gfx::Rect& frame, const std::string& placeholder, const std::string& id) {
    auto f = std::make_shared<ui::TextField>(frame);
    f->setPlaceholder(placeholder);
    f->setAccessibilityIdentifier(id);
    f->setBackgroundColor(gfx::Color::white(0.95));
    window->addSubview(f);
    return f;
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::Label> title, status;
  std::shared_ptr<ui::TextField> user, password;
  std::shared_ptr<ui::Button> button;
  std::unique_ptr<automation::Driver> driver;
  int presses = 0;
};

}  // namespace kvtest
