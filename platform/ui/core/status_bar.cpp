/*
 * Paints a fixed status bar: five signal dots, the centred time and a full battery. All of it uses
 * one ink colour, white for the light-content style and black otherwise, and is drawn straight
 * over the window with no background.
 */
#include "platform/ui/core/status_bar.h"

#include <numbers>

#include "platform/graphics/attributed_string.h"
#include "platform/graphics/text_layout.h"

namespace ui {

void drawStatusBar(gfx::DrawingContext& c, const Window& window) {
  if (window.isHidden() || window.isStatusBarHidden()) return;
  const gfx::Rect bar = window.statusBarFrame();
  const gfx::Color ink = window.statusBarStyle() == StatusBarStyle::LightContent ? gfx::Color::whiteColor()
                                                                                 : gfx::Color::black();

  c.save();
  // Drawing below is in the window layer's own space, mapped into the context by its transform to
  // the superlayer; restore() undoes this.
  c.concatTransform(window.layer().transformToSuperlayer());
  const double mid = bar.midY();

  // Signal strength: five full dots.
  c.setFillColor(ink);
  for (int i = 0; i < 5; ++i) {
    gfx::Path dot;
    // The dots have radius 2.75 on a 6.5 pitch: the first centre is 8.5 from the left edge and the
    // fifth is at 8.5 + 4 × 6.5 = 34.5.
    dot.arc({bar.minX() + 8.5 + i * 6.5, mid}, 2.75, 0, 2 * std::numbers::pi, true);
    dot.close();
    c.fill(dot);
  }

  // The time, centred.
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::boldSystemFont(12);
  attributes.foregroundColor = ink;
  gfx::ParagraphStyle centred;
  centred.alignment = gfx::TextAlignment::Center;
  attributes.paragraphStyle = centred;
  const gfx::AttributedString time(kStatusBarTime, attributes);
  // Measuring at the bar's width with zero height gives the laid-out height, which centres the
  // text on mid.
  const double h = gfx::measureText(time, {bar.width(), 0}).size.height;
  c.drawText(time, {bar.minX(), mid - h / 2, bar.width(), h});

  // A full battery: outline, charge and the terminal nub.
  const gfx::Rect body(bar.maxX() - 6 - 2 - 22, mid - 5, 22, 10);
  // The 22 × 10 body ends 8 points from the right edge. The 0.5 inset keeps the 1-point stroke
  // inside it, and the charge is inset 2. The 1.5-wide nub runs from maxX + 0.5 to bar.maxX() - 6.
  c.setStrokeColor(ink);
  c.setLineWidth(1);
  c.stroke(gfx::Path::roundedRect(body.insetBy(0.5, 0.5), 2));
  c.fill(gfx::Path::roundedRect(body.insetBy(2, 2), 1));
  c.fill(gfx::Path::roundedRect({body.maxX() + 0.5, mid - 2, 1.5, 4}, 0.75));
  c.restore();
}

}  // namespace ui
