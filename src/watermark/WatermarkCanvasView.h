#pragma once
// The watermark editor canvas the camera lays over the square photo: it draws one template as
// live views in the photo's own coordinates (every template length times the screen width /
// 320), shows the caller's default texts until the user types, lets the user drag the
// watermark or its movable image, tap a text to retype it in the text bar, and double-tap to
// delete the watermark, and is finally snapshotted for the merge.
//
// Layout (`loadSubviews`) rebuilds every view, recogniser and outline from the template and
// the text state; only containerView, the canvas's own tap recognisers, the texts and flags
// and the stored drag centres survive it. Views: the container (the template's frame) on the
// canvas; images, texts and sub-labels in it, except fixed images (on the canvas, a movable
// one in a wrapper of tag 1000) and fixed sub-labels. Texts are tagged 1001 (main texts) and
// 1002 (the detail text, text 0 of the templates "default01".."default03").
//
// After a confirmed deletion the canvas draws nothing until `resetPositionCenter`, so a
// deleted watermark never comes back into the photo by a later layout. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "models/Model.h"
#include "models/WatermarkModels.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/font.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/ui/core/view.h"
#include "platform/ui/gestures/gesture_recognizer.h"
#include "platform/ui/gestures/pan_gesture_recognizer.h"
#include "platform/ui/gestures/tap_gesture_recognizer.h"
#include "watermark/KVVerticalTextView.h"

namespace kv {

// The font a template names: "system" is "FZLanTingHeiS-R-GB", "SentyTEA-Basic" is
// "SentyTEA-4800" on systems of version 8.0 and later; other names stay.
std::string WatermarkTextFontName(const std::string& fontName);
// The font of template text `text`: the font its font_name names, at font_size x (screen width
// / 320); a font that is not installed gives the system font of that size.
gfx::Font WatermarkTextFont(const TextModel& text);

// The automatic text of official sub-text `text`: type 1 the current city; type 2 today's date,
// "yyyy-MM-dd" for time_style 0, else "MMM dd, yyyy" in English, inside "- %@ -" for
// time_style 3; none for any other type.
Text WatermarkTextContent(const TextModel& text);

class WatermarkCanvasView : public ui::View, public ui::GestureRecognizerDelegate, public ui::AlertViewDelegate {
 public:
  static constexpr int kMovableImageTag = 1000;
  static constexpr int kMainTextTag = 1001;
  static constexpr int kDetailTextTag = 1002;

  // A canvas over the photo at `frame`: an empty container, no template, no texts typed, every
  // flag NO; it listens to the text bar's "notification.watermarkTextChange" and takes double
  // taps to delete unless a topic was being created when it was made (user defaults
  // "UDKeyNameCreateTopic").
  static std::shared_ptr<WatermarkCanvasView> create(const gfx::Rect& frame);
  ~WatermarkCanvasView() override;

  std::string className() const override { return "WatermarkCanvasView"; }

  // --- What is drawn; each setter lays the canvas out again ---

  const std::shared_ptr<WatermarkInfoModel>& infoModel() const { return infoModel_; }
  void setInfoModel(std::shared_ptr<WatermarkInfoModel> info);
  // Shown in the main texts while the user has typed nothing (none or "" for the template's).
  const Text& defaultText() const { return defaultText_; }
  void setDefaultText(Text text);
  // Shown in the detail text while the user has typed nothing for it.
  const Text& defaultDetailText() const { return defaultDetailText_; }
  void setDefaultDetailText(Text text);

  // Rebuilds every view of the canvas from the template and the text state (see above).
  void loadSubviews();

  // --- Editing state ---

  // What the user typed for the main texts / the detail text; "" when nothing.
  const std::string& latestText() const { return latestText_; }
  const std::string& latestDetailText() const { return latestDetailText_; }
  // YES when the last typed text was not empty; YES after every layout of "default01".."03".
  bool isTextDidChanged() const { return isTextDidChanged_; }
  // YES when the last text typed for the main texts is not empty and not the default text.
  bool isDetailDidChanged() const { return isDetailDidChanged_; }
  // YES after the user confirmed deleting the watermark, until resetPositionCenter.
  bool isDeleteMark() const { return isDeleteMark_; }
  // YES when the template drawn has the detail text ("default01".."default03").
  bool isExistDetailText() const { return isExistDetailText_; }
  // YES when the last text laid out was vertical.
  bool isTextVertical() const { return isTextVertical_; }
  // The tag typing goes to: 1001 after creation, then the tag of the text last tapped.
  int currentTextIndex() const { return currentTextIndex_; }

