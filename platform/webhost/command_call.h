#pragma once
// One command call from a page: what it asks for, where it comes from, and its one-shot answer.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orbelune::webhost {

// What the page's promise settles with: `json` is JSON text, the result (ok) or the error value.
struct Answer {
  bool ok = false;
  std::string json;
};

// The way back to the waiting page call. Move-only; the first answer wins and later ones are
// ignored. A responder dropped without an answer rejects the call itself, so no page promise is
// ever left pending.
class Responder {
 public:
  using Deliver = std::move_only_function<void(Answer)>;

  Responder() = default;
  Responder(std::string command, Deliver deliver);
  Responder(Responder&& other) noexcept;
  Responder& operator=(Responder&& other) noexcept;
  ~Responder();

  void answer(Answer answer);
  bool pending() const { return static_cast<bool>(m_deliver); }

 private:
  void abandon() noexcept;

  std::string m_command;
  Deliver m_deliver;
};

struct CommandCall {
  std::string name;             // the command key: "open_orbelune", "plugin:dialog|open"
  nlohmann::json args;          // a JSON object, unless the page sent another value
  std::string origin;           // the calling page's URL, as the backend saw it
  std::string window_label;
  std::string webview_label;
  Responder responder;
};

// Answers the page with `json`, JSON text: the result when `ok`, else the error value. Text that
// is not JSON is replaced by a rejection saying so, since the page could not read it.
void resolve_invoke(CommandCall& call, bool ok, std::string json);

// Convenience forms of resolve_invoke.
void resolve_value(CommandCall& call, const nlohmann::json& value);
void reject_message(CommandCall& call, std::string_view message);

// JSON text of `value`; invalid UTF-8 in strings becomes U+FFFD instead of failing.
std::string json_text(const nlohmann::json& value);

}  // namespace orbelune::webhost
