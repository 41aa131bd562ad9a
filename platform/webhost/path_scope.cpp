/*
 * Turns the `path` entries of a module's scope into glob texts and decides which absolute file
 * paths a page may use. allowed_form normalises a path and tests it against both lists with
 * path_glob_matches, a recursive matcher that treats "/" as a separator.
 */
#include "webhost/path_scope.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace orbelune::webhost {
namespace {

std::expected<std::vector<std::string>, std::string> path_patterns(const std::vector<ScopeEntry>& entries) {
  std::vector<std::string> patterns;
  for (const auto& entry : entries) {
    const auto path = entry.is_object() ? entry.find("path") : entry.end();
    if (path == entry.end() || !path->is_string()) return std::unexpected("a scope entry has no `path` text");
    patterns.push_back(path->get<std::string>());
  }
  return patterns;
}

}  // namespace

bool path_glob_matches(std::string_view pattern, std::string_view path) {
  if (pattern.empty()) return path.empty();
  if (pattern.starts_with("**")) {
    for (std::size_t skip = 0; skip <= path.size(); ++skip) {
      if (path_glob_matches(pattern.substr(2), path.substr(skip))) return true;
    }
    return false;
  }
  if (pattern.front() == '*') {
    for (std::size_t skip = 0; skip <= path.size(); ++skip) {
      if (path_glob_matches(pattern.substr(1), path.substr(skip))) return true;
      if (skip < path.size() && path[skip] == '/') break;
    }
    return false;
  }
  if (path.empty()) return false;
  const bool one = pattern.front() == '?' ? path.front() != '/' : pattern.front() == path.front();
  return one && path_glob_matches(pattern.substr(1), path.substr(1));
}

std::expected<PathScope, std::string> PathScope::from_entries(const std::vector<ScopeEntry>& allowed,
                                                              const std::vector<ScopeEntry>& denied) {
  PathScope scope;
  auto allowed_patterns = path_patterns(allowed);
  if (!allowed_patterns) return std::unexpected(allowed_patterns.error());
  auto denied_patterns = path_patterns(denied);
  if (!denied_patterns) return std::unexpected(denied_patterns.error());
  scope.m_allowed = std::move(*allowed_patterns);
  scope.m_denied = std::move(*denied_patterns);
  return scope;
}

std::optional<std::string> PathScope::allowed_form(std::string_view path) const {
  const std::filesystem::path given{std::string(path)};
  if (!given.is_absolute()) return std::nullopt;
  // FIXME: symbolic links are not followed, so a link inside the scope reaches what it points
  // to. The built-in scope is empty, so nothing is reachable either way.
  const std::string normal = given.lexically_normal().generic_string();
  // A pattern beginning with "$" never matches here, whatever follows it.
  const auto matches = [&](const std::string& pattern) {
    return !pattern.starts_with('$') && path_glob_matches(pattern, normal);
  };
  // Denied wins over allowed. The normalised text is returned so the caller uses exactly the path
  // that was matched: "/a/b/../c" is checked and returned as "/a/c".
  if (!std::ranges::any_of(m_allowed, matches) || std::ranges::any_of(m_denied, matches)) return std::nullopt;
  return normal;
}

}  // namespace orbelune::webhost
