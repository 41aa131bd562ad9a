#include <charconv>
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "package/open_command.h"

namespace orbelune::testtool {
namespace {

std::optional<std::uint16_t> parse_port(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

// open PACKAGE [--port N]: the command body with port N (without it: no local server); prints what the
// page would receive.
int cmd_open(Args args) {
  constexpr std::string_view usage = "open PACKAGE [--port N]";
  std::optional<std::uint16_t> port;
  if (args.size() == 3 && args[1] == "--port") {
    port = parse_port(args[2]);
    if (!port) return usage_error(usage);
  } else if (args.size() != 1) {
    return usage_error(usage);
  }
  auto result = open_tour(args[0], port);
  const std::string json = result
      ? serialize_open_tour_result(std::move(*result))
      : nlohmann::json(result.error()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::printf("%s\n", json.c_str());
  return result ? 0 : 1;
}

}  // namespace orbelune::testtool
