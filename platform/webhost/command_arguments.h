#pragma once
// Reading a command's arguments, with the host's invalid-arguments error text.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "webhost/command_call.h"

namespace orbelune::webhost {

// "invalid args `KEY` for command `COMMAND`: REASON", where COMMAND is the command's own name
// ("open_orbelune", or "open" for "plugin:dialog|open").
std::string invalid_args_text(std::string_view command_key, std::string_view key, std::string_view reason);

// The text for arguments that are not an object, naming `key`.
std::string not_an_argument_object(std::string_view command_key, std::string_view key, const nlohmann::json& args);

// The string argument `key` of the call. Errors: the arguments are not an object, the key is
// missing, or its value is not a string.
std::expected<std::string, std::string> read_command_argument(const CommandCall& call, std::string_view key);

// Optional members of an argument object; absent and null give nothing, a value of another type
// gives the invalid-arguments text for `key`.
std::expected<std::optional<std::string>, std::string> read_optional_string(const nlohmann::json& object,
                                                                             std::string_view command_key,
                                                                             std::string_view key);
std::expected<std::optional<bool>, std::string> read_optional_bool(const nlohmann::json& object,
                                                                   std::string_view command_key,
                                                                   std::string_view key);
std::expected<nlohmann::json, std::string> read_optional_object(const nlohmann::json& object,
                                                                std::string_view command_key,
                                                                std::string_view key);

}  // namespace orbelune::webhost
