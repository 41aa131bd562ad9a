#pragma once
// The native message box, modal to its window.
#include <gtk/gtk.h>

#include "webhost/window_backend.h"

namespace orbelune::gtk {

// Shows the box and returns at once; `done` runs once, on the main thread: true for OK or Yes.
void show_message_dialog(GtkWindow* parent, webhost::MessageDialogOptions options, webhost::MessageClosed done);

}  // namespace orbelune::gtk
