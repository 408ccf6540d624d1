#include "platform/foundation/url.h"

#include <gtest/gtest.h>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(URL, ParsesEveryPart) {
  auto url = fnd::URL::parse("HTTP://us%20er:p%3Aw@Example.com:8080/a/b%2Fc?x=1&y=%E4%B8%AD#frag/?");
  ASSERT_TRUE(url) << url.error().message;
  EXPECT_EQ(url->scheme(), "http");
  EXPECT_TRUE(url->hasAuthority());
  EXPECT_EQ(url->user(), "us%20er");
  EXPECT_EQ(url->password(), "p%3Aw");
  EXPECT_EQ(url->host(), "Example.com");
  EXPECT_EQ(url->port(), 8080);
  EXPECT_EQ(url->path(), "/a/b%2Fc");
  EXPECT_EQ(url->query(), "x=1&y=%E4%B8%AD");
  EXPECT_EQ(url->fragment(), "frag/?");
  EXPECT_EQ(url->absoluteString(), "http://us%20er:p%3Aw@Example.com:8080/a/b%2Fc?x=1&y=%E4%B8%AD#frag/?");
}

TEST(URL, KeepsAbsentAndEmptyPartsApart) {
  struct Case {
    const char* text;
    bool authority;
    const char* host;
    std::optional<int> port;
    const char* path;
    std::optional<std::string> user, password, query, fragment;
  } cases[] = {
      {"http://h", true, "h", {}, "", {}, {}, {}, {}},
      {"http://h/?#", true, "h", {}, "/", {}, {}, "", ""},
      {"http://@h:/p", true, "h", {}, "/p", "", {}, {}, {}},
      {"ftp://u:@h:21", true, "h", 21, "", "u", "", {}, {}},
      {"http://[::1]:8080/x", true, "::1", 8080, "/x", {}, {}, {}, {}},
      {"file:///tmp/a.txt", true, "", {}, "/tmp/a.txt", {}, {}, {}, {}},
      {"mailto:someone@example.com", false, "", {}, "someone@example.com", {}, {}, {}, {}},
      {"urn:isbn:0451450523?q#f", false, "", {}, "isbn:0451450523", {}, {}, "q", "f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = fnd::URL::parse(c.text);
    ASSERT_TRUE(url) << url.error().message;
    EXPECT_EQ(url->hasAuthority(), c.authority);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->user(), c.user);
    EXPECT_EQ(url->password(), c.password);
    EXPECT_EQ(url->query(), c.query);
    EXPECT_EQ(url->fragment(), c.fragment);
  }
  // Written back as given, but an empty port is dropped.
  for (const char* text : {"http://h", "http://h/?#", "ftp://u:@h:21", "http://[::1]:8080/x", "file:///tmp/a.txt",
                           "mailto:someone@example.com"})
    EXPECT_EQ(fnd::URL::parse(text)->absoluteString(), text);
  EXPECT_EQ(fnd::URL::parse("http://@h:/p")->absoluteString(), "http://@h/p");
}

TEST(URL, RejectsMalformedText) {
  for (const char* text : {
           "",                 // nothing
           "/relative/path",   // no scheme
           "//host/path",      // no scheme
           "1http://h/",       // scheme must start with a letter
           "ht_tp://h/",       // bad scheme character
           ":nothing",         // empty scheme
           "http://h/a b",     // blank
           " http://h/",       // leading blank
           "http://h/\n",      // control character
           "http://h/中",      // raw non-ASCII
           "http://h/%zz",     // bad escape
           "http://h/%4",      // short escape
           "http://h?q=%",     // short escape in the query
           "http://h:99999/",  // port out of range
           "http://h:8x/",     // port not a number
           "http://h:-1/",     // port not a number
           "http://[::1/",     // unterminated IP literal
           "http://[::1]x/",   // text after IP literal
           "http://a@b@h/",    // "@" in user info
           "http://h<>/",      // bad host character
           "http://h/#a#b",    // second "#"
       }) {
    auto url = fnd::URL::parse(text);
    EXPECT_FALSE(url) << "'" << text << "' parsed as " << (url ? url->absoluteString() : "");
    if (!url) {
      EXPECT_FALSE(url.error().message.empty());
    }
  }
}

// The examples of RFC 3986 section 5.4, against its base.
TEST(URL, ResolvesReferencesAsTheStandardSays) {
  const auto base = fnd::URL::parse("http://a/b/c/d;p?q");
  ASSERT_TRUE(base);
  const std::pair<const char*, const char*> examples[] = {
      // Normal.
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      // Abnormal.
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},  // strict parser
  };
  for (const auto& [reference, expected] : examples) {
    auto resolved = fnd::URL::resolve(*base, reference);
    ASSERT_TRUE(resolved) << reference << ": " << resolved.error().message;
    EXPECT_EQ(resolved->absoluteString(), expected) << "reference '" << reference << "'";
  }
}

