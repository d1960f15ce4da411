/*
 * Draws the window icon with cairo and returns it as a pixbuf that the caller owns. The artwork is
 * laid out on a fixed grid that one scale maps to the requested size. Shapes are painted back to
 * front, so the order of the calls decides what covers what.
 */
#include "zarn/shell/icon.hpp"

#include <cairo.h>
#include <gdk/gdk.h>

#include <numbers>

namespace zarn::shell {

namespace {

// Cairo joins the arcs with straight edges. With y pointing down, growing angles run clockwise,
// from the top right corner round to the top left.
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  constexpr double q = std::numbers::pi / 2;
  // Without a new sub-path, a line would join any earlier current point to the first arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -q, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, q);
  cairo_arc(cr, x + r, y + h - r, r, q, 2 * q);
  cairo_arc(cr, x + r, y + r, r, 2 * q, 3 * q);
  cairo_close_path(cr);
}

// Splits 0xRRGGBB into fractions: 0xf97316 gives 249, 115 and 22, each over 255.
void set_rgb(cairo_t* cr, unsigned rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                       (rgb & 0xff) / 255.0);
}

// Drawn on a 100 x 100 grid.
void draw(cairo_t* cr) {
  set_rgb(cr, 0xcbd5e1);  // drop shadow
  rounded_rect(cr, 8, 8, 90, 90, 12);
  cairo_fill(cr);
  set_rgb(cr, 0x0f172a);  // frame
  // The frame sits 5 units up and left of the shadow, which stays visible along the right and
  // bottom edges.
  rounded_rect(cr, 3, 3, 90, 90, 12);
  cairo_fill(cr);
  set_rgb(cr, 0xf5f1ea);  // card
  rounded_rect(cr, 13, 13, 70, 70, 4);
  cairo_fill(cr);

  // The Z, an outlined polygon.
  const double z[][2] = {{24, 22}, {72, 22}, {72, 32}, {42, 63}, {72, 63},
                         {72, 72}, {24, 72}, {24, 62}, {54, 31}, {24, 31}};
  cairo_move_to(cr, z[0][0], z[0][1]);
  for (const auto& p : z) cairo_line_to(cr, p[0], p[1]);
  cairo_close_path(cr);
  set_rgb(cr, 0xf97316);
  // Keeps the path so that the outline below can stroke the same polygon.
  cairo_fill_preserve(cr);
  set_rgb(cr, 0x0f172a);
  cairo_set_line_width(cr, 2.2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);

  // The four bars under the card's letter.
  const unsigned bars[] = {0x0f172a, 0x334155, 0x64748b, 0xf97316};
  for (int i = 0; i < 4; ++i) {
    set_rgb(cr, bars[i]);
    // Bars start at 24, 36.5, 49 and 61.5, each 10 wide with a gap of 2.5.
    cairo_rectangle(cr, 24 + i * 12.5, 76, 10, 2.5);
    cairo_fill(cr);
  }
}

}  // namespace

GdkPixbuf* draw_app_icon(int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, size / 100.0, size / 100.0);
  draw(cr);
  cairo_destroy(cr);
  // Copies the pixels, so the surface can be destroyed afterwards.
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
  cairo_surface_destroy(surface);
  return pixbuf;
}

}  // namespace zarn::shell
