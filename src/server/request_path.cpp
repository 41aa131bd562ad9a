// Request paths: cutting, decoding, and keeping them inside the root whatever separator they use.
#include "server/request_path.h"

#include "server/decode_percent_escapes.h"

namespace orbelune {

std::string request_path_from_target(std::string_view target) {
  // Only the query goes: "#" never reaches a server from a browser, so one that does is a name.
  if (const auto query = target.find('?'); query != std::string_view::npos) target = target.substr(0, query);
  // Every leading "/" goes before decoding, so an escaped one at the start stays and is refused later.
  const auto first_kept = target.find_first_not_of('/');
  target = first_kept == std::string_view::npos ? std::string_view() : target.substr(first_kept);
  auto decoded = decode_percent_escapes(target);
  if (!decoded) return std::string(target);
  return std::move(*decoded);
}

}  // namespace orbelune
