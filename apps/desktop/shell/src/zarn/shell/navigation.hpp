#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string_view>

namespace zarn::shell {

using RefusalReport = std::function<void(std::string_view uri)>;

// Keeps every frame of `view` on the app origin (a dropped file or a link
// elsewhere never navigates) and refuses new windows. The main frame shows
// only the app's pages: anything else arriving there is saved as a download. `report` (may be
// empty) hears each refused address.
void lock_navigation(WebKitWebView* view, RefusalReport report);

}  // namespace zarn::shell