  const std::shared_ptr<ui::View>& containerView() const { return containerView_; }
  // The text view laid out last or tapped last; none before the first layout.
  const std::shared_ptr<ui::View>& clickedView() const { return clickedView_; }
  // Stored centres of the dragged container (or text) and of the dragged fixed image; the zero
  // point means none.
  gfx::Point markCenter() const { return markCenter_; }
  gfx::Point imageCenter() const { return imageCenter_; }

  // Called when a text is tapped, with its text and whether the user has edited it.
  using TextClickHandler = std::function<void(const std::string& text, bool edited)>;
  void setTextClickEvenHandler(TextClickHandler handler) { textClickEvenHandler_ = std::move(handler); }

  // Forgets the stored drag centres, clears isDeleteMark, sets isTextDidChanged to whether
  // latestText is not empty, then formatVerticalText. Called before a new template is applied.
  void resetPositionCenter();
  // Shows or hides the first main text (tag 1001) in the container; nothing without one.
  void showDetailTextLabel(bool show);
  // With a vertical text laid out last: a typed text made only of A-Z, a-z and 0-9 gets one
  // blank appended (so it does not stand alone sideways), and the canvas is laid out again
  // when a text changed.
  void formatVerticalText();
  // Whether `text` is made only of A-Z, a-z and 0-9 (and is not empty); NO for none.
  static bool validateEnglish(const Text& text);

  // Adds the flashing dashed outline around `view` (a text view of the container): white, 0.5
  // wide, dashes of 10 and gaps of 5, invisible but while it flashes three times in 0.9 s
  // (the opacity animation "flashPhase").
  void addShapeLayerAtView(ui::View& view);
  // Stops the container's animations and takes the first outline away.
  void removeShapeAnimation();

  // --- Handlers of the recognisers, the vertical texts, the alert and the text bar ---

  void handlePan(ui::PanGestureRecognizer& recognizer);
  void labelTapGestureRecognizer(ui::TapGestureRecognizer& recognizer);
  void textClickEvent(KVVerticalTextView& view);
  void handleDoubleRecognizer(ui::TapGestureRecognizer& recognizer);
  void watermarkTextChange(const fnd::Notification& notification);
  // The single tap leaves touches on vertical texts to the texts.
  bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;
  // Button 0 ("确定") deletes the watermark; 1 ("取消") does nothing.
  void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

  // The single-tap and (unless topics were being created) double-tap recognisers.
  const std::shared_ptr<ui::TapGestureRecognizer>& singleTapRecognizer() const { return singleTap_; }
  const std::shared_ptr<ui::TapGestureRecognizer>& doubleTapRecognizer() const { return doubleTap_; }

 private:
  explicit WatermarkCanvasView(const gfx::Rect& frame);
  void setUp();
  // Takes every view, recogniser and layer of the watermark away, keeping the container.
  void clear();
  // Lays the images out; `movableImage` tells whether one can be dragged on its own.
  void layOutImages(bool& movableImage);
  void layOutVerticalText(const TextModel& entry, const std::string& text, int tag,
                          const std::shared_ptr<ui::PanGestureRecognizer>& drag, bool movableImage);
  void layOutHorizontalText(const TextModel& entry, const std::string& text, int tag,
                            const std::shared_ptr<ui::PanGestureRecognizer>& drag);
  void layOutOfficialLabel(const TextModel& official);
  // The text view's flag for the handler: isDetailDidChanged for 1001, isTextDidChanged for
  // 1002, NO otherwise.
  bool editedFlag(int tag) const;
  std::shared_ptr<ui::PanGestureRecognizer> makeDragRecognizer();
  std::weak_ptr<WatermarkCanvasView> weakSelf();

  std::shared_ptr<WatermarkInfoModel> infoModel_;
  Text defaultText_, defaultDetailText_;
  std::string latestText_, latestDetailText_;
  std::shared_ptr<ui::View> containerView_;
  std::shared_ptr<ui::View> clickedView_;
  gfx::Point markCenter_, imageCenter_;
  bool isTextVertical_ = false;
  int currentTextIndex_ = kMainTextTag;
  bool isTextDidChanged_ = false;
  bool isDetailDidChanged_ = false;
  bool isDeleteMark_ = false;
  bool isExistDetailText_ = false;
  TextClickHandler textClickEvenHandler_;
  std::shared_ptr<ui::TapGestureRecognizer> singleTap_, doubleTap_;
};

}  // namespace kv
