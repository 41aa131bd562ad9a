/*
 * Keeps the pages' event listeners in one list, in the order they were registered, each with an id
 * from a counter and the labels of its window and web view. listen appends, unlisten and
 * forget_page remove entries by page, and listeners_of returns copies of the matching entries for
 * delivery.
 */
#include "webhost/event_hub.h"

#include <algorithm>

namespace orbelune::webhost {

// For example "app:ready/1" passes, while an empty name or a name with a space or a dot fails.
bool is_valid_event_name(std::string_view name) {
  const auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  };
  return !name.empty() && std::ranges::all_of(name, allowed);
}

std::uint64_t EventHub::listen(std::string event, std::string window_label, std::string webview_label) {
  const std::uint64_t id = m_next_id++;
  m_listeners.push_back({id, std::move(event), std::move(window_label), std::move(webview_label)});
  return id;
}

bool EventHub::unlisten(std::uint64_t id, std::string_view window_label, std::string_view webview_label) {
  // An id given with another page's labels removes nothing and reports false.
  return std::erase_if(m_listeners, [&](const Listener& listener) {
           return listener.id == id && listener.window_label == window_label && listener.webview_label == webview_label;
         }) > 0;
}

void EventHub::forget_page(std::string_view window_label, std::string_view webview_label) {
  std::erase_if(m_listeners, [&](const Listener& listener) {
    return listener.window_label == window_label && listener.webview_label == webview_label;
  });
}

std::vector<Listener> EventHub::listeners_of(std::string_view event,
                                             std::optional<std::string_view> window_label) const {
  std::vector<Listener> found;
  for (const auto& listener : m_listeners) {
    if (listener.event != event) continue;
    if (window_label && listener.window_label != *window_label) continue;
    found.push_back(listener);
  }
  return found;
}

}  // namespace orbelune::webhost
