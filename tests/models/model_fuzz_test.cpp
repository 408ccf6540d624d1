// Deterministic fuzzing of the model mapping: a few thousand pseudo-random documents, shaped
// after the classes' own key tables and then mutated, go into every registered class. The
// libFuzzer target (models_fuzzer.cpp) runs the same checks on arbitrary bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <map>
#include <random>

#include "models/ServerModels.h"
#include "tests/models/model_mapping_check.h"
#include "tests/support/test_env.h"

namespace {

using fnd::Value;

// Every random decision goes through pick on the one mt19937_64 seeded here, so a given seed and
// the same order of calls always rebuild the same documents and byte buffers.
class DocumentMaker {
 public:
  explicit DocumentMaker(std::uint64_t seed) : rng_(seed) {}

  // A record for `cls`: a random subset of its keys with mostly fitting values, some of
  // another type, some null, plus keys it does not know.
  Value record(const kv::ModelClass& cls, int depth) {
    // Each field is left out one time in three (chance(3)); a present field gets an arbitrary
    // value one time in eight and otherwise a value shaped for its kind.
    Value json = Value::object();
    for (const auto& f : cls.fields()) {
      if (chance(3)) continue;  // absent
      json[f.key] = chance(8) ? anyValue(depth) : fitting(f, depth);
    }
    // One time in four an extra key is added; word() also holds keys such as "id" and "picid", so
    // this can overwrite a real field instead of adding an unknown one.
    if (chance(4)) json[word()] = anyValue(depth);
    return json;
  }

  // `doc` with a few random changes somewhere inside it.
  Value mutate(Value doc) {
    // pick(3) gives 0 to 2, so each call makes 1 to 3 changes.
    int changes = 1 + pick(3);
    for (int i = 0; i < changes; ++i) mutateAt(doc, 0);
    return doc;
  }

  // Raw bytes: a document's text or archive with bytes flipped, cut or repeated.
  std::vector<std::uint8_t> bytes(const Value& doc, const std::string& className) {
    std::vector<std::uint8_t> out;
    if (chance(2)) {
      std::string text = doc.dump();
      out.assign(text.begin(), text.end());
    } else {
      out = Value::to_cbor({{"class", className}, {"json", doc}});
    }
    // An empty buffer goes back unchanged, since out[pick(0)] in the first case would index past
    // the end.
    if (out.empty()) return out;
    switch (pick(3)) {
      // XOR with 1 to 255 never leaves the chosen byte as it was.
      case 0: out[pick(out.size())] ^= static_cast<std::uint8_t>(1 + pick(255)); break;
      // The new length is 0 to size-1, so the buffer always gets shorter.
      case 1: out.resize(pick(out.size())); break;
      default: out.insert(out.begin() + pick(out.size()), out.begin(), out.begin() + pick(out.size())); break;
    }
    return out;
  }

  // A zero range returns 0 instead of dividing by zero.
  std::size_t pick(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng_() % n); }
  // True with a chance of about one in oneIn.
  bool chance(int oneIn) { return pick(oneIn) == 0; }

 private:
  // Fits a value to the field's kind, but one time in four or two picks a form the mapping must
  // coerce, such as a digit string for an integer or 0, 1 or 2 for a boolean.
  Value fitting(const kv::Field& f, int depth) {
    switch (f.kind) {
      case kv::FieldKind::Text: return chance(4) ? Value(integer()) : Value(word());
      case kv::FieldKind::Integer: return chance(4) ? Value(std::to_string(integer())) : Value(integer());
      case kv::FieldKind::Boolean: return chance(2) ? Value(chance(2)) : Value(static_cast<int>(pick(3)));
      case kv::FieldKind::Number:
        // pick(1000) / 999.0 spans 0 to 999/999 = 1.0.
        return chance(4) ? Value(std::to_string(pick(1000) / 1000.0)) : Value(pick(1000) / 999.0);
      // Past depth 2, nested records become null and lists stay empty, which bounds the recursion
      // through record.
      case kv::FieldKind::Model: return depth > 2 ? Value() : record(f.elementClass(), depth + 1);
      case kv::FieldKind::Other: return anyValue(depth);
      case kv::FieldKind::List: {
        Value list = Value::array();
        if (depth > 2) return list;
        for (std::size_t i = pick(4); i > 0; --i)
          list.push_back(chance(6) ? anyValue(depth) : record(f.elementClass(), depth + 1));
        return list;
      }
    }
    return Value();
  }

