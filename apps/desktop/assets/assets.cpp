/*
 * Turns a request path into the decompressed bytes of a compiled-in front-end file plus its MIME
 * type. find_asset cleans the path (percent escapes first, then invalid UTF-8), builds candidate
 * keys from it and tries them in turn through decode, which looks a key up and runs brotli. The
 * table is passed in as a span, and the one-argument overload supplies the generated one. No state
 * is kept, so a repeated request decompresses again.
 */
#include "assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "zarn/core/text/unicode.hpp"

namespace zarn::assets {

namespace {

constexpr std::string_view kPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' asset: https://*; connect-src 'self' ipc: http://127.0.0.1:*";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An escape needs two hex digits after the percent sign; a malformed or cut-off one is copied as
// it stands, so this never rejects a path. With "%2F" hi is 2 and lo is 15, giving 2 * 16 + 15 =
// 47, a slash.
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%' && i + 2 < in.size()) {
      const int hi = hex_value(in[i + 1]);
      const int lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += in[i];
  }
  return out;
}

// Replaces each maximal invalid UTF-8 sequence with U+FFFD.
std::string lossy_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    const text::Utf8Step step = text::utf8_step(in, i);
    if (step.valid) {
      out.append(in.substr(i, step.length));
    } else {
      out += text::kReplacementCharacter;
    }
    i += step.length;
  }
  return out;
}

// Only text is folded to lower case, so suffix must already be lower case.
bool ends_with_ignore_case(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::ranges::equal(text.substr(text.size() - suffix.size()), suffix, [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
  });
}

}  // namespace

std::string_view content_security_policy() {
  return kPolicy;
}

std::string_view content_type_of(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".json", "application/json"},
      {".txt", "text/plain"},
      {".wasm", "application/wasm"},
  }};
  for (const auto& [ext, type] : kTypes) {
    if (ends_with_ignore_case(key, ext)) return type;
  }
  return "application/octet-stream";
}

std::optional<std::string> decode(std::span<const StoredAsset> table, std::string_view key) {
  const auto it = std::ranges::find(table, key, &StoredAsset::key);
  if (it == table.end()) return std::nullopt;
  std::string plain(it->plain_size, '\0');
  // Goes in as the room in the buffer and comes back as the number of bytes written.
  std::size_t size = plain.size();
  const auto result = BrotliDecoderDecompress(it->compressed.size(), it->compressed.data(), &size,
                                              reinterpret_cast<std::uint8_t*>(plain.data()));
  // The recorded size is exact, so a short or overflowing result means a broken table.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != plain.size()) return std::nullopt;
  return plain;
}

std::optional<Asset> find_asset(std::span<const StoredAsset> table, std::string_view request_path) {
  std::string rest = lossy_utf8(percent_decode(request_path));
  if (rest.starts_with('/')) rest.erase(0, 1);
  if (rest.empty()) rest = "index.html";

  // For "settings" the keys are "/settings", "/settings.html", "/settings/index.html" and
  // "/index.html". An entry that fails to decode counts as a miss, and the next key is tried.
  for (std::string key :
       {"/" + rest, "/" + rest + ".html", "/" + rest + "/index.html", std::string("/index.html")}) {
    if (auto bytes = decode(table, key)) {
      // Taken before key is moved from. The view points into the static type table and not into
      // key, so it stays valid in the result.
      const std::string_view type = content_type_of(key);
      return Asset{std::move(key), std::move(*bytes), type, type == "text/html"};
    }
  }
  return std::nullopt;
}

std::optional<Asset> find_asset(std::string_view request_path) {
  return find_asset(stored_assets(), request_path);
}

}  // namespace zarn::assets
