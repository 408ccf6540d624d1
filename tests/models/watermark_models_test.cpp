// The watermark template format: value forms read leniently (packs are outside input), the
// reader's failures, the JSON form and archives; and the library's pack records.
#include <gtest/gtest.h>

#include <functional>

#include "models/WatermarkLibraryModels.h"
#include "models/WatermarkModels.h"

namespace {

using fnd::Value;
using kv::TextModel;
using kv::WatermarkInfoModel;

// Parses the JSON text and maps it to a TextModel. When mapping fails, it records a failure that
// names the input and returns a default model, so the caller's predicate still runs on a real
// object instead of an empty result.
std::shared_ptr<TextModel> textFrom(const char* json) {
  auto mapped = TextModel::fromJSON(Value::parse(json));
  EXPECT_TRUE(mapped.ok()) << json;
  return mapped.ok() ? mapped.value() : std::make_shared<TextModel>();
}

// Builds the expected colour at single precision: each 0–255 component is divided by 255 as a
// float, then widened to double, with alpha 1. For example, 128 gives double(128.0f / 255.0f). It
// returns an optional so it compares directly with the optional colour fields.
std::optional<gfx::Color> rgb(double r, double g, double b) {
  return gfx::Color{double(float(r) / 255.0f), double(float(g) / 255.0f), double(float(b) / 255.0f), 1};
}

// Each case reads one JSON object and checks one field. A bad value empties the field rather than
// failing the whole read.
TEST(WatermarkTemplateFormat, ValueFormsAreReadAndOthersLeaveTheFieldEmpty) {
  struct Case {
    const char* json;
    std::function<bool(const TextModel&)> holds;
    const char* what;
  };
  // A single unreadable component empties the whole point ("left" for x, or 1e300 past float
  // range). A missing component counts as 0. Colours past 255 or non-numeric leave the colour
  // unset. "type": 2.9 reads as 2. Alignment maps "center" to 1 and "right" to 2, and anything
  // else to 0. Only a lowercase "y" typeset is vertical.
  const Case cases[] = {
      // points and sizes: numbers or numeric texts, at single precision
      {R"({"position": {"x": "12.5", "y": "3"}})", [](auto& t) { return t.position == gfx::Point(12.5, 3); },
       "text point"},
      {R"({"position": {"x": 0.1, "y": -7}})", [](auto& t) { return t.position == gfx::Point(double(0.1f), -7); },
       "single precision"},
      {R"({"position": {"x": 4}})", [](auto& t) { return t.position == gfx::Point(4, 0); }, "a missing component is 0"},
      {R"({"position": {"x": "left", "y": 3}})", [](auto& t) { return t.position == gfx::Point(); },
       "bad component empties"},
      {R"({"position": [1, 2]})", [](auto& t) { return t.position == gfx::Point(); }, "not an object"},
      {R"({"position": {"x": 1e300, "y": 1}})", [](auto& t) { return t.position == gfx::Point(); }, "beyond a float"},
      {R"({"size": {"width": "20", "height": 8}})", [](auto& t) { return t.size == gfx::Size(20, 8); }, "size"},
      // colours: 0-255 as numbers or texts, alpha 1
      {R"({"color": {"red": 255, "green": 0, "blue": 0}})", [](auto& t) { return t.color == rgb(255, 0, 0); }, "red"},
      {R"({"color": {"red": "128", "green": 64.5, "blue": 0}})", [](auto& t) { return t.color == rgb(128, 64.5, 0); },
       "text colour"},
      {R"({"color": {"red": 300, "green": 0, "blue": 0}})", [](auto& t) { return !t.color; }, "out of range"},
      {R"({"color": {"red": "dark", "green": 0, "blue": 0}})", [](auto& t) { return !t.color; }, "not a number"},
      {R"({})", [](auto& t) { return !t.color && !t.bgcolor; }, "no colour"},
      // alignment texts
      {R"({"text_align": "center", "text_align_y": "right"})",
       [](auto& t) { return t.text_align == 1 && t.text_align_y == 2; }, "align"},
      {R"({"text_align": "middle"})", [](auto& t) { return t.text_align == 0; }, "unknown align"},
      {R"({"text_align": 1})", [](auto& t) { return t.text_align == 0; }, "align is a text"},
      // numbers, integers and texts
      {R"({"font_size": "14.5", "text_line": "1", "type": 2.9, "textKern": 2})",
       [](auto& t) { return t.font_size == 14.5 && t.text_line == 1 && t.type == 2 && t.textKern == 2; }, "numbers"},
      {R"({"font_size": "big", "text_line": true})", [](auto& t) { return t.font_size == 0 && t.text_line == 0; },
       "bad numbers"},
      {R"({"default_text": 12, "font_name": ["x"]})", [](auto& t) { return !t.default_text && !t.font_name; },
       "texts only"},
      {R"({"typeset": "y"})", [](auto& t) { return t.isVertical(); }, "vertical"},
      {R"({"typeset": "Y"})", [](auto& t) { return !t.isVertical(); }, "capital Y"},
      // the text's fixed keeps its form
      {R"({"fixed": "true"})", [](auto& t) { return t.fixed == kv::WatermarkFixedValue(std::string("true")); },
       "fixed text"},
      {R"({"fixed": 0})", [](auto& t) { return t.fixed == kv::WatermarkFixedValue(false); }, "fixed number"},
      {R"({"fixed": {}})", [](auto& t) { return std::holds_alternative<std::monostate>(t.fixed); }, "fixed object"},
      // nested records
      {R"({"shadow": {"position": {"x": 1, "y": 2}}, "official": {"type": 1, "text_align": "center"}})",
       [](auto& t) {
         // The checks short-circuit, so each nested record is dereferenced only after it is known
         // to be present.
         return t.shadow && t.shadow->position == gfx::Point(1, 2) && t.official && t.official->type == 1;
       },
       "nested"},
      {R"({"shadow": "soft", "official": 3})", [](auto& t) { return !t.shadow && !t.official; }, "nested not objects"},
  };
  // Each failure is labelled with the case's name and its JSON.
  for (const auto& c : cases) EXPECT_TRUE(c.holds(*textFrom(c.json))) << c.what << ": " << c.json;
}

TEST(WatermarkTemplateFormat, FlagsOfImagesAndContainers) {
  struct Case {
    const char* json;
    bool fixed;
  };
  // An image's flag accepts the text "true", a nonzero number or true. Any other text, such as
  // "yes", reads as false, unlike the text record's fixed truth test below.
  for (const auto& c : std::vector<Case>{{R"({"fixed": "true"})", true},
                                         {R"({"fixed": 1})", true},
                                         {R"({"fixed": true})", true},
                                         {R"({"fixed": "false"})", false},
                                         {R"({"fixed": 0})", false},
                                         {R"({})", false},
                                         {R"({"fixed": "yes"})", false}}) {
    auto image = kv::ImgModel::fromJSON(Value::parse(c.json));
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.value()->fixed, c.fixed) << c.json;
  }
  // Other flags take booleans and numbers only.
  auto container = kv::ContainerModel::fromJSON(Value::parse(R"({"move": 2, "rotate": "true", "scale": true})"));
  ASSERT_TRUE(container.ok());
  EXPECT_TRUE(container.value()->move);
  EXPECT_FALSE(container.value()->rotate);
  EXPECT_TRUE(container.value()->scale);
}

