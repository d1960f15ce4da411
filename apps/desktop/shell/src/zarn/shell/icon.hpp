#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace zarn::shell {

// The window icon, drawn by code: an orange Z on a light card in a dark
// frame, the artwork of the front-end's logo. Square, `size` pixels, RGBA.
GdkPixbuf* draw_app_icon(int size);

}  // namespace zarn::shell
