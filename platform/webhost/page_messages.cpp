#include "webhost/page_messages.h"

namespace orbelune::webhost {

PageCallReading read_page_call(std::string_view text) {
  PageCallReading reading;
  auto message = nlohmann::json::parse(text, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return reading;
  const auto id = message.find("id");
  if (id == message.end() || !(id->is_string() || id->is_number_integer())) return reading;
  reading.id = *id;

  const auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) {
    reading.error = "invalid call: `cmd` must be a string";
    return reading;
  }
  // Arguments of another type go on as they are: the access check answers first, then the
  // command names what it missed.
  nlohmann::json args = nlohmann::json::object();
  if (const auto found = message.find("args"); found != message.end() && !found->is_null()) args = std::move(*found);
  reading.call = PageCall{*id, cmd->get<std::string>(), std::move(args)};
  return reading;
}

std::string reply_message(const nlohmann::json& id, const Answer& answer) {
  // The answer's text goes in as it is, so the page sees the command's JSON byte for byte.
  std::string text = R"({"kind":"reply","id":)";
  text += json_text(id);
  text += answer.ok ? R"(,"ok":true,"value":)" : R"(,"ok":false,"value":)";
  text += answer.json;
  text += '}';
  return text;
}

std::string event_message(std::string_view event, std::uint64_t listener, const nlohmann::json& payload) {
  nlohmann::ordered_json message;
  message["kind"] = "event";
  message["event"] = std::string(event);
  message["listener"] = listener;
  message["payload"] = payload;
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orbelune::webhost
