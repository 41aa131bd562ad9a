/*
 * Builds a GTK message dialog with the given level, text, optional title and buttons, and shows it
 * without blocking. A heap closure owns the callback and is freed when the response handler is
 * disconnected. Any response destroys the dialog; only the OK response reports true, so Cancel, No
 * or closing the window reports false.
 */
#include "gtk/message_dialog.h"

#include <cstdio>
#include <utility>

namespace orbelune::gtk {
namespace {

GtkMessageType message_type(webhost::MessageLevel level) {
  switch (level) {
    case webhost::MessageLevel::Warning: return GTK_MESSAGE_WARNING;
    case webhost::MessageLevel::Error: return GTK_MESSAGE_ERROR;
    case webhost::MessageLevel::Info: break;
  }
  return GTK_MESSAGE_INFO;
}

// The buttons: GTK's stock sets, unless the page named its own labels.
void add_buttons(GtkWidget* dialog, const webhost::MessageDialogOptions& options) {
  // Ok gives a single button. YesNo and every other set give two, with the cancel button added
  // before OK. The default labels are "_No"/"_Yes" for YesNo and "_Cancel"/"_OK" otherwise, and
  // the page's labels replace either one.
  const bool two = options.buttons != webhost::MessageButtons::Ok;
  const char* cancel = options.buttons == webhost::MessageButtons::YesNo ? "_No" : "_Cancel";
  const char* ok = options.buttons == webhost::MessageButtons::YesNo ? "_Yes" : "_OK";
  if (two) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), options.cancel_label ? options.cancel_label->c_str() : cancel,
                          GTK_RESPONSE_CANCEL);
  }
  gtk_dialog_add_button(GTK_DIALOG(dialog), options.ok_label ? options.ok_label->c_str() : ok, GTK_RESPONSE_OK);
  // Enter chooses OK.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
}

struct MessageClosure {
  webhost::MessageClosed done;
};

}  // namespace

void show_message_dialog(GtkWindow* parent, webhost::MessageDialogOptions options, webhost::MessageClosed done) {
  // The text goes through "%s": the message is data, never a format.
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             message_type(options.level), GTK_BUTTONS_NONE, "%s", options.message.c_str());
  if (!options.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), options.title.c_str());
  add_buttons(dialog, options);
  g_signal_connect_data(
      dialog, "response",
      G_CALLBACK(+[](GtkDialog* widget, gint response, gpointer data) noexcept {
        auto* self = static_cast<MessageClosure*>(data);
        // done is cleared before it runs, so a later response cannot call it again.
        if (self->done) {
          auto done = std::move(self->done);
          self->done = nullptr;
          try {
            done(response == GTK_RESPONSE_OK);
          } catch (...) {
            std::fputs("[Orbelune Viewer] a message box's answer could not be delivered\n", stderr);
          }
        }
        // The dialog is destroyed on every response, whether or not a callback was left to run.
        gtk_widget_destroy(GTK_WIDGET(widget));
      }),
      new MessageClosure{std::move(done)},
      [](gpointer data, GClosure*) noexcept { delete static_cast<MessageClosure*>(data); },
      static_cast<GConnectFlags>(0));
  gtk_widget_show_all(dialog);
}

}  // namespace orbelune::gtk
