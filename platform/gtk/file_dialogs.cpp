/*
 * Builds GTK native file choosers for opening and saving, fills in their filters and starting
 * location, and shows them modally without blocking. show hands the dialog's only owning reference
 * to a heap closure attached to the response signal. On the first response the caller's callback
 * gets the chosen path or paths, or nullopt, and the handler is then disconnected, which frees the
 * closure and the dialog with it. Each caller's Collect type decides whether one path or a list is
 * read back.
 */
#include "gtk/file_dialogs.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "gtk/glib_ptr.h"

namespace orbelune::gtk {
namespace {

// Each filter becomes one GTK filter with one case-insensitive pattern per extension; a filter
// with no extensions is added with no patterns.
void add_filters(GtkFileChooser* chooser, const std::vector<webhost::FileFilter>& filters) {
  for (const auto& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) {
      gtk_file_filter_add_pattern(gtk_filter, case_insensitive_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);   // takes the floating reference
  }
}

// An existing folder opens as the current folder. For a save, a path that does not exist yet
// splits into its folder, used only if that folder exists, and a proposed file name. Any other
// path, such as an existing file, is preselected. In a save, a missing "/tmp/new.txt" gives folder
// /tmp and name new.txt.
void apply_default_path(GtkFileChooser* chooser, const std::optional<std::string>& path, bool is_save) {
  if (!path || path->empty()) return;
  if (g_file_test(path->c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path->c_str());
  } else if (is_save && !g_file_test(path->c_str(), G_FILE_TEST_EXISTS)) {
    GCharPtr folder(g_path_get_dirname(path->c_str()));
    GCharPtr name(g_path_get_basename(path->c_str()));
    if (g_file_test(folder.get(), G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, folder.get());
    gtk_file_chooser_set_current_name(chooser, name.get());
  } else {
    gtk_file_chooser_set_filename(chooser, path->c_str());
  }
}

// Copies each chosen filename, then frees the list and its strings; no selection gives an empty
// vector rather than nullopt.
std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  for (GSList* item = files; item; item = item->next) {
    paths.emplace_back(static_cast<const char*>(item->data));
  }
  g_slist_free_full(files, g_free);
  return paths;
}

// The response handler's closure; it owns the dialog until the dialog has answered.
template <typename Done>
struct DialogClosure {
  GObjectPtr<GtkFileChooserNative> dialog;
  Done done;
};

template <typename Done, typename Collect>
void show(GtkFileChooserNative* raw_dialog, Done done, Collect) {
  using Closure = DialogClosure<Done>;
  // The closure adopts the reference that gtk_file_chooser_native_new returned, so no other owner
  // remains.
  auto* closure = new Closure{GObjectPtr<GtkFileChooserNative>(raw_dialog), std::move(done)};
  g_signal_connect_data(
      raw_dialog, "response",
      G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) noexcept {
        auto* self = static_cast<Closure*>(data);
        // A response after the first is ignored, so done runs at most once.
        if (!self->done) return;
        // done is moved out and cleared before it runs, so the closure no longer holds it even if
        // it throws.
        auto done = std::move(self->done);
        self->done = nullptr;
        try {
          if (response == GTK_RESPONSE_ACCEPT) {
            // Collect reads the answer while the dialog is still alive, before the disconnect
            // below releases it.
            done(Collect{}(GTK_FILE_CHOOSER(dialog)));
          } else {
            done(std::nullopt);
          }
        } catch (...) {
          std::fputs("[Orbelune Viewer] a dialog's answer could not be delivered\n", stderr);
        }
        // Ends the dialog; GTK holds its own reference until this emission is over.
        g_signal_handlers_disconnect_by_data(dialog, data);
      }),
      closure,
      [](gpointer data, GClosure*) noexcept { delete static_cast<Closure*>(data); },
      static_cast<GConnectFlags>(0));
  // show returns right after this call; the answer arrives later through the response handler.
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(raw_dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(raw_dialog));
}

struct CollectPaths {
  std::optional<std::vector<std::string>> operator()(GtkFileChooser* chooser) const { return chosen_paths(chooser); }
};

struct CollectPath {
  std::optional<std::string> operator()(GtkFileChooser* chooser) const {
    GCharPtr path(gtk_file_chooser_get_filename(chooser));
    // A null filename gives nullopt, the same result as a cancel.
    if (!path) return std::nullopt;
    return std::string(path.get());
  }
};

}  // namespace

// Each letter becomes a bracket pair of its lower and upper case; digits, dots and any other
// character are copied as they are: "tar.gz" gives "*.[tT][aA][rR].[gG][zZ]".
std::string case_insensitive_pattern(std::string_view extension) {
  std::string pattern = "*.";
  for (const unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

void show_open_dialog(GtkWindow* parent, webhost::OpenDialogOptions options, webhost::PathsChosen done) {
  const auto action = options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(options.title.c_str(), parent, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, options.multiple);
  // Only local files can be chosen, since results are read back as filenames.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // No filters are added when the dialog chooses folders.
  if (!options.directory) add_filters(chooser, options.filters);
  apply_default_path(chooser, options.default_path, false);
  show(dialog, std::move(done), CollectPaths{});
}

void show_save_dialog(GtkWindow* parent, webhost::SaveDialogOptions options, webhost::PathChosen done) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(options.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  // GTK asks for confirmation before the chosen name replaces an existing file.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  add_filters(chooser, options.filters);
  // true lets a path that does not exist yet be proposed as a new file name.
  apply_default_path(chooser, options.default_path, true);
  show(dialog, std::move(done), CollectPath{});
}

}  // namespace orbelune::gtk
