#include "zarn/shell/app_origin.hpp"

namespace zarn::shell {

bool is_app_page(std::string_view uri) {
  return uri.starts_with(kStartUri);
}

bool is_app_address(std::string_view uri) {
  if (uri.starts_with("blob:")) uri.remove_prefix(5);
  // The slash right after the host rules out ports and user-info tricks
  // ("zarn://localhost:1/", "zarn://localhost@elsewhere/").
  return is_app_page(uri) || uri == "about:blank" || uri == "about:srcdoc";
}

bool may_show_as_page(std::string_view uri) {
  return is_app_page(uri) || uri == "about:blank";
}

bool shell_open_allowed(std::string_view target) {
  for (const std::string_view prefix : {"http://", "https://", "mailto:", "tel:"}) {
    if (target.starts_with(prefix) && target.size() > prefix.size()) return true;
  }
  return false;
}

}  // namespace zarn::shell
