#pragma once
// What the host needs of the window system: the main thread, the page channel, native dialogs,
// the desktop's handlers and the window title. A backend (GTK, or the test backend) implements it.
//
// Threads: the host calls every member on the main thread, except post_to_main, which any thread
// may call. The backend calls the App's entry points (receive_page_message, the drag events,
// forget_page) on the main thread only.
//
// The page channel. Before the bridge scripts, on every page of a window, the backend defines
// in the page's script world
//     window.__ORBELUNE_IPC__ = { post(text) { ... } }
// where `post` hands one message text to App::receive_page_message, together with the calling
// document's URL as the backend itself knows it (never as the page says it) and the window and
// web-view labels. Only the top document of a window may reach `post`'s host end: a frame must
// not borrow the top document's origin. The core bridge script then adds
//     window.__ORBELUNE_IPC__.receive(text)
// and send_to_page must call exactly that with `text` as a JavaScript string literal (for example
// the JSON encoding of the text). Texts are JSON: page to host {"id", "cmd", "args"}; host to
// page {"kind":"reply","id","ok","value"} and {"kind":"event","event","listener","payload"}.
// The texts never become code of their own.
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbelune::webhost {

struct FileFilter {
  std::string name;                     // "Visite Orbelune"
  std::vector<std::string> extensions;  // without the dot: "orbelune"
};

struct OpenDialogOptions {
  std::string title;
  bool multiple = false;
  bool directory = false;
  std::vector<FileFilter> filters;
  std::optional<std::string> default_path;
};

struct SaveDialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
  std::optional<std::string> default_path;
};

enum class MessageLevel { Info, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo };

struct MessageDialogOptions {
  std::string title;
  std::string message;
  MessageLevel level = MessageLevel::Info;
  MessageButtons buttons = MessageButtons::Ok;
  std::optional<std::string> ok_label;
  std::optional<std::string> cancel_label;
};

// Chosen paths; nothing when the user cancelled.
using PathsChosen = std::move_only_function<void(std::optional<std::vector<std::string>>)>;
using PathChosen = std::move_only_function<void(std::optional<std::string>)>;
// True for OK or Yes.
using MessageClosed = std::move_only_function<void(bool)>;

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // Runs `task` on the main thread soon, in the order of posting. Any thread may call it.
  virtual void post_to_main(std::move_only_function<void()> task) = 0;

  // Delivers one message text to the page shown in the window's web view. A page that has gone
  // (navigated, closed) simply does not get it.
  virtual void send_to_page(std::string_view window_label, std::string_view webview_label, std::string text) = 0;

  // Native dialogs, modal to the window. Each completion is called exactly once, on the main
  // thread, when the user closes the dialog; the calls return at once.
  virtual void open_file_dialog(std::string_view window_label, OpenDialogOptions options, PathsChosen done) = 0;
  virtual void save_file_dialog(std::string_view window_label, SaveDialogOptions options, PathChosen done) = 0;
  virtual void message_dialog(std::string_view window_label, MessageDialogOptions options, MessageClosed done) = 0;

  // The desktop's default handler for a URL, and the file manager showing a path. The host has
  // already checked the URL against the link opener's scope. Errors are texts for the page.
  virtual std::expected<void, std::string> open_url(std::string_view url) = 0;
  virtual std::expected<void, std::string> reveal_item_in_dir(std::string_view path) = 0;

  // The native window's title. Unknown labels: empty text, nothing set.
  virtual std::string window_title(std::string_view window_label) = 0;
  virtual void set_window_title(std::string_view window_label, std::string_view title) = 0;
};

}  // namespace orbelune::webhost
