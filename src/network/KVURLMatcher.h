#pragma once
// Finds the model class of an answer from its URL path, through a tree of path segments.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/Model.h"
#include "platform/foundation/url.h"

namespace kv {

// A table of endpoint paths ("timeline", "/collect/*", "user/#/pictures") to model classes,
// in the order its entries are added.
using ModelClassTable = std::vector<std::pair<std::string, const ModelClass*>>;

// One node of the matching tree; the root holds the base path. Segments "#" (digits only, the
// empty segment included) and "*" (any segment) are wildcards; every other segment matches
// itself, case-sensitively. Built once, then only read: reading may happen on any thread.
class KVURLMatcher {
 public:
  enum Type : int { Root = -1, Literal = 0, Digits = 1, Any = 2 };

  // A root (type -1, no children).
  KVURLMatcher() = default;
  // A root with `basePath` (the URL path before every endpoint, such as "/api") and every
  // entry of `modelClasses`, added in the table's order.
  KVURLMatcher(std::string basePath, const ModelClassTable& modelClasses);

  // Adds `path` to the tree and sets its class (a later entry for the same path replaces it).
  // An empty path sets the root's class. One leading "/" is dropped; the rest splits at every
  // "/" (a trailing "/" gives a last, empty segment).
  void addModelClass(const ModelClass* modelClass, std::string_view path);

  // The class for `url`'s path, or null. The base path is removed when the path begins with
  // it, "/" is trimmed from both ends, and each segment goes to the first child, in creation
  // order, that accepts it, without backtracking. Null when a segment finds no child or the
  // path ends at a node without a class.
  const ModelClass* modelClassForURL(const fnd::URL& url) const;
  // The same for a URL path.
  const ModelClass* modelClassForPath(std::string_view path) const;

  const std::string& basePath() const { return basePath_; }
  Type type() const { return type_; }
  // The segment as written (none on the root: empty).
  const std::string& text() const { return text_; }
  const ModelClass* modelClass() const { return modelClass_; }
  const std::vector<std::unique_ptr<KVURLMatcher>>& children() const { return children_; }

  // The node and its subtree for logs: type, text, model class and children.
  std::string description() const;

 private:
  KVURLMatcher(Type type, std::string text) : type_(type), text_(std::move(text)) {}
  bool accepts(std::string_view segment) const;
  void describe(std::string& out, int indent) const;

  std::string basePath_;
  Type type_ = Root;
  std::string text_;
  const ModelClass* modelClass_ = nullptr;
  std::vector<std::unique_ptr<KVURLMatcher>> children_;
};

}  // namespace kv
