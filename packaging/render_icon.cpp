/*
 * Draws the application icon at the size given on the command line and saves it as a PNG,
 * returning 2 for bad arguments and 1 when saving fails.
 */
#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <string_view>

#include "zarn/shell/gtk_util.hpp"
#include "zarn/shell/icon.hpp"

// Writes the window's own icon as a PNG for the icon theme:
//   zarn_render_icon SIZE OUT.png
int main(int argc, char** argv) {
  using namespace zarn::shell;
  int size = 0;
  // A wrong argument count becomes empty text, which from_chars refuses, so it takes the same
  // usage path.
  const std::string_view text = argc == 3 ? argv[1] : "";
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  // The whole argument must be the number: "64px" stops at the p and is refused.
  if (error != std::errc() || end != text.data() + text.size() || size <= 0) {
    fmt::print(stderr, "usage: zarn_render_icon SIZE OUT.png\n");
    return 2;
  }
  const GObjectPtr<GdkPixbuf> icon(draw_app_icon(size));
  GError* raw = nullptr;
  if (!gdk_pixbuf_save(icon.get(), argv[2], "png", &raw, nullptr)) {
    const GErrorPtr failure(raw);
    fmt::print(stderr, "cannot write {}: {}\n", argv[2], failure->message);
    return 1;
  }
  return 0;
}
