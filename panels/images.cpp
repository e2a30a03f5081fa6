/*
 * Decodes the compiled-in PNG data into one shared set of bitmaps, and builds the window icons
 * from a second table. load_builtin_images() fills the set, while the accessors hand out
 * references into it and work before loading too. The icon bundle is not cached, so each call
 * decodes its table again.
 */
#include "panels/images.h"

#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "panels/image_data.h"
#include "support/debug_log.h"

namespace {

struct builtin_images {
  pelk_bitmap logo{192, 43};
  pelk_bitmap lock{21, 21};
  pelk_bitmap icons[PELK_ICON_COUNT] = {{17, 17}, {17, 17}, {17, 17}, {17, 17}, {17, 17}};
};

// Built on first use and then kept, so references from the accessors stay valid when loading later
// assigns new content to the same bitmaps.
builtin_images& images() {
  static builtin_images all;
  return all;
}

// Decodes one PNG into target, which keeps its blank content unless the
// picture has exactly the expected size.
int decode(const pelk_png_data& png, pelk_bitmap& target) {
  wxMemoryInputStream stream(png.bytes, png.size);
  wxImage image;
  if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG) || !image.IsOk()) {
    if (debug_level >= 1)
      debug_log("Error in load_builtin_images(), cannot decode image '%s'.\n", png.name);
    return 0;
  }
  if (image.GetWidth() != target.GetWidth() || image.GetHeight() != target.GetHeight()) {
    if (debug_level >= 1)
      debug_log("Error in load_builtin_images(), image '%s' is %d by %d, expected %d by %d.\n",
                png.name, image.GetWidth(), image.GetHeight(), target.GetWidth(),
                target.GetHeight());
    return 0;
  }
  target = pelk_bitmap_from_image(image);
  return 1;
}

}  // namespace

// An invalid image gives a 1 by 1 bitmap, not an error.
pelk_bitmap pelk_bitmap_from_image(const wxImage& image) {
  pelk_bitmap bitmap(image.IsOk() ? image.GetWidth() : 1, image.IsOk() ? image.GetHeight() : 1);
  if (!image.IsOk()) return bitmap;
  bitmap.assign_rgba(image.GetWidth(), image.GetHeight(), image.GetData(),
                     image.HasAlpha() ? image.GetAlpha() : nullptr);
  return bitmap;
}

int load_builtin_images() {
  // wxImage takes ownership of the handler; the lookup avoids registering it twice.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  builtin_images& all = images();
  // The pictures are matched by position, so this order must follow that of pelk_builtin_png.
  pelk_bitmap* targets[] = {&all.logo,     &all.lock,     &all.icons[0], &all.icons[1],
                            &all.icons[2], &all.icons[3], &all.icons[4]};
  const int n = int(sizeof(targets) / sizeof(targets[0]));
  // Checked before any decoding, so that the loop cannot run past the table and a mismatch leaves
  // every picture blank.
  if (pelk_builtin_png_count != n) {
    if (debug_level >= 1) debug_log("Error in load_builtin_images(), image table is incomplete.\n");
    return 0;
  }
  int ok = 1;
  for (int i = 0; i < n; ++i)
    if (!decode(pelk_builtin_png[i], *targets[i])) ok = 0;
  return ok;
}

const pelk_bitmap& pelk_logo_image() { return images().logo; }
const pelk_bitmap& pelk_lock_image() { return images().lock; }

const pelk_bitmap& pelk_state_icon_image(int index) {
  // An index out of range shows icon 0, which is a real state icon and not a blank.
  if (index < 0 || index >= PELK_ICON_COUNT) index = 0;
  return images().icons[index];
}

wxIconBundle pelk_application_icons() {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxIconBundle bundle;
  for (int i = 0; i < pelk_icon_png_count; ++i) {
    wxMemoryInputStream stream(pelk_icon_png[i].bytes, pelk_icon_png[i].size);
    wxImage image;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG) || !image.IsOk()) {
      if (debug_level >= 1)
        debug_log("Error in pelk_application_icons(), cannot decode '%s'.\n",
                  pelk_icon_png[i].name);
      continue;
    }
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    bundle.AddIcon(icon);
  }
  return bundle;
}
