/*
 * Builds and drives one toplevel that holds a WebKit view. create applies the window settings,
 * installs the channel scripts and message handler on a content manager, builds the view and
 * starts the load; present shows the window later. Page messages arrive in on_message, are checked
 * against the view's current address and handed to the events, and answers go back through deliver
 * into the host script world. Load commits and web-process ends report page_gone, and on_destroy
 * marks the window closed and cuts its view handlers so that later calls find nothing to act on.
 */
#include "gtk/browser_window.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "gtk/caller_check.h"
#include "gtk/page_channel.h"

namespace orbelune::gtk {
namespace {

// std::lround rounds halves away from zero, so 799.5 logical gives 800.
int pixels(double logical) { return static_cast<int>(std::lround(logical)); }

void apply_geometry(GtkWindow* window, const webhost::WindowSettings& settings) {
  gtk_window_set_default_size(window, pixels(settings.width), pixels(settings.height));
  GdkGeometry geometry{};
  int hints = 0;
  // A minimum is set only when at least one side is given; an unset side goes in as 0, so minWidth
  // 300 alone gives a minimum of 300 by 0.
  if (settings.minWidth || settings.minHeight) {
    geometry.min_width = pixels(settings.minWidth.value_or(0));
    geometry.min_height = pixels(settings.minHeight.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (settings.maxWidth || settings.maxHeight) {
    // An unset maximum side becomes the largest short, so that only the given side is limited.
    geometry.max_width = settings.maxWidth ? pixels(*settings.maxWidth) : G_MAXSHORT;
    geometry.max_height = settings.maxHeight ? pixels(*settings.maxHeight) : G_MAXSHORT;
    hints |= GDK_HINT_MAX_SIZE;
  }
  // The flags tell GTK which fields of the zeroed struct count; with no flags, the struct is never
  // passed.
  if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  // A position needs both coordinates. With only one of them the window is centred if asked,
  // otherwise GTK places it.
  if (settings.x && settings.y) {
    gtk_window_move(window, pixels(*settings.x), pixels(*settings.y));
  } else if (settings.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
}

void apply_window_options(GtkWindow* window, const webhost::WindowSettings& settings) {
  gtk_window_set_title(window, settings.title.c_str());
  gtk_window_set_resizable(window, settings.resizable);
  gtk_window_set_decorated(window, settings.decorations);
  gtk_window_set_deletable(window, settings.closable);
  gtk_window_set_keep_above(window, settings.alwaysOnTop);
  gtk_window_set_skip_taskbar_hint(window, settings.skipTaskbar);
  gtk_window_set_focus_on_map(window, settings.focus);
  if (settings.maximized) gtk_window_maximize(window);
  if (settings.fullscreen) gtk_window_fullscreen(window);
}

void apply_icon(GtkWindow* window, const webhost::WindowIcon& icon) {
  // Four bytes per RGBA pixel, counted in size_t: a 16 by 16 icon needs exactly 1024 bytes. A zero
  // side or any other length leaves the window with no icon.
  const std::size_t expected = std::size_t{icon.width} * icon.height * 4;
  if (icon.width == 0 || icon.height == 0 || icon.rgba.size() != expected) return;
  // The pixels stay in read-only data for the whole run, so the pixbuf borrows them.
  GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                        static_cast<int>(icon.width), static_cast<int>(icon.height),
                                                        static_cast<int>(icon.width * 4), nullptr, nullptr));
  gtk_window_set_icon(window, pixbuf.get());
}

// `world`: a named script world, or null for the page's own.
void add_script(WebKitUserContentManager* content, std::string_view source, const char* world) {
  // WebKit takes NUL-terminated text, so the view is copied first.
  const std::string text(source);
  // Top frame only, before any page script runs, so the channel exists before the page can reach
  // for it.
  constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  constexpr auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  WebKitUserScript* script = world ? webkit_user_script_new_for_world(text.c_str(), frames, time, world, nullptr, nullptr)
                                   : webkit_user_script_new(text.c_str(), frames, time, nullptr, nullptr);
  // When WebKit builds no script, nothing is added.
  if (!script) return;
  webkit_user_content_manager_add_script(content, script);
  // The manager keeps the script once it is added; only the reference from the constructor is
  // released here.
  webkit_user_script_unref(script);
}

// A string member of the message object, or nothing.
std::optional<std::string> string_member(JSCValue* message, const char* name) {
  // A non-object message, or a member that is missing or not a string, gives nothing, and
  // on_message turns that into a refusal.
  if (!jsc_value_is_object(message)) return std::nullopt;
  GObjectPtr<JSCValue> member(jsc_value_object_get_property(message, name));
  if (!member || !jsc_value_is_string(member.get())) return std::nullopt;
  GCharPtr text(jsc_value_to_string(member.get()));
  if (!text) return std::nullopt;
  return std::string(text.get());
}

template <typename F>
void guarded(const char* what, F&& f) noexcept {
  try {
    f();
  } catch (...) {
    std::fprintf(stderr, "[Orbelune Viewer] %s failed\n", what);
  }
}

}  // namespace

std::string window_start_url(const webhost::AppOrigin& origin, std::string_view url) {
  if (url.find("://") != std::string_view::npos) return std::string(url);
  while (url.starts_with('/')) url.remove_prefix(1);
  return origin.base() + "/" + std::string(url);
}

// Private: windows are built only through create, which finishes the setup.
BrowserWindow::BrowserWindow(const webhost::WindowSettings& settings, WindowEvents events)
    : m_label(settings.label), m_settings(settings), m_events(std::move(events)) {}

std::expected<std::unique_ptr<BrowserWindow>, std::string> BrowserWindow::create(
    WebKitWebContext* context, const webhost::WindowSettings& settings, const webhost::AppContext& app,
    WindowEvents events) {
  // Built with new because the constructor is private. On an early return below, the unique_ptr
  // runs the destructor, which destroys whatever window was made.
  std::unique_ptr<BrowserWindow> self(new BrowserWindow(settings, std::move(events)));

  GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!toplevel) return std::unexpected("the window could not be created");
  // Kept before anything can fail, so that the destructor can still destroy the toplevel.
  self->m_window = retain_object(toplevel);
  GtkWindow* window = GTK_WINDOW(toplevel);
  apply_window_options(window, settings);
  apply_geometry(window, settings);
  apply_icon(window, app.window_icon);

