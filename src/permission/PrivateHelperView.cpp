/*
 * Builds a centred help screen explaining how to turn on a permission in the device settings:
 * notifications, photos, or, for any other type, the camera. The constructor picks three texts and
 * a colour scheme for the type, creates the labels sized to their text, and adds a button to
 * system settings only for notifications and photos. layoutSubviews then stacks the title,
 * subtitle, steps and the optional button around the middle of the view, moving up when the status
 * bar is hidden.
 */
#include "permission/PrivateHelperView.h"

#include "platform/ui/core/application.h"
#include "platform/ui/core/window.h"

namespace kv {

namespace {

struct HelpTexts {
  const char* title;
  const char* subtitle;
  const char* steps;
};

// Any type other than notifications or photos gets the camera texts.
HelpTexts textsFor(int type) {
  switch (type) {
    case PrivateTypeNotifications:
      return {"推送设置已关闭", "开启后才可以收到最新的消息提醒",
              "1、打开设备“设置”\n2、点击通知 > Kavelin\n3、将 允许通知 设置为“开”"};
    case PrivateTypePhotos:
      return {"请允许我们访问你的照片", "这可以让 Kavelin 分享你的相簿中的照片",
              "1、打开设备“设置”\n2、点击隐私 > 照片\n3、将 Kavelin 设置为“开”"};
    default:
      return {"使用 Kavelin 拍照", "允许 Kavelin 应用使用你的相机拍照",
              "1、打开设备“设置”\n2、点击隐私 > 相机\n3、将 Kavelin 设置为“开”"};
  }
}

std::shared_ptr<ui::Label> makeLabel(const gfx::Font& font, gfx::Color color) {
  auto label = std::make_shared<ui::Label>();
  label->setFont(font);
  label->setTextColor(color);
  return label;
}

}  // namespace

PrivateHelperView::PrivateHelperView(const gfx::Rect& frame, int privateType) : View(frame), privateType_(privateType) {
  commonInit();
}

void PrivateHelperView::commonInit() {
  const HelpTexts texts = textsFor(privateType_);
  const bool notifications = privateType_ == PrivateTypeNotifications;
  // The colours swap by type. For notifications, the title and steps are dark and the subtitle
  // light; for the others, it is the reverse.
  const gfx::Color strong = notifications ? kDarkColor : kLightColor;
  const gfx::Color soft = notifications ? kLightColor : kDarkColor;

  titleLabel_ = makeLabel(gfx::Font::systemFont(style::kTitleTextSize), strong);
  titleLabel_->setText(texts.title);
  subtitleLabel_ = makeLabel(gfx::Font::systemFont(style::kPromptTextSize), soft);
  subtitleLabel_->setText(texts.subtitle);
  stepsLabel_ = makeLabel(gfx::Font::systemFont(style::kPromptTextSize), strong);
  stepsLabel_->setNumberOfLines(0);
  gfx::ParagraphStyle spaced;
  spaced.lineSpacing = 8;
  stepsLabel_->setAttributedText(gfx::AttributedString(texts.steps, {{}, {}, spaced, {}}));
  for (const auto& label : {titleLabel_, subtitleLabel_, stepsLabel_}) {
    // Each label is sized to its text here. layoutSubviews keeps these sizes and only moves the
    // labels.
    label->sizeToFit();
    addSubview(label);
  }

  // The camera's help has no button: no screen of the app shows it.
  if (privateType_ == PrivateTypeNotifications || privateType_ == PrivateTypePhotos) {
    settingsButton_ = std::make_shared<ui::Button>();
    settingsButton_->setBackgroundColor(kButtonColor);
    settingsButton_->layer().setCornerRadius(15);
    settingsButton_->setClipsToBounds(true);
    settingsButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kPromptTextSize));
    settingsButton_->setTitle(std::string(kSettingsButtonTitle), ui::ControlStates::Normal);
    settingsButton_->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
    settingsButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                               [this](ui::Control& sender) { gotoSystemSettings(&sender); });
    addSubview(settingsButton_);
  }
  setNeedsLayout();
}

void PrivateHelperView::layoutSubviews() {
  View::layoutSubviews();
  const gfx::Rect b = bounds();
  const double h1 = titleLabel_->frame().height(), h2 = subtitleLabel_->frame().height(),
               h3 = stepsLabel_->frame().height();
  const ui::Window* shownIn = window();
  const auto key = ui::Window::keyWindow();
  // Before the view is in a window, the key window's status bar decides. With no key window
  // either, the status bar counts as shown.
  const bool statusBarHidden = shownIn ? shownIn->isStatusBarHidden() : key && key->isStatusBarHidden();
  // The block height counts the labels and the 15 and 30 gaps, but not the button. For a height of
  // 600 and labels 20, 15 and 60 high, y is (600 - 140) / 2 = 230.
  double y = (b.height() - (h1 + h2 + h3 + 30 + 15)) / 2;
  if (statusBarHidden) y -= kHiddenStatusBarShift;

  auto centred = [&](ui::Label& label, double top) {
    const gfx::Size size = label.frame().size;
    label.setFrame({(b.width() - size.width) / 2, top, size.width, size.height});
  };
  centred(*titleLabel_, y);
  centred(*subtitleLabel_, titleLabel_->frame().maxY() + 15);
  const gfx::Rect subtitle = subtitleLabel_->frame();
  // The steps are not centred. They start at the subtitle's left edge and keep their fitted width.
  stepsLabel_->setFrame({subtitle.minX(), subtitle.maxY() + 30, stepsLabel_->frame().width(), h3});
  // The button is 100 by 30, centred, and placed 30 below the steps. Because it is not counted in
  // the block height, it extends the block below the centre.
  if (settingsButton_) settingsButton_->setFrame({(b.width() - 100) / 2, stepsLabel_->frame().maxY() + 30, 100, 30});
}

void PrivateHelperView::gotoSystemSettings(ui::Control*) {
  ui::Application::shared()->openURL(ui::Application::kOpenSettingsURL);
}

}  // namespace kv
