#pragma once
// The host's window backend on GTK 3 and WebKitGTK 4.1: the configured windows, their pages'
// channel to the App, native dialogs and the desktop's handlers.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

#include "gtk/browser_window.h"
#include "gtk/glib_ptr.h"
#include "gtk/main_queue.h"
#include "webhost/app.h"
#include "webhost/window_backend.h"

namespace orbelune::gtk {

class GtkBackend final : public webhost::WindowBackend {
 public:
  // Main thread, after GTK is initialised. `app` must outlive the backend.
  explicit GtkBackend(webhost::App& app);
  ~GtkBackend() override;

  // Makes every window of the settings, on the application's page, and shows them.
  // `all_closed` runs when the last of them has been closed.
  std::expected<void, std::string> open_windows(std::function<void()> all_closed);

  // The window and web view of a label; null for none or a closed one.
  GtkWindow* window(std::string_view label) const;
  WebKitWebView* web_view(std::string_view label) const;

  void post_to_main(std::move_only_function<void()> task) override;
  void send_to_page(std::string_view window_label, std::string_view webview_label, std::string text) override;
  void open_file_dialog(std::string_view window_label, webhost::OpenDialogOptions options,
                        webhost::PathsChosen done) override;
  void save_file_dialog(std::string_view window_label, webhost::SaveDialogOptions options,
                        webhost::PathChosen done) override;
  void message_dialog(std::string_view window_label, webhost::MessageDialogOptions options,
                      webhost::MessageClosed done) override;
  std::expected<void, std::string> open_url(std::string_view url) override;
  std::expected<void, std::string> reveal_item_in_dir(std::string_view path) override;
  std::string window_title(std::string_view window_label) override;
  void set_window_title(std::string_view window_label, std::string_view title) override;

 private:
  BrowserWindow* find(std::string_view label) const;
  WindowEvents events_for(const std::string& label);
  void window_closed();

  webhost::App& m_app;
  std::shared_ptr<MainQueue> m_queue = std::make_shared<MainQueue>();
  GObjectPtr<WebKitWebContext> m_context;
  std::vector<std::unique_ptr<BrowserWindow>> m_windows;
  std::function<void()> m_all_closed;
};

}  // namespace orbelune::gtk
