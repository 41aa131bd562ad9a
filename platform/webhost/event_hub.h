#pragma once
// The pages' event listeners: who listens to which event, in which window and web view.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbelune::webhost {

struct Listener {
  std::uint64_t id = 0;
  std::string event;
  std::string window_label;
  std::string webview_label;
};

// Event names are non-empty and made of ASCII letters, digits, "-", "/", ":" and "_".
bool is_valid_event_name(std::string_view name);

// Used on the main thread only.
class EventHub {
 public:
  // Gives the new listener's id; ids are never reused within a run.
  std::uint64_t listen(std::string event, std::string window_label, std::string webview_label);

  // Removes the listener when it belongs to that window and web view; false otherwise.
  bool unlisten(std::uint64_t id, std::string_view window_label, std::string_view webview_label);

  // Drops every listener of a page that has gone (navigated away, closed).
  void forget_page(std::string_view window_label, std::string_view webview_label);

  // The listeners of `event`, in every window or in the one named.
  std::vector<Listener> listeners_of(std::string_view event, std::optional<std::string_view> window_label) const;

 private:
  std::uint64_t m_next_id = 1;
  std::vector<Listener> m_listeners;
};

}  // namespace orbelune::webhost
