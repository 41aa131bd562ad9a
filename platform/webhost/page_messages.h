#pragma once
// The texts of the page channel: calls from the page, replies and events to it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "webhost/command_call.h"

namespace orbelune::webhost {

// A call as the page sent it: {"id": <string or integer>, "cmd": <string>, "args": <object>};
// absent or null `args` give the empty object.
struct PageCall {
  nlohmann::json id;
  std::string cmd;
  nlohmann::json args;
};

// What reading a call text gives: the call, or an error with the id when one could be read
// (without an id there is nobody to answer, and the text is dropped).
struct PageCallReading {
  std::optional<PageCall> call;
  std::optional<nlohmann::json> id;
  std::string error;
};
PageCallReading read_page_call(std::string_view text);

// {"kind":"reply","id":<id>,"ok":<bool>,"value":<answer>}; `answer.json` must be JSON text.
std::string reply_message(const nlohmann::json& id, const Answer& answer);

// {"kind":"event","event":<name>,"listener":<id>,"payload":<payload>}
std::string event_message(std::string_view event, std::uint64_t listener, const nlohmann::json& payload);

}  // namespace orbelune::webhost
