/*
 * Reads typed members of a command's JSON argument object and words every failure in one
 * invalid-arguments form. member treats a missing key, a null value and a container that is not an
 * object alike as absent. read_command_argument reports such a member as missing, while the
 * optional readers return their empty value. Messages show only the part of a command key after
 * its last bar.
 */
#include "webhost/command_arguments.h"

namespace orbelune::webhost {
namespace {

std::string_view command_name(std::string_view command_key) {
  // "plugin:dialog|open" gives "open"; a key without a bar, such as "open_orbelune", is used
  // whole.
  const auto bar = command_key.rfind('|');
  return bar == std::string_view::npos ? command_key : command_key.substr(bar + 1);
}

std::string wrong_type(std::string_view wanted, const nlohmann::json& value) {
  return "expected " + std::string(wanted) + ", found " + value.type_name();
}

const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  // A null member counts as absent, so an optional argument may be sent as null.
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

}  // namespace

std::string invalid_args_text(std::string_view command_key, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command_name(command_key);
  text += "`: ";
  text += reason;
  return text;
}

// The reason names the arguments' actual type; an array, for instance, gives "expected an object
// of arguments, found array".
std::string not_an_argument_object(std::string_view command_key, std::string_view key, const nlohmann::json& args) {
  return invalid_args_text(command_key, key, wrong_type("an object of arguments", args));
}

std::expected<std::string, std::string> read_command_argument(const CommandCall& call, std::string_view key) {
  // For example, {"title": 5} sent to "plugin:window|set_title" gives "invalid args `title` for
  // command `set_title`: expected a string, found number".
  if (!call.args.is_object()) return std::unexpected(not_an_argument_object(call.name, key, call.args));
  const nlohmann::json* value = member(call.args, key);
  if (!value) {
    return std::unexpected(invalid_args_text(call.name, key, "missing required key `" + std::string(key) + "`"));
  }
  if (!value->is_string()) return std::unexpected(invalid_args_text(call.name, key, wrong_type("a string", *value)));
  return value->get<std::string>();
}

std::expected<std::optional<std::string>, std::string> read_optional_string(const nlohmann::json& object,
                                                                             std::string_view command_key,
                                                                             std::string_view key) {
  const nlohmann::json* value = member(object, key);
  // Arguments that are not an object also give nothing here, unlike in read_command_argument.
  if (!value) return std::optional<std::string>{};
  if (!value->is_string()) return std::unexpected(invalid_args_text(command_key, key, wrong_type("a string", *value)));
  return value->get<std::string>();
}

std::expected<std::optional<bool>, std::string> read_optional_bool(const nlohmann::json& object,
                                                                   std::string_view command_key,
                                                                   std::string_view key) {
  const nlohmann::json* value = member(object, key);
  if (!value) return std::optional<bool>{};
  if (!value->is_boolean()) return std::unexpected(invalid_args_text(command_key, key, wrong_type("a boolean", *value)));
  return value->get<bool>();
}

std::expected<nlohmann::json, std::string> read_optional_object(const nlohmann::json& object,
                                                                std::string_view command_key,
                                                                std::string_view key) {
  const nlohmann::json* value = member(object, key);
  // An absent or null member gives an empty object rather than nothing, so the result can be
  // passed straight to the other readers.
  if (!value) return nlohmann::json::object();
  if (!value->is_object()) return std::unexpected(invalid_args_text(command_key, key, wrong_type("an object", *value)));
  return *value;
}

}  // namespace orbelune::webhost
