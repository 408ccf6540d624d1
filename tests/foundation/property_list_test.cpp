/*
 * Checks the XML property-list reader: every value type, errors that name the faulty line inside
 * the text, and reading from files. Each malformed case must fail in the property-list error
 * domain, with a message that contains the expected phrase and a line.
 */
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/property_list.h"
#include "tests/support/test_env.h"

namespace {

using fnd::readPropertyList;
using fnd::Value;

// Wraps a body in the three header lines and the closing tag, so the body starts on the fourth
// line of the text.
std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n" +
         body + "\n</plist>\n";
}

// Opens arrays without closing them; 600 levels pass the depth limit of 512 before the missing
// closing tags are ever reached.
std::string deepArrays(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += "<array>";
  return s;
}

class PropertyListTest : public kvtest::TestEnvironment {};

// Integer text may carry surrounding blanks. Named entities, numeric character references and
// CDATA all join into one string, and comments are skipped. Base64 data may span whitespace. A
// date is kept as its text.
TEST_F(PropertyListTest, ReadsEveryValueType) {
  const auto read = readPropertyList(plist(R"(<dict>
  <!-- a look with its lookups -->
  <key>amaro</key>
  <dict>
    <key>count</key><integer>3</integer>
    <key>images</key><array><string>amaro_lookup</string><string>amaro_map</string></array>
  </dict>
  <key>normal</key><dict><key>count</key><integer> 1 </integer></dict>
  <key>empty</key><dict/>
  <key>list</key><array/>
  <key>text</key><string>天青 &lt;&amp;&gt; &quot;x&apos; &#x5929;&#38;<![CDATA[<raw>]]></string>
  <key>blank</key><string/>
  <key>negative</key><integer>-9223372036854775808</integer>
  <key>real</key><real>-2.5e3</real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>bytes</key><data>AAEC
    /w==</data>
  <key>when</key><date>2026-12-12T00:00:00Z</date>
</dict>)"));
  ASSERT_TRUE(read.ok()) << read.error().message;
  const Value& v = *read;
  EXPECT_EQ(v["amaro"]["count"], 3);
  EXPECT_EQ(v["amaro"]["images"], Value::array({"amaro_lookup", "amaro_map"}));
  EXPECT_EQ(v["normal"], Value({{"count", 1}}));
  EXPECT_EQ(v["empty"], Value::object());
  EXPECT_EQ(v["list"], Value::array());
  EXPECT_EQ(v["text"], "天青 <&> \"x' 天&<raw>");
  EXPECT_EQ(v["blank"], "");
  // The most negative 64-bit integer is accepted, while the cases below reject one past the most
  // positive.
  EXPECT_EQ(v["negative"].get<int64_t>(), INT64_MIN);
  EXPECT_EQ(v["real"].get<double>(), -2500.0);
  EXPECT_EQ(v["yes"], true);
  EXPECT_EQ(v["no"], false);
  // Decoding the base64 above yields the four bytes 0, 1, 2 and 255.
  EXPECT_EQ(v["bytes"], Value::binary({0, 1, 2, 255}));
  EXPECT_EQ(v["when"], "2026-12-12T00:00:00Z");
}

TEST_F(PropertyListTest, MalformedInputIsAnErrorNamingTheLine) {
  struct Case {
    std::string text;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"bplist00\x01\x02", "binary"},
      {"", "expected an element"},
      {"<dict></dict>", "not <plist>"},
      {plist("<dict><key>a</key><integer>1</integer>"), "expected </dict>"},
      {plist("<dict><key>a</key></dict>"), "has no value"},
      {plist("<dict><string>a</string><integer>1</integer></dict>"), "where a <key> belongs"},
      {plist("<integer>12x</integer>"), "not a 64-bit integer"},
      {plist("<integer>9223372036854775808</integer>"), "not a 64-bit integer"},
      {plist("<real>fast</real>"), "not a number"},
      {plist("<string>a &bogus; b</string>"), "unknown entity"},
      {plist("<string>&#xD800;</string>"), "bad character reference"},
      {plist("<data>!!</data>"), "not base64"},
      {plist("<set/>"), "unknown element <set>"},
      {plist("<string>a</string><string>b</string>"), "expected </plist>"},
      {plist("<string>open"), "expected </string>"},
      {plist("<string>a</string>") + "<more/>", "text after </plist>"},
      {plist(deepArrays(600)), "deeper than 512"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 200));
    const auto read = readPropertyList(c.text);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().domain, fnd::kPropertyListErrorDomain);
    EXPECT_NE(read.error().message.find(c.says), std::string::npos) << read.error().message;
    // Every error message names a line, whatever the fault.
    EXPECT_NE(read.error().message.find("line "), std::string::npos);
  }
  // The line is where the fault is.
  const auto late = readPropertyList(plist("<dict>\n<key>a</key>\n<integer>x</integer>\n</dict>"));
  ASSERT_FALSE(late.ok());
  EXPECT_NE(late.error().message.find("line 6"), std::string::npos) << late.error().message;
}

// A missing file fails with the unreadable code rather than a parse error.
TEST_F(PropertyListTest, FilesAreReadAndAMissingOneIsUnreadable) {
  const auto file = scratch("plist") / "FilterList.plist";
  std::ofstream(file) << plist("<dict><key>normal</key><dict><key>count</key><integer>1</integer></dict></dict>");
  const auto read = fnd::readPropertyListFile(file);
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ((*read)["normal"]["count"], 1);

  const auto missing = fnd::readPropertyListFile(scratch("plist") / "none.plist");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, fnd::kPropertyListUnreadable);
}

}  // namespace