  Value anyValue(int depth) {
    // From depth 4 on only cases 0 to 7 are drawn; these exclude the array and single-key object
    // cases, so nesting stops.
    switch (pick(depth > 3 ? 8 : 10)) {
      case 0: return nullptr;
      case 1: return chance(2);
      case 2: return integer();
      // Values at the top of the unsigned range, beyond any signed 64-bit integer.
      case 3: return std::numeric_limits<std::uint64_t>::max() - pick(3);
      // Always a fraction; one time in three it is scaled past integer range, e.g. 3 gives 3.5e18.
      case 4: return (static_cast<double>(integer()) + 0.5) * (chance(3) ? 1e18 : 1.0);
      case 5: return word();
      case 6: return std::to_string(integer());
      case 7: return Value::object();
      case 8: return Value::array({anyValue(depth + 1), anyValue(depth + 1)});
      default: return Value{{word(), anyValue(depth + 1)}};
    }
  }

  // Two times in three a non-empty container passes the change down to a random child, and an
  // object drops that key one time in five instead; otherwise an object gains a key half the time,
  // or the value is replaced.
  void mutateAt(Value& v, int depth) {
    if ((v.is_object() || v.is_array()) && !v.empty() && !chance(3)) {
      auto it = v.begin();
      std::advance(it, pick(v.size()));
      if (v.is_object() && chance(5)) {
        v.erase(it.key());
        return;
      }
      mutateAt(*it, depth + 1);
      return;
    }
    if (v.is_object() && chance(2)) {
      v[word()] = anyValue(depth);
      return;
    }
    v = anyValue(depth);
  }

  std::int64_t integer() {
    static const std::int64_t edges[] = {0, 1, -1, 2, 255, 1 << 30, INT64_MAX, INT64_MIN};
    // One time in three an edge value; otherwise pick(100000) - 500 gives -500 to 99499.
    return chance(3) ? edges[pick(std::size(edges))] : static_cast<std::int64_t>(pick(100000)) - 500;
  }

  std::string word() {
    // Holds empty, blank, numeric-looking, boolean-looking and null-looking texts, plus keys used
    // in model tables.
    static const char* words[] = {"",     " ",    "id",   "like", "data", "has_more", "0",      "1",   "-7",
                                  "true", "null", "12.5", "想吃", "同城", "省",       "\t42\n", "1e5", "picid"};
    return words[pick(std::size(words))];
  }

  std::mt19937_64 rng_;
};

Value seedFixture(const std::string& name) {
  std::ifstream in(kvtest::sourceDir() / "tests/fixtures/models" / name);
  return Value::parse(in);
}

TEST(ModelFuzz, GeneratedAndMutatedDocumentsKeepTheMappingPromises) {
  // The fixed seed keeps runs repeatable, and a failing assertion prints the document.
  DocumentMaker maker(20150602);
  const auto classes = kv::ModelRegistry::allClasses();
  std::vector<Value> seeds;
  for (const char* name : {"picture.json", "discover_array_data.json", "tag_list.json", "message_list.json",
                           "picture_detail.json", "watermark_categories.json"})
    seeds.push_back(seedFixture(name));

  std::map<std::string, int> mappedOnce;
  // i % 3 chooses the source: 0 a fresh record, 1 a mutated record, 2 a mutated fixture; e.g. i =
  // 5 mutates a fixture.
  for (int i = 0; i < 3000; ++i) {
    Value doc;
    if (i % 3 == 2) {
      doc = maker.mutate(seeds[maker.pick(seeds.size())]);
    } else {
      const kv::ModelClass& cls = *classes[i % classes.size()];
      doc = maker.record(cls, 0);
      if (i % 3 == 1) doc = maker.mutate(std::move(doc));
    }
    kvtest::MappingCheck check = kvtest::checkModelMapping(doc);
    ASSERT_FALSE(check.failure) << *check.failure << "\ndocument: " << doc.dump();
    // Counts, per class, the documents that mapped, so the final check can show each class was
    // reached.
    for (const auto& name : check.mappedClasses) ++mappedOnce[name];

    // The class name is drawn apart from doc, so an archive's class and JSON usually do not match.
    auto raw = maker.bytes(doc, classes[maker.pick(classes.size())]->name());
    auto failure = kvtest::checkModelBytes(raw.data(), raw.size());
    ASSERT_FALSE(failure) << *failure;
  }
  // The round-trip checks ran for every class, not only the failure road.
  for (const kv::ModelClass* cls : classes) EXPECT_GT(mappedOnce[cls->name()], 0) << cls->name();
}

}  // namespace