  self->m_content = GObjectPtr<WebKitUserContentManager>(webkit_user_content_manager_new());
  // Scripts and the handler go on the manager before the view exists, so the first document
  // already has them.
  self->connect_page_channel(self->m_content.get(), app);

  GObjectPtr<WebKitSettings> web_settings(webkit_settings_new());
  // Developer tools stay off unless the setting says true.
  webkit_settings_set_enable_developer_extras(web_settings.get(), settings.devtools.value_or(false));
  if (settings.userAgent) webkit_settings_set_user_agent(web_settings.get(), settings.userAgent->c_str());

  // web-context and is-ephemeral are construct-only properties, so incognito has to be chosen
  // here, at construction.
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            self->m_content.get(), "settings", web_settings.get(), "is-ephemeral",
                                            static_cast<gboolean>(settings.incognito), nullptr));
  if (!view) return std::unexpected("the web view could not be created");
  self->m_view = WEBKIT_WEB_VIEW(view);
  gtk_container_add(GTK_CONTAINER(toplevel), view);   // the window takes the floating reference

  // Each handler gets the raw BrowserWindow. The destructor and on_destroy disconnect them by that
  // pointer before it can dangle.
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), self.get());
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), self.get());
  g_signal_connect(toplevel, "destroy", G_CALLBACK(on_destroy), self.get());

  if (settings.dragDropEnabled) {
    // The drop target reports through the drop handlers that came in `events`.
    self->m_drop_target = std::make_unique<FileDropTarget>(toplevel, view, self->m_events.drops);
  }
  // The load starts at once, even though the window stays hidden until present.
  webkit_web_view_load_uri(self->m_view, window_start_url(app.app_origin, settings.url).c_str());
  return self;
}

BrowserWindow::~BrowserWindow() {
  // The drop target goes first, while the widgets it was given still exist. Then the handlers are
  // cut, so that destroying the window below does not run on_destroy on an object that is being
  // torn down.
  m_drop_target.reset();
  if (m_content) g_signal_handlers_disconnect_by_data(m_content.get(), this);
  if (m_window) {
    g_signal_handlers_disconnect_by_data(m_window.get(), this);
    // When the window is already closed, GTK has destroyed it and on_destroy has cut the view
    // handlers, so it is not destroyed a second time.
    if (!m_closed) {
      if (m_view) g_signal_handlers_disconnect_by_data(m_view, this);
      gtk_widget_destroy(m_window.get());
    }
  }
}