TEST(WatermarkTemplateFormat, FixedTextTruthValue) {
  struct Case {
    kv::WatermarkFixedValue value;
    bool truth;
  };
  // Texts count as true for "true", "1", " YES" (leading space, any case) and signed or
  // zero-padded nonzero numbers such as "+007". "-00", the empty text and "no" are false, and so
  // is the empty alternative.
  const Case cases[] = {{std::string("true"), true},
                        {std::string("1"), true},
                        {std::string(" YES"), true},
                        {std::string("+007"), true},
                        {std::string("false"), false},
                        {std::string("0"), false},
                        {std::string("-00"), false},
                        {std::string(""), false},
                        {std::string("no"), false},
                        {true, true},
                        {false, false},
                        {std::monostate(), false}};
  // Failures are labelled with the variant's index, showing which alternative the case held.
  for (const auto& c : cases) EXPECT_EQ(kv::watermarkFixedIsTrue(c.value), c.truth) << c.value.index();
}

// All 256 whole values are written back as the same integer. The float division on read must not
// drift any of them to a neighbour.
TEST(WatermarkTemplateFormat, WholeColourComponentsComeBackUnchanged) {
  for (int v = 0; v <= 255; ++v) {
    auto t = textFrom(("{\"color\": {\"red\": " + std::to_string(v) + ", \"green\": 0, \"blue\": 255}}").c_str());
    const Value back = t->toJSON()["color"];
    EXPECT_EQ(back, (Value{{"red", v}, {"green", 0}, {"blue", 255}})) << v;
  }
  // A fraction is kept as read and written back truncated.
  EXPECT_EQ(textFrom(R"({"color": {"red": 12.7, "green": 0, "blue": 0}})")->toJSON()["color"]["red"], 12);
}

