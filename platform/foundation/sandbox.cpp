/*
 * Builds sandbox paths from the environment's home on each call: Documents, Library,
 * Library/Caches and tmp, without creating or checking them.
 */
#include "platform/foundation/sandbox.h"

#include "platform/foundation/environment.h"

namespace fnd {

std::filesystem::path Sandbox::home() { return Environment::home(); }
std::filesystem::path Sandbox::documents() { return home() / "Documents"; }
std::filesystem::path Sandbox::library() { return home() / "Library"; }
std::filesystem::path Sandbox::caches() { return library() / "Caches"; }
std::filesystem::path Sandbox::tmp() { return home() / "tmp"; }

}  // namespace fnd
