/*
 * Implements the App's window backend on GTK. open_windows creates one shared WebKit web context
 * with the app scheme registered, builds one BrowserWindow for each configured window, and
 * presents them only after all have been built. Each window's events are bound to its label and
 * forwarded to the App. When a window closes, the backend checks whether any remain open and calls
 * all_closed if none do. Lookups by label pass over closed windows, so dialogs aimed at a closed
 * window get a null parent and page messages go nowhere.
 */
#include "gtk/gtk_backend.h"

#include <algorithm>

#include "gtk/app_scheme.h"
#include "gtk/desktop_links.h"
#include "gtk/file_dialogs.h"
#include "gtk/message_dialog.h"

namespace orbelune::gtk {

GtkBackend::GtkBackend(webhost::App& app) : m_app(app) {}

// The queue is closed first, so tasks still waiting are dropped and never run while the windows
// are being destroyed.
GtkBackend::~GtkBackend() {
  m_queue->close();
  m_windows.clear();
}

std::expected<void, std::string> GtkBackend::open_windows(std::function<void()> all_closed) {
  m_all_closed = std::move(all_closed);
  const webhost::AppContext& context = m_app.context();
  // The web view keeps its site data in folders named after the program (set before GTK
  // started); an incognito window keeps its own in memory instead.
  m_context = GObjectPtr<WebKitWebContext>(webkit_web_context_new());
  if (!m_context) return std::unexpected("the web context could not be created");
  register_app_scheme(m_context.get(), context);

  // A window that fails stops the loop and returns its error; windows made before it stay in
  // m_windows but are not presented.
  for (const auto& settings : context.settings.windows) {
    auto window = BrowserWindow::create(m_context.get(), settings, context, events_for(settings.label));
    if (!window) return std::unexpected(window.error());
    m_windows.push_back(std::move(*window));
  }
  for (const auto& window : m_windows) window->present();
  return {};
}

WindowEvents GtkBackend::events_for(const std::string& label) {
  WindowEvents events;
  events.page_message = [this](const webhost::PageSite& site, std::string_view text) {
    m_app.receive_page_message(site, text);
  };
  // The window and its one web view share the label, so it fills both arguments.
  events.page_gone = [this, label] { m_app.forget_page(label, label); };
  events.drops.enter = [this, label](const std::vector<std::string>& paths) { m_app.drag_enter(label, paths); };
  events.drops.leave = [this, label] { m_app.drag_leave(label); };
  events.drops.drop = [this, label](const std::vector<std::string>& paths) { m_app.drag_drop(label, paths); };
  events.closed = [this, label] {
    m_app.forget_page(label, label);
    window_closed();
  };
  return events;
}

void GtkBackend::window_closed() {
  // Runs on every close; all_closed is called only when no window still reports itself open.
  const bool any_open = std::ranges::any_of(m_windows, [](const auto& window) { return !window->closed(); });
  if (!any_open && m_all_closed) m_all_closed();
}

// Returns the first open window with the label, passing over closed windows of the same label.
BrowserWindow* GtkBackend::find(std::string_view label) const {
  for (const auto& window : m_windows) {
    if (window->label() == label && !window->closed()) return window.get();
  }
  return nullptr;
}

GtkWindow* GtkBackend::window(std::string_view label) const {
  const auto* found = find(label);
  return found ? found->window() : nullptr;
}

WebKitWebView* GtkBackend::web_view(std::string_view label) const {
  const auto* found = find(label);
  return found ? found->web_view() : nullptr;
}

void GtkBackend::post_to_main(std::move_only_function<void()> task) { m_queue->post(std::move(task)); }

void GtkBackend::send_to_page(std::string_view window_label, std::string_view, std::string text) {
  // Each window has the one web view, labelled like the window.
  if (auto* window = find(window_label)) window->deliver(text);
}

void GtkBackend::open_file_dialog(std::string_view window_label, webhost::OpenDialogOptions options,
                                  webhost::PathsChosen done) {
  // An unknown or closed label passes null as the parent.
  show_open_dialog(window(window_label), std::move(options), std::move(done));
}

void GtkBackend::save_file_dialog(std::string_view window_label, webhost::SaveDialogOptions options,
                                  webhost::PathChosen done) {
  show_save_dialog(window(window_label), std::move(options), std::move(done));
}

void GtkBackend::message_dialog(std::string_view window_label, webhost::MessageDialogOptions options,
                                webhost::MessageClosed done) {
  show_message_dialog(window(window_label), std::move(options), std::move(done));
}

std::expected<void, std::string> GtkBackend::open_url(std::string_view url) {
  // The first configured window serves as the parent; this is null when that window is closed or
  // there are no windows.
  return open_with_default_handler(m_windows.empty() ? nullptr : window(m_windows.front()->label()), url);
}

std::expected<void, std::string> GtkBackend::reveal_item_in_dir(std::string_view path) {
  return show_in_file_manager(m_windows.empty() ? nullptr : window(m_windows.front()->label()), path);
}

std::string GtkBackend::window_title(std::string_view window_label) {
  auto* found = window(window_label);
  if (!found) return {};
  const char* title = gtk_window_get_title(found);
  // GTK gives null for an untitled window; that is returned as an empty string.
  return title ? title : "";
}

void GtkBackend::set_window_title(std::string_view window_label, std::string_view title) {
  // The view is copied into a std::string to get the terminating null that GTK needs.
  if (auto* found = window(window_label)) gtk_window_set_title(found, std::string(title).c_str());
}

}  // namespace orbelune::gtk
