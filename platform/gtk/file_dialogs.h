#pragma once
// The native open and save dialogs, modal to their window.
#include <string>
#include <string_view>

#include <gtk/gtk.h>

#include "webhost/window_backend.h"

namespace orbelune::gtk {

// A file pattern for one extension that ignores letter case, which GTK's patterns do not:
// "orbelune" gives "*.[oO][rR][bB][eE][lL][uU][nN][eE]".
std::string case_insensitive_pattern(std::string_view extension);

// Each shows the dialog and returns at once; `done` runs once, on the main thread, when it closes.
void show_open_dialog(GtkWindow* parent, webhost::OpenDialogOptions options, webhost::PathsChosen done);
void show_save_dialog(GtkWindow* parent, webhost::SaveDialogOptions options, webhost::PathChosen done);

}  // namespace orbelune::gtk
