#pragma once

#include <string_view>

namespace zarn::shell {

inline constexpr std::string_view kAppScheme = "zarn";
inline constexpr std::string_view kStartUri = "zarn://localhost/";

// True for pages of the app origin.
bool is_app_page(std::string_view uri);

// True for addresses of the app's own origin, including blob: addresses that
// the page created (downloads) and the empty documents of frames.
bool is_app_address(std::string_view uri);

// True for what may be shown as the window's page: pages of the app origin
// and the empty document. Anything else that reaches the main frame (the
// page's own blob: data, when the engine could not take a download link as a
// download) is saved as a download instead of replacing the page.
bool may_show_as_page(std::string_view uri);

// The targets the shell may hand to the system's default handler.
bool shell_open_allowed(std::string_view target);

}  // namespace zarn::shell