TEST(URL, ResolveEdgesOfTheBase) {
  // A base with an authority and no path merges under "/".
  auto hostOnly = fnd::URL::parse("http://h:81?q#f");
  ASSERT_TRUE(hostOnly);
  EXPECT_EQ(fnd::URL::resolve(*hostOnly, "g")->absoluteString(), "http://h:81/g");
  EXPECT_EQ(fnd::URL::resolve(*hostOnly, "#x")->absoluteString(), "http://h:81?q#x");
  EXPECT_EQ(fnd::URL::resolve(*hostOnly, "//u@other/a/../b")->absoluteString(), "http://u@other/b");
  EXPECT_EQ(fnd::URL::resolve(*hostOnly, "HTTPS://x/./y")->absoluteString(), "https://x/y");
  // Bad references fail instead of producing a URL.
  for (const char* bad : {"a b", "g:h:%", "a:b/%zz", "1a:b", "/p?%G0"})
    EXPECT_FALSE(fnd::URL::resolve(*hostOnly, bad)) << bad;
}

TEST(PercentEncoding, QueryValuesKeepOnlyUnreservedCharacters) {
  const auto& allowed = fnd::URLCharacterSet::queryValueAllowed();
  EXPECT_EQ(fnd::percentEncode("AZaz09-._~", allowed), "AZaz09-._~");
  EXPECT_EQ(fnd::percentEncode("a b&c=d/e?f+g#h%", allowed), "a%20b%26c%3Dd%2Fe%3Ff%2Bg%23h%25");
  EXPECT_EQ(fnd::percentEncode("中é", allowed), "%E4%B8%AD%C3%A9");
  EXPECT_EQ(fnd::percentEncode(std::string("\0\xff", 2), allowed), "%00%FF");
  EXPECT_EQ(fnd::percentEncode("a/b c", fnd::URLCharacterSet("abc/")), "a/b%20c");

  for (const std::string& text :
       {std::string(), std::string("a b&c=d/中+%"), std::string("100%"), std::string("\0x", 2)}) {
    auto decoded = fnd::percentDecode(fnd::percentEncode(text, allowed));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, text);
  }
  EXPECT_EQ(*fnd::percentDecode("a+b%2b%2B%e4%b8%ad"), "a+b++中");
  for (const char* bad : {"%", "%4", "a%zz", "%g1", "ok%2"}) {
    auto decoded = fnd::percentDecode(bad);
    EXPECT_FALSE(decoded) << bad;
    if (!decoded) {
      EXPECT_FALSE(decoded.error().message.empty());
    }
  }
}

TEST(QueryString, WritesSortedParametersInTheSigningTextForm) {
  fnd::Value params = {{"name", "a b&c=中"}, {"count", 20},     {"neg", -3},      {"on", true},  {"off", false},
                       {"ratio", 0.5},       {"none", nullptr}, {"list", {1, 2}}, {"Upper", "x"}};
  auto query = fnd::queryString(params);
  ASSERT_TRUE(query);
  EXPECT_EQ(*query,
            "Upper=x&count=20&list=%5B1%2C2%5D&name=a%20b%26c%3D%E4%B8%AD&neg=-3&none=&off=0&"
            "on=1&ratio=0.5");

  EXPECT_EQ(*fnd::queryString(nullptr), "");
  EXPECT_EQ(*fnd::queryString(fnd::Value::object()), "");
  EXPECT_FALSE(fnd::queryString(fnd::Value::array({1})));
  EXPECT_FALSE(fnd::queryString("a=1"));
}

TEST(QueryString, ReadsPairsBack) {
  fnd::Value params = {{"q", "猫 & dog"}, {"page", 2}, {"k=v", "x/y"}};
  auto items = fnd::queryItems(*fnd::queryString(params));
  ASSERT_TRUE(items);
  EXPECT_EQ(*items, (Pairs{{"k=v", "x/y"}, {"page", "2"}, {"q", "猫 & dog"}}));

  EXPECT_EQ(*fnd::queryItems(""), Pairs{});
  EXPECT_EQ(*fnd::queryItems("b=2&&a&c=&=v&d=1=2&"),
            (Pairs{{"b", "2"}, {"a", ""}, {"c", ""}, {"", "v"}, {"d", "1=2"}}));
  EXPECT_FALSE(fnd::queryItems("a=1&b=%zz"));
}

TEST(FileURL, EncodesThePathAndMarksFolders) {
  struct Case {
    const char* path;
    bool directory;
    const char* url;
  };
  const Case cases[] = {
      {"/app/GameWeb.bundle/index.html", false, "file:///app/GameWeb.bundle/index.html"},
      {"/app/GameWeb.bundle", true, "file:///app/GameWeb.bundle/"},
      {"/app/GameWeb.bundle/", true, "file:///app/GameWeb.bundle/"},
      {"/app/My Quiz/题#1?.html", false, "file:///app/My%20Quiz/%E9%A2%98%231%3F.html"},
      {"/app/quiz.html/", false, "file:///app/quiz.html"},
      {"/app/./a/../b.html", false, "file:///app/b.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const fnd::URL url = fnd::fileURL(c.path, c.directory);
    EXPECT_EQ(url.absoluteString(), c.url);
  }
  // A folder's URL resolves references inside it.
  EXPECT_EQ(fnd::URL::resolve(fnd::fileURL("/app/GameWeb.bundle", true), "index.html#/score/80")->absoluteString(),
            "file:///app/GameWeb.bundle/index.html#/score/80");
}

}  // namespace
