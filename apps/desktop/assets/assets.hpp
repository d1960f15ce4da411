#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "asset_table.hpp"

namespace zarn::assets {

// The page's content security policy; sent with HTML answers only.
std::string_view content_security_policy();

// MIME type of a request path by its file extension.
std::string_view content_type_of(std::string_view key);

// The decoded bytes of the entry with exactly this key, or none.
std::optional<std::string> decode(std::span<const StoredAsset> table, std::string_view key);

struct Asset {
  std::string key;  // the table entry that answered
  std::string bytes;
  std::string_view content_type;
  bool is_html;
};

// Answers a request path of the app origin (still percent-encoded, without
// query): the path itself, then with ".html", then with "/index.html", then
// "/index.html". None only when the table has no page at all.
std::optional<Asset> find_asset(std::span<const StoredAsset> table, std::string_view request_path);
std::optional<Asset> find_asset(std::string_view request_path);

}  // namespace zarn::assets