void BrowserWindow::connect_page_channel(WebKitUserContentManager* content, const webhost::AppContext& app) {
  // The channel comes before the bridge scripts, which build on it.
  add_script(content, page_world_script(), nullptr);
  add_script(content, host_world_script(), kHostWorld);
  // Bridge scripts go into the page's own world only when global_script_interface is set.
  if (app.settings.global_script_interface) {
    for (const std::string_view script : app.bridge_scripts.in_order()) add_script(content, script, nullptr);
  }
  // The detailed signal name limits the connection to messages for kMessageHandler. It is
  // connected before registration, so no message arrives without a handler.
  const std::string signal = std::string("script-message-with-reply-received::") + kMessageHandler;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, kHostWorld);
}

void BrowserWindow::present() {
  // A window whose settings say it is not visible stays hidden, and nothing else happens.
  if (!m_settings.visible) return;
  gtk_widget_show_all(m_window.get());
  // Focus goes to the view so that keys reach the page.
  if (m_settings.focus) gtk_widget_grab_focus(GTK_WIDGET(m_view));
}

void BrowserWindow::deliver(const std::string& text) {
  // After on_destroy, m_view is null, so messages for a closed window are dropped without a word.
  if (m_closed || !m_view) return;
  // A GVariant string must be valid UTF-8, so invalid text is reported on stderr and not sent.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    std::fputs("[Orbelune Viewer] a message to the page was not UTF-8 and was dropped\n", stderr);
    return;
  }
  // The text is an argument of the function, not part of its source: nothing in it can run.
  GVariantBuilder arguments;
  // A vardict of named arguments, so the function body sees the message as `text`.
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "{sv}", "text", g_variant_new_string(text.c_str()));
  const std::string_view body = deliver_function_body();
  // No cancellable and no callback are given, so nothing waits for the call's result.
  webkit_web_view_call_async_javascript_function(m_view, body.data(), static_cast<gssize>(body.size()),
                                                 g_variant_builder_end(&arguments), kHostWorld, nullptr, nullptr,
                                                 nullptr, nullptr);
}

gboolean BrowserWindow::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                   gpointer data) noexcept {
  auto* self = static_cast<BrowserWindow*>(data);
  // `href` is the address the calling document stamped on the message, and `text` is the payload;
  // both must be strings.
  const auto href = string_member(message, "href");
  const auto text = string_member(message, "text");
  if (!href || !text) {
    // Answering with an error message rejects the page's post with this text.
    webkit_script_message_reply_return_error_message(reply, "Call refused: malformed page message");
    return TRUE;
  }
  // The message is credited to the view's current URI only when its stamped href has the same
  // origin. A message left over from before a navigation gets the refusal text back.
  auto address = caller_address(webkit_web_view_get_uri(self->m_view), *href);
  if (!address) {
    webkit_script_message_reply_return_error_message(reply, address.error().c_str());
    return TRUE;
  }
  guarded("a page message", [&] {
    if (self->m_events.page_message) self->m_events.page_message({*address, self->m_label, self->m_label}, *text);
  });
  // The answer comes later through deliver(); the post itself resolves with undefined.
  return FALSE;
}

void BrowserWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) noexcept {
  auto* self = static_cast<BrowserWindow*>(data);
  // Only a commit means a new document has replaced the old one. Started, redirected and finished
  // events are ignored, so page_gone fires once per navigation.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  guarded("forgetting a page", [&] {
    if (self->m_events.page_gone) self->m_events.page_gone();
  });
}

// A web process that ends loses its document just as a navigation does, so the same event is
// reported.
void BrowserWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) noexcept {
  auto* self = static_cast<BrowserWindow*>(data);
  guarded("forgetting a page", [&] {
    if (self->m_events.page_gone) self->m_events.page_gone();
  });
}

void BrowserWindow::on_destroy(GtkWidget*, gpointer data) noexcept {
  auto* self = static_cast<BrowserWindow*>(data);
  // Set first, so that deliver and the destructor treat the window as gone even if the closed
  // callback reaches them.
  self->m_closed = true;
  self->m_drop_target.reset();
  if (self->m_view) g_signal_handlers_disconnect_by_data(self->m_view, self);
  // The view belonged to the destroyed window, so the pointer is cleared instead of being left to
  // dangle.
  self->m_view = nullptr;
  guarded("closing a window", [&] {
    // The callback comes last, after the window's own state already says it is closed.
    if (self->m_events.closed) self->m_events.closed();
  });
}

}  // namespace orbelune::gtk
