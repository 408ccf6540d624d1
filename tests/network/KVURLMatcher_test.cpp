#include "network/KVURLMatcher.h"

#include <gtest/gtest.h>

#include "models/ServerModels.h"

namespace {

using kv::KVURLMatcher;
using kv::ModelClass;

const ModelClass* const kTimeline = &kv::TimelineModel::classInfo();
const ModelClass* const kPicture = &kv::PictureModel::classInfo();
const ModelClass* const kUser = &kv::UserModel::classInfo();

std::string nameOf(const ModelClass* cls) { return cls ? cls->name() : "(none)"; }

struct Case {
  const char* url;
  const ModelClass* expected;
};

void expectMatches(const KVURLMatcher& matcher, std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto url = fnd::URL::parse(c.url);
    ASSERT_TRUE(url.ok());
    EXPECT_EQ(nameOf(matcher.modelClassForURL(*url)), nameOf(c.expected));
  }
}

TEST(KVURLMatcher, PathsFindTheirClassThroughLiteralsAndWildcards) {
  const KVURLMatcher matcher("/api", {{"/collect/*", kPicture},
                                      {"timeline", kTimeline},
                                      {"user/#/info", kUser},
                                      {"topic/#", kTimeline},
                                      {"topic/new", kPicture}});
  expectMatches(matcher, {
                             {"http://h/api/timeline?page=2#top", kTimeline},  // query and fragment take no part
                             {"http://h/api/timeline/", kTimeline},            // "/" trimmed at both ends
                             {"http://h/api/Timeline", nullptr},               // literals are case-sensitive
                             {"http://h/api/timeline/more", nullptr},
                             {"http://h/api/collect/picture", kPicture},  // "*" takes any segment
                             {"http://h/api/collect", nullptr},           // a node on the way has no class
                             {"http://h/api/collect/", nullptr},
                             {"http://h/api/user/12345/info", kUser},  // "#" takes digits only ...
                             {"http://h/api/user/12a45/info", nullptr},
                             {"http://h/api/user//info", kUser},  // ... and the empty segment
                             {"http://h/api/topic/77", kTimeline},
                             {"http://h/api/topic/new", kPicture},  // "#" refuses "new", its sibling takes it
                             {"http://h/api", nullptr},             // only the base: the root has no class
                         });
}

TEST(KVURLMatcher, FirstAcceptingChildWinsWithoutBacktracking) {
  KVURLMatcher matcher("/api", {{"a/#/x", kUser}, {"a/*/y", kPicture}});
  expectMatches(matcher, {
                             {"http://h/api/a/1/x", kUser},
                             {"http://h/api/a/b/y", kPicture},  // "#" refuses b, "*" takes it
                             {"http://h/api/a/1/y", nullptr},   // "#" took 1 and has no y; "*" is not tried again
                         });

  // A later entry for the same path replaces the class; an empty path sets the root's.
  matcher.addModelClass(kTimeline, "/a/#/x");
  matcher.addModelClass(kUser, "");
  expectMatches(matcher, {{"http://h/api/a/1/x", kTimeline}, {"http://h/api/", kUser}});
  ASSERT_EQ(matcher.children().size(), 1u);
  EXPECT_EQ(matcher.children()[0]->children().size(), 2u);  // "#" and "*" under a, made once
  EXPECT_EQ(matcher.children()[0]->children()[0]->type(), KVURLMatcher::Digits);
  EXPECT_EQ(matcher.children()[0]->children()[1]->type(), KVURLMatcher::Any);
}

TEST(KVURLMatcher, BasePathIsAPlainTextPrefix) {
  const KVURLMatcher matcher("/api", {{"timeline", kTimeline}, {"ary/list", kPicture}});
  expectMatches(matcher, {
                             {"http://h/timeline", kTimeline},    // no base prefix: the whole path is matched
                             {"http://h/apiary/list", kPicture},  // "/api" is removed from "/apiary" as text
                         });
  const std::string description = matcher.description();
  for (const char* part : {"basePath=\"/api\"", "text=\"timeline\"", "TimelineModel", "PictureModel"})
    EXPECT_NE(description.find(part), std::string::npos) << part << "\n" << description;
}

}  // namespace