TEST(WatermarkTemplateFormat, TemplateMapsToItsJSONFormAndBack) {
  const Value file = Value::parse(R"({
    "name": "month05", "author": "Kavelin", "preview_img": "month05_preview@2x.png",
    "container": {"move": true, "position": {"x": 180, "y": 24.3}, "size": {"width": 124, "height": 112}},
    "img": [{"file_name": "tulips@3x.png", "position": {"x": "84", "y": 84}, "size": {"width": 40, "height": 56},
             "fixed": "true"}],
    "text": [{"position": {"x": 100, "y": 0}, "typeset": "y", "text_line": 0, "textKern": 1, "fixed": "YES",
              "font_name": "system", "font_size": 16, "text_align": "right", "text_align_y": "center",
              "color": {"red": "255", "green": 128, "blue": 0}, "default_text": "立夏",
              "shadow": {"width": 1, "position": {"x": 1, "y": 1}, "color": {"red": 0, "green": 0, "blue": 0}},
              "official": {"type": 2, "time_style": 3, "fixed": false}}],
    "unknown": "dropped"})");
  // The folder is added beside the parsed file. The template keeps it as filePath, and the later
  // category check depends on it.
  Value withFolder = file;
  withFolder["filePath"] = "/bundle/watermark_default.bundle";
  auto info = WatermarkInfoModel::fromJSON(withFolder);
  ASSERT_TRUE(info.ok());
  const auto& t = *info.value();
  ASSERT_EQ(t.text.size(), 1u);
  ASSERT_EQ(t.img.size(), 1u);
  EXPECT_EQ(t.filePath, "/bundle/watermark_default.bundle");
  // 24.3 is held as a float, so the expected y is double(24.3f), not 24.3.
  EXPECT_EQ(t.container->position, gfx::Point(180, double(24.3f)));

  // The written form: the forms' own spellings, and the same template again.
  const Value json = t.toJSON();
  EXPECT_EQ(json["img"][0]["fixed"], true);
  // The text "84" is written back as the number 84.
  EXPECT_EQ(json["img"][0]["position"], (Value{{"x", 84}, {"y", 84}}));
  // Writing uses the float's shortest decimal, so 24.3 comes back as 24.3, not the widened
  // double's longer digits.
  EXPECT_EQ(json["container"]["position"]["y"], 24.3) << "the float's shortest decimal";
  EXPECT_EQ(json["text"][0]["text_align"], "right");
  EXPECT_EQ(json["text"][0]["text_align_y"], "center");
  // A text fixed value keeps its exact spelling, "YES", instead of becoming a boolean.
  EXPECT_EQ(json["text"][0]["fixed"], "YES");
  // The text "255" becomes the number 255 when written.
  EXPECT_EQ(json["text"][0]["color"], (Value{{"red", 255}, {"green", 128}, {"blue", 0}}));
  // Keys the model does not know are lost on the way through the model.
  EXPECT_FALSE(json.contains("unknown"));
  auto again = WatermarkInfoModel::fromJSON(json);
  ASSERT_TRUE(again.ok());
  // Reading the written form gives an equal model and the identical JSON, so one round trip
  // already reaches a fixed point.
  EXPECT_EQ(*again.value(), t);
  EXPECT_EQ(again.value()->toJSON(), json);

  // Without "img" and "text" a template has neither.
  auto bare = WatermarkInfoModel::fromJSON(Value{{"name", "bare"}});
  ASSERT_TRUE(bare.ok());
  EXPECT_TRUE(bare.value()->img.empty());
  EXPECT_TRUE(bare.value()->text.empty());
  EXPECT_FALSE(bare.value()->container);

  // The category form.
  auto model = kv::WatermarkModel::fromJSON(
      Value{{"category", {{{"name", "默认"}, {"configs", {withFolder, Value{{"name", "b"}}}}}}}});
  ASSERT_TRUE(model.ok());
  ASSERT_EQ(model.value()->category.size(), 1u);
  EXPECT_EQ(model.value()->category[0]->name, "默认");
  ASSERT_EQ(model.value()->category[0]->configs.size(), 2u);
  EXPECT_EQ(*model.value()->category[0]->configs[0], t);
}

TEST(WatermarkTemplateFormat, AListOfTemplatesArchivesAndReadsBack) {
  kv::ModelList<WatermarkInfoModel> list;
  for (const char* name : {"default01", "month03", "classic02"}) {
    auto info = WatermarkInfoModel::fromJSON(Value::parse(
        std::string(R"({"name": ")") + name +
        R"(", "filePath": "/docs/watermark/12", "text": [{"default_text": "好物", "color": {"red": 1, "green": 2, "blue": 3}}]})"));
    // Each fixture is built from known-good JSON, so value() is taken without checking ok().
    list.push_back(info.value());
  }
  // Archiving a list of base-class pointers and reading it back must restore each entry as its own
  // class.
  auto restored = kv::unarchiveModelList(kv::archivedListData({list.begin(), list.end()}));
  ASSERT_TRUE(restored.ok());
  ASSERT_EQ(restored->size(), 3u);
  for (size_t i = 0; i < list.size(); ++i) {
    // The cast succeeds only if the archive recorded the WatermarkInfoModel class for the entry.
    auto info = std::dynamic_pointer_cast<WatermarkInfoModel>((*restored)[i]);
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, *list[i]);
  }
  // Bytes that are not a list of model archives do not read back.
  for (const fnd::Data& bad :
       {fnd::Data(std::vector<std::uint8_t>{1, 2, 3}), fnd::Data(Value::to_cbor(Value{{"class", "x"}})),
        fnd::Data(Value::to_cbor(Value::array({Value{{"class", "NoSuchClass"}, {"json", Value::object()}}})))})
    EXPECT_FALSE(kv::unarchiveModelList(bad).ok());
}

