#pragma once
// Watermark templates: one JSON file describes what the camera lays over a square photo (a
// frame with images and texts), in a 320-unit design space. The classes map from and to that
// JSON through the model mapper; templates come from the bundle and from downloaded packs, so
// the mapping never fails on a value: a value outside the forms below leaves its field empty
// (0, NO, none) and the rest of the template still loads.
//
// Value forms, read / written back:
//   point    {"x": a, "y": b}, numbers or numeric texts at single precision / numbers
//   size     {"width": a, "height": b}, as a point
//   colour   {"red", "green", "blue"} each 0-255 (number or numeric text), divided by 255 at
//            single precision, alpha 1 / whole numbers, the component times 255 truncated
//   align    "left", "center", "right" as 0, 1, 2 / the same texts
//   flag     JSON boolean or number (truth value); ImgModel's `fixed` also "true" / "false"
//   number   JSON number or numeric text
//   text     JSON text only
// A missing component of a point, size or colour reads as 0; a component of another form
// empties the whole value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "models/Model.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace kv {

struct MarkCategory;
struct WatermarkInfoModel;
struct ContainerModel;
struct ImgModel;
struct TextModel;
struct ShadowModel;

// Horizontal alignment of a template text.
enum WatermarkTextAlignment : std::int64_t {
  WatermarkTextAlignmentLeft = 0,
  WatermarkTextAlignmentCenter = 1,
  WatermarkTextAlignmentRight = 2,
};

// The `fixed` of a TextModel stays what the file gave: none, a flag or a text.
using WatermarkFixedValue = std::variant<std::monostate, bool, std::string>;
// Its truth value: a flag as it is; a text YES when its first character after leading white
// space, an optional sign and leading zeros is Y, y, T, t or a digit 1-9; none NO.
bool watermarkFixedIsTrue(const WatermarkFixedValue& fixed);

// The whole set of categories the template picker shows; built by the store.
struct WatermarkModel : ModelBase<WatermarkModel> {
  ModelList<MarkCategory> category;

  static const ModelClass& classInfo();
};

// One category: "默认", "经典", "最近使用" or an installed pack's title.
struct MarkCategory : ModelBase<MarkCategory> {
  Text name;
  ModelList<WatermarkInfoModel> configs;

  static const ModelClass& classInfo();
};

// One template (one file).
struct WatermarkInfoModel : ModelBase<WatermarkInfoModel> {
  Text filePath;  // the folder holding the template's files; set by the store
  Text name;      // identity in the recent list; "default01".."default03" are special
  Text preview_img;
  Text author;
  std::shared_ptr<ContainerModel> container;
  ModelList<ImgModel> img;
  ModelList<TextModel> text;

  static const ModelClass& classInfo();
};

// The frame laid over the photo.
struct ContainerModel : ModelBase<ContainerModel> {
  bool move = false;
  bool rotate = false;
  bool scale = false;
  gfx::Point position;
  gfx::Size size;
  Text typeset;

  static const ModelClass& classInfo();
};

// One image, in the container or (fixed) on the photo.
struct ImgModel : ModelBase<ImgModel> {
  Text file_name;
  gfx::Point position;
  gfx::Size size;
  bool fixed = false;

  static const ModelClass& classInfo();
};

// One text, or the official sub-text of another.
struct TextModel : ModelBase<TextModel> {
  gfx::Point position;
  gfx::Size size;
  Text typeset;  // "y": vertical columns
  WatermarkFixedValue fixed;
  Text font_name;
  double font_size = 0;
  std::int64_t text_align = WatermarkTextAlignmentLeft;
  double textKern = 0;
  std::int64_t text_align_y = WatermarkTextAlignmentLeft;
  std::optional<gfx::Color> color;
  Text default_text;
  double line_height = 0;
  std::int64_t text_line = 0;
  std::shared_ptr<ShadowModel> shadow;
  std::int64_t type = 0;  // on an official sub-text: 1 the city, 2 today's date
  std::shared_ptr<TextModel> official;
  std::int64_t time_style = 0;
  std::optional<gfx::Color> bgcolor;

  bool isVertical() const { return typeset == "y"; }

  static const ModelClass& classInfo();
};

// The shadow of a text.
struct ShadowModel : ModelBase<ShadowModel> {
  double width = 0;
  gfx::Point position;
  std::optional<gfx::Color> color;

  static const ModelClass& classInfo();
};

// The template classes, registered with the model registry by name (the recent list is an
// archive of templates).
const std::vector<const ModelClass*>& watermarkModelClasses();

// The template reader: the top-level JSON object of a template file's bytes, or none when the
// bytes are not UTF-8 JSON text or the top level is not an object. Never throws. Any thread.
std::optional<fnd::Value> watermarkConfigFromData(std::string_view bytes);

// Whether `name` may name a template's file: not none or empty, not absolute, without a ".."
// segment or a backslash, so a template never reaches outside its own folder. Pure.
bool isWatermarkFileName(const Text& name);
// The file `name` of a template inside its folder `folder` ("folder/name"), or none when the
// folder is none or empty or the name is not a template file name. Pure.
std::optional<std::string> watermarkFilePath(const Text& folder, const Text& name);

}  // namespace kv
