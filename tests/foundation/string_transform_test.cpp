// Script conversions on ICU: Mandarin to Latin letters, diacritics removed, upper case.
#include "platform/foundation/string_transform.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(StringTransform, MandarinToLatinThenPlainCapitals) {
  struct Case {
    const char* text;
    const char* latin;     // transliterated
    const char* stripped;  // and without diacritics
    const char* capitals;  // and upper-cased
  };
  const Case cases[] = {
      {"北京", "běi jīng", "bei jing", "BEI JING"},
      {"上海浦东", "shàng hǎi pǔ dōng", "shang hai pu dong", "SHANG HAI PU DONG"},
      {"中国", "zhōng guó", "zhong guo", "ZHONG GUO"},
      // Other scripts pass through; Latin loses its marks.
      {"Café 7号", "Café 7hào", "Cafe 7hao", "CAFE 7HAO"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    const std::string latin = fnd::transliterateMandarinToLatin(c.text);
    EXPECT_EQ(latin, c.latin) << c.text;
    EXPECT_EQ(fnd::stripDiacritics(latin), c.stripped) << c.text;
    EXPECT_EQ(fnd::uppercased(fnd::stripDiacritics(latin)), c.capitals) << c.text;
  }
  EXPECT_EQ(fnd::uppercased("straße"), "STRASSE");
}

TEST(StringTransform, BadBytesBecomeReplacementCharactersAndThreadsKeepTheirOwn) {
  EXPECT_EQ(fnd::stripDiacritics(std::string("a\xff"
                                             "b")),
            "a\xEF\xBF\xBD"
            "b");
  std::string other;
  std::thread([&] { other = fnd::transliterateMandarinToLatin("南京"); }).join();
  EXPECT_EQ(other, "nán jīng");
  EXPECT_EQ(fnd::transliterateMandarinToLatin("南京"), "nán jīng");
}

TEST(StringTransform, FirstCharacterIsAWholeCharacterAsAReaderSeesIt) {
  struct Case {
    std::string text;
    std::string first;
  };
  const Case cases[] = {
      {"noodle bar", "n"},
      {"巷子里的面馆", "巷"},
      {"😀 smile", "😀"},                                     // outside the 16-bit plane
      {"👍🏽好评", "👍🏽"},                       // with its skin tone
      {"👨‍👩‍👧 一家", "👨‍👩‍👧"},  // joined by zero-width joiners
      {"e\xCC\x81t\xC3\xA9", "e\xCC\x81"},                  // e with a combining acute
      {"", ""},
      {std::string("\xff"
                   "abc"),
       "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(fnd::firstCharacter(c.text), c.first) << c.text;
  EXPECT_EQ(fnd::uppercased(fnd::firstCharacter("éclair")), "É");
}

}  // namespace
