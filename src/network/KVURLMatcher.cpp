/*
 * Builds and walks the tree of path segments. The constructor passes each table entry to
 * `addModelClass`, which follows or creates one child per segment, makes "#" and "*" nodes
 * wildcards, and sets the class on the last node. `modelClassForPath` strips the base path and the
 * outer slashes, then walks the segments from the root, taking the first child that accepts each
 * one. `description` prints the tree depth-first.
 */
#include "network/KVURLMatcher.h"

#include <algorithm>

namespace kv {

namespace {

// "a/b/" -> {"a", "b", ""}; "" -> {""}.
std::vector<std::string_view> segmentsOf(std::string_view path) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    // Each slash closes a segment, so "a//b" gives an empty middle segment.
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      out.push_back(path.substr(start));
      return out;
    }
    out.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
}

}  // namespace

KVURLMatcher::KVURLMatcher(std::string basePath, const ModelClassTable& modelClasses) : basePath_(std::move(basePath)) {
  for (const auto& [path, cls] : modelClasses) addModelClass(cls, path);
}

void KVURLMatcher::addModelClass(const ModelClass* modelClass, std::string_view path) {
  if (path.empty()) {
    modelClass_ = modelClass;
    return;
  }
  // Only one slash is dropped, so "//x" adds an empty first segment and then "x".
  if (path.front() == '/') path.remove_prefix(1);
  KVURLMatcher* node = this;
  for (std::string_view segment : segmentsOf(path)) {
    // Children are found by their text, not their type, so adding "user/#" a second time reuses
    // the existing "#" node instead of making another.
    auto found = std::find_if(node->children_.begin(), node->children_.end(),
                              [&](const auto& child) { return child->text_ == segment; });
    if (found != node->children_.end()) {
      node = found->get();
      continue;
    }
    Type type = segment == "#" ? Digits : segment == "*" ? Any : Literal;
    node->children_.push_back(std::unique_ptr<KVURLMatcher>(new KVURLMatcher(type, std::string(segment))));
    node = node->children_.back().get();
  }
  node->modelClass_ = modelClass;
}

bool KVURLMatcher::accepts(std::string_view segment) const {
  switch (type_) {
    case Any: return true;
    // `all_of` over an empty range is true, so a "#" node also accepts the empty segment that
    // "a//b" produces.
    case Digits: return std::all_of(segment.begin(), segment.end(), [](char c) { return c >= '0' && c <= '9'; });
    case Literal: return segment == text_;
    // Every child is made with a Literal, Digits or Any type, so a walk never reaches this case.
    case Root: return false;
  }
  return false;
}

const ModelClass* KVURLMatcher::modelClassForURL(const fnd::URL& url) const { return modelClassForPath(url.path()); }

const ModelClass* KVURLMatcher::modelClassForPath(std::string_view path) const {
  // With base "/api", the path "/api/user/7" loses the base and is then trimmed to "user/7".
  if (!basePath_.empty() && path.starts_with(basePath_)) path.remove_prefix(basePath_.size());
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);

  // A path that is only the base ends at the root (no segment to match).
  const KVURLMatcher* node = this;
  if (path.empty()) return node->modelClass_;
  for (std::string_view segment : segmentsOf(path)) {
    // The first accepting child wins, with no backtracking: if "*" was added before "timeline",
    // then "timeline" is taken by the "*" node and ends at that node's class.
    auto next = std::find_if(node->children_.begin(), node->children_.end(),
                             [&](const auto& child) { return child->accepts(segment); });
    if (next == node->children_.end()) return nullptr;
    node = next->get();
  }
  return node->modelClass_;
}

std::string KVURLMatcher::description() const {
  std::string out;
  describe(out, 0);
  return out;
}

void KVURLMatcher::describe(std::string& out, int indent) const {
  // The type prints as its number: -1 for the root, 0 literal, 1 digits and 2 any.
  out += std::string(indent * 2, ' ') + "<KVURLMatcher type=" + std::to_string(type_);
  if (type_ == Root) out += " basePath=\"" + basePath_ + "\"";
  else out += " text=\"" + text_ + "\"";
  out += " modelClass=" + (modelClass_ ? modelClass_->name() : std::string("(none)"));
  out += " children=" + std::to_string(children_.size()) + ">\n";
  for (const auto& child : children_) child->describe(out, indent + 1);
}

}  // namespace kv
