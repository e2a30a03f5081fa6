/*
 * Listens for the GTK file chooser's filter changes and sets the file name that suits the new
 * filter.
 */
#include "app/logfile_dialog.h"

#include <gtk/gtk.h>
#include <wx/filedlg.h>

#include <string>

#include "app/core/logfile_name.h"

namespace {

extern "C" void filter_changed(GObject* object, GParamSpec*, gpointer) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(object);
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  const int index = g_slist_index(filters, gtk_file_chooser_get_filter(chooser));
  // Frees only the list; the filters still belong to the chooser.
  g_slist_free(filters);
  gchar* name = gtk_file_chooser_get_current_name(chooser);
  // The index is -1 when the current filter is not in the list.
  if (name && index >= 0) {
    const std::string renamed = pelk_logfile_name_for_filter(name, index);
    if (renamed != name) gtk_file_chooser_set_current_name(chooser, renamed.c_str());
  }
  g_free(name);
}

}  // namespace

void pelk_name_follows_filter(wxFileDialog& dialog) {
  GtkWidget* widget = dialog.GetHandle();
  if (widget && GTK_IS_FILE_CHOOSER(widget))
    g_signal_connect(widget, "notify::filter", G_CALLBACK(filter_changed), nullptr);
}