// Only a top-level JSON object counts. A leading byte-order mark is skipped, but arrays, strings,
// null, truncated input, invalid UTF-8 and a trailing NUL byte are all refused.
TEST(WatermarkTemplateFormat, TheReaderGivesOnlyJSONObjects) {
  struct Case {
    std::string bytes;
    bool object;
  };
  const Case cases[] = {
      {R"({"name": "a"})", true},
      {"\xEF\xBB\xBF{\"name\": \"a\"}", true},  // a byte-order mark
      {"", false},
      {"[{\"name\": \"a\"}]", false},
      {"\"text\"", false},
      {"null", false},
      {"{\"name\": ", false},
      {"{\"name\": \"\xC3\x28\"}", false},  // not UTF-8
      {std::string("{\"name\": \"a\"}\0", 14), false},
  };
  for (const auto& c : cases) EXPECT_EQ(kv::watermarkConfigFromData(c.bytes).has_value(), c.object) << c.bytes;
  // The reader returns the raw value, so keys unknown to the model, such as "extra", are still
  // present here.
  EXPECT_EQ((*kv::watermarkConfigFromData(R"({"name": "a", "extra": [1]})"))["extra"], Value::array({1}));
}

// A name must be a non-empty relative path with forward slashes and no ".." component.
// "..frame.png" passes because ".." is only the start of a longer name.
TEST(WatermarkTemplateFormat, FileNamesStayInsideTheTemplateFolder) {
  struct Case {
    kv::Text name;
    bool allowed;
  };
  const Case cases[] = {{"frame@3x.png", true},
                        {"images/frame.png", true},
                        {"..frame.png", true},
                        {std::nullopt, false},
                        {"", false},
                        {"/etc/passwd", false},
                        {"../frame.png", false},
                        {"a/../../b.png", false},
                        {"a/..", false},
                        {"..\\frame.png", false},
                        {"a\\b.png", false}};
  for (const auto& c : cases) EXPECT_EQ(kv::isWatermarkFileName(c.name), c.allowed) << c.name.value_or("(none)");
  // The folder and name are joined with one "/". Without a folder there is no path at all.
  EXPECT_EQ(kv::watermarkFilePath("/packs/12", "frame@3x.png"), "/packs/12/frame@3x.png");
  EXPECT_FALSE(kv::watermarkFilePath(std::nullopt, "frame@3x.png"));
}

// Ids and prices are read as texts whatever their JSON type, and buy 1 reads as true.
TEST(WatermarkLibraryRecords, IdAndPriceAreTextsWrittenBackAsIntegers) {
  auto data = kv::WatermarkLibraryDataModel::fromJSON(Value::parse(R"({"count": 2, "data": [
      {"id": 12, "price": 300, "title": "手账时光", "buy": 1, "pics": ["a.jpg", 7, null, {}], "download": "p/12.zip"},
      {"id": "007", "price": "free", "title": "x"}]})"));
  ASSERT_TRUE(data.ok());
  EXPECT_EQ(data.value()->count, 2);
  ASSERT_EQ(data.value()->data.size(), 2u);
  const auto& pack = *data.value()->data[0];
  EXPECT_EQ(pack.objectId, "12");
  EXPECT_EQ(pack.price, "300");
  EXPECT_TRUE(pack.buy);
  // Picture entries keep strings and numbers (7 becomes "7"). null and the object are dropped.
  EXPECT_EQ(pack.pics, (std::vector<std::string>{"a.jpg", "7"}));
  const Value json = pack.toJSON();
  // Texts that are plain integers are written back as JSON numbers.
  EXPECT_EQ(json["id"], 12);
  EXPECT_EQ(json["price"], 300);
  // Texts that are not plain integers stay texts, so they read back the same.
  const Value other = data.value()->data[1]->toJSON();
  // "007" stays a text, because as a number it would lose its zeros and read back as "7".
  EXPECT_EQ(other["id"], "007");
  EXPECT_EQ(other["price"], "free");
  EXPECT_TRUE(data.value()->data[1]->pics.empty());
  // With no "download" key the field stays unset, and a missing "pics" gives an empty list.
  EXPECT_FALSE(data.value()->data[1]->download);
}

}  // namespace
