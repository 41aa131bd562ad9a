/*
 * Implements the "opener" module. set_up compiles the module's global URL scope from the access
 * table into a UrlScope. handle then sends each call, by command name, to a method that reads its
 * argument, asks the window backend to act and answers the call. open_url checks the URL against
 * that scope first. set_up must run before any call: a default UrlScope has no allowed patterns,
 * so until then, or when the access table holds no global scope for "opener", every URL is
 * refused.
 */
#include "webhost/opener_module.h"

#include <algorithm>

#include "webhost/command_arguments.h"

namespace orbelune::webhost {
namespace {

std::expected<std::vector<PathPattern>, std::string> compile_url_patterns(
    const std::vector<ScopeEntry>& entries) {
  std::vector<PathPattern> patterns;
  for (const auto& entry : entries) {
    // An entry must be an object with a string member "url". One bad entry fails the whole list,
    // so a scope is never built from part of it.
    const auto url = entry.is_object() ? entry.find("url") : entry.end();
    if (url == entry.end() || !url->is_string()) return std::unexpected("a scope entry has no `url` text");
    auto pattern = compile_path_pattern(url->get<std::string>());
    if (!pattern) return std::unexpected(pattern.error());
    patterns.push_back(std::move(*pattern));
  }
  return patterns;
}

class OpenerModule final : public Module {
 public:
  std::string_view name() const override { return "opener"; }

  std::expected<void, std::string> set_up(const AppContext& context) override {
    return load_global_scope(context, name(), m_scope);
  }

  void handle(std::string_view command, CommandCall call, HostServices& host) override {
    if (command == "open_url") return open_url(call, host);
    if (command == "reveal_item_in_dir") return reveal(call, host);
    reject_message(call, "Command " + call.name + " is not available here");
  }

 private:
  void open_url(CommandCall& call, HostServices& host) {
    auto url = read_command_argument(call, "url");
    if (!url) return reject_message(call, url.error());
    if (!m_scope.allows(*url)) return reject_message(call, "Not allowed to open url " + *url);
    finish(call, host.backend.open_url(*url));
  }

  void reveal(CommandCall& call, HostServices& host) {
    auto path = read_command_argument(call, "path");
    if (!path) return reject_message(call, path.error());
    finish(call, host.backend.reveal_item_in_dir(*path));
  }

  // Turns the backend's result into the answer: its error text becomes a rejection, and success
  // resolves with a null value.
  static void finish(CommandCall& call, const std::expected<void, std::string>& done) {
    if (!done) return reject_message(call, done.error());
    resolve_value(call, nullptr);
  }

  UrlScope m_scope;
};

}  // namespace

std::expected<UrlScope, std::string> UrlScope::from_entries(const std::vector<ScopeEntry>& allowed,
                                                            const std::vector<ScopeEntry>& denied) {
  UrlScope scope;
  auto allowed_patterns = compile_url_patterns(allowed);
  if (!allowed_patterns) return std::unexpected(allowed_patterns.error());
  auto denied_patterns = compile_url_patterns(denied);
  if (!denied_patterns) return std::unexpected(denied_patterns.error());
  scope.m_allowed = std::move(*allowed_patterns);
  scope.m_denied = std::move(*denied_patterns);
  return scope;
}

bool UrlScope::allows(std::string_view url) const {
  const auto matches = [&](const PathPattern& pattern) { return pattern.matches(url); };
  return std::ranges::any_of(m_allowed, matches) && std::ranges::none_of(m_denied, matches);
}

std::unique_ptr<Module> init_opener_module() { return std::make_unique<OpenerModule>(); }

}  // namespace orbelune::webhost
