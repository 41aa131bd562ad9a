#pragma once
// One configured window: the toplevel, its web view on the application's page, the page
// channel and the file drops.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "gtk/file_drop.h"
#include "gtk/glib_ptr.h"
#include "webhost/app.h"
#include "webhost/model/app_context.h"

namespace orbelune::gtk {

// What the window reports, on the main thread.
struct WindowEvents {
  // A message from the top document, with the address it was checked against.
  std::function<void(const webhost::PageSite&, std::string_view text)> page_message;
  // The document went away: a new one committed, or the web process ended.
  std::function<void()> page_gone;
  FileDropHandlers drops;
  // The toplevel was destroyed (closed by the user or the window manager).
  std::function<void()> closed;
};

// The address a window's `url` setting names: an absolute URL as it is, anything else a page of
// the application's own origin ("index.html" gives "orbelune://localhost/index.html").
std::string window_start_url(const webhost::AppOrigin& origin, std::string_view url);

class BrowserWindow {
 public:
  // Makes the window and its web view and starts loading the page; the window is not shown yet.
  static std::expected<std::unique_ptr<BrowserWindow>, std::string> create(WebKitWebContext* context,
                                                                           const webhost::WindowSettings& settings,
                                                                           const webhost::AppContext& app,
                                                                           WindowEvents events);
  ~BrowserWindow();
  BrowserWindow(const BrowserWindow&) = delete;
  BrowserWindow& operator=(const BrowserWindow&) = delete;

  const std::string& label() const { return m_label; }
  GtkWindow* window() const { return GTK_WINDOW(m_window.get()); }
  WebKitWebView* web_view() const { return m_view; }
  bool closed() const { return m_closed; }

  // Shows the window as its settings say (visible, focused).
  void present();

  // Hands one message text to the page's end of the channel. Dropped when the window is closed.
  void deliver(const std::string& text);

 private:
  BrowserWindow(const webhost::WindowSettings& settings, WindowEvents events);
  void connect_page_channel(WebKitUserContentManager* content, const webhost::AppContext& app);

  static gboolean on_message(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer) noexcept;
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer) noexcept;
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer) noexcept;
  static void on_destroy(GtkWidget*, gpointer) noexcept;

  std::string m_label;
  webhost::WindowSettings m_settings;
  WindowEvents m_events;
  GObjectPtr<GtkWidget> m_window;                   // our reference; GTK holds its own until destroyed
  WebKitWebView* m_view = nullptr;                  // owned by the window
  GObjectPtr<WebKitUserContentManager> m_content;
  std::unique_ptr<FileDropTarget> m_drop_target;
  bool m_closed = false;
};

}  // namespace orbelune::gtk
