/*
 * Carries a call's one-shot answer. A Responder holds the delivery function and clears it when
 * answering, so only the first answer is delivered. Moving a responder transfers the function and
 * leaves the source empty. Destroying or overwriting a responder that still holds one rejects the
 * call.
 */
#include "webhost/command_call.h"

#include <utility>

namespace orbelune::webhost {

Responder::Responder(std::string command, Deliver deliver)
    : m_command(std::move(command)), m_deliver(std::move(deliver)) {}

Responder::Responder(Responder&& other) noexcept
    : m_command(std::move(other.m_command)), m_deliver(std::exchange(other.m_deliver, nullptr)) {}

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    // The call this responder was still carrying is rejected before it takes over the other's.
    abandon();
    m_command = std::move(other.m_command);
    m_deliver = std::exchange(other.m_deliver, nullptr);
  }
  return *this;
}

Responder::~Responder() { abandon(); }

void Responder::answer(Answer answer) {
  if (!m_deliver) return;
  // The function is cleared before it runs, so an answer given from inside it, or after it throws,
  // delivers nothing more.
  auto deliver = std::exchange(m_deliver, nullptr);
  deliver(std::move(answer));
}

void Responder::abandon() noexcept {
  if (!m_deliver) return;
  try {
    answer({false, json_text("Command " + m_command + " ended without an answer")});
  } catch (...) {
    // Out of memory while giving up on a call: nothing better can be done for the page.
  }
}

std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void resolve_invoke(CommandCall& call, bool ok, std::string json) {
  // accept only validates the text; invalid text is replaced by a rejection, and the ok flag is
  // dropped with it.
  if (!nlohmann::json::accept(json)) {
    call.responder.answer({false, json_text("Command " + call.name + " gave an answer that is not JSON")});
    return;
  }
  call.responder.answer({ok, std::move(json)});
}

void resolve_value(CommandCall& call, const nlohmann::json& value) { call.responder.answer({true, json_text(value)}); }

void reject_message(CommandCall& call, std::string_view message) {
  call.responder.answer({false, json_text(std::string(message))});
}

}  // namespace orbelune::webhost
