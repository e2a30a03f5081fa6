/*
 * Sets and reads the ATK name and description on a window's GTK widgets, and asks GSettings
 * whether the desktop's screen reader is switched on. Text is written to both the outer widget and
 * the inner one that wxWidgets connects its signals to, while reading it back looks at the outer
 * one alone. The screen reader check stands by itself and shares no state with the rest.
 */
#include "app/desktop_access.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <wx/window.h>

namespace {

// The widget a screen reader reads: a text control's text view inside its
// scrolled window, a panel's own drawing area.
AtkObject* accessible_of(wxWindow* window, bool inner) {
  if (!window) return nullptr;
  GtkWidget* widget =
      inner ? window->GetConnectWidget() : static_cast<GtkWidget*>(window->GetHandle());
  return widget ? gtk_widget_get_accessible(widget) : nullptr;
}

void set_text(AtkObject* atk, const char* name, const char* description) {
  if (!atk) return;
  if (name) atk_object_set_name(atk, name);
  if (description) atk_object_set_description(atk, description);
}

}  // namespace

void pelk_set_accessible_text(wxWindow* window, const char* name, const char* description) {
  AtkObject* outer = accessible_of(window, false);
  AtkObject* inner = accessible_of(window, true);
  set_text(outer, name, description);
  // A window without a separate inner widget gives the same object twice, and it is then set once.
  if (inner != outer) set_text(inner, name, description);
}

const char* pelk_accessible_description(wxWindow* window) {
  AtkObject* atk = accessible_of(window, false);
  const char* text = atk ? atk_object_get_description(atk) : nullptr;
  return text ? text : "";
}

bool pelk_desktop_screen_reader_enabled() {
  static const char schema_id[] = "org.gnome.desktop.a11y.applications";
  static const char key[] = "screen-reader-enabled";
  // g_settings_new aborts on a schema that is not installed: look first.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return false;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, schema_id, TRUE);
  if (!schema) return false;
  const bool has_key = g_settings_schema_has_key(schema, key);
  g_settings_schema_unref(schema);
  // Reading a key the schema lacks aborts just as a missing schema does.
  if (!has_key) return false;
  GSettings* settings = g_settings_new(schema_id);
  const bool on = g_settings_get_boolean(settings, key);
  g_object_unref(settings);
  return on;
}
