/*
 * Checks how a request path is resolved to a stored asset and what comes back with it. The lookup
 * tests run find_asset over a small fixture table and compare the result with the same files read
 * from disk, so the table has to be built from the directory ZARN_FIXTURE_DIR names. The table
 * tests call decode directly, on the fixture table, on the program's own table and on entries
 * damaged on purpose.
 */
#include "assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zarn::assets::testing {
std::span<const StoredAsset> fixture_assets();
}

namespace {

using zarn::assets::find_asset;
using zarn::assets::testing::fixture_assets;

std::string read_file(const std::filesystem::path& path) {
  // Binary mode leaves line ends as they are, which the byte-for-byte comparison needs. A file
  // that does not open reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AssetLookup, RequestPathsResolveInOrderAndFallBackToThePage) {
  struct Case {
    const char* request;
    const char* key;
  };
  // Percent sequences are decoded before the key is looked for: "/a%20b" becomes "/a b", which is
  // no key, and then "/a b.html", which is. A path that matches nothing still yields the page, not
  // an empty result.
  const Case cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/x", "/index.html"},
      {"/x.html", "/index.html"},
      {"/x/index.html", "/index.html"},
      {"/about", "/about.html"},
      {"/about.html", "/about.html"},
      {"/guide", "/guide/index.html"},
      {"/guide/", "/index.html"},  // "/guide/" + ".html" and "/guide//index.html" do not exist
      {"//about", "/index.html"},  // only one leading slash is dropped
      {"about", "/about.html"},
      {"/assets/app.js", "/assets/app.js"},
      {"/a%20b", "/a b.html"},
      {"/caf%C3%A9", "/caf\xC3\xA9.html"},
      {"/caf%c3%a9.html", "/caf\xC3\xA9.html"},
      {"/%61bout", "/about.html"},
      {"/caf%C3", "/index.html"},  // a cut sequence becomes U+FFFD, which names nothing
      {"%FF", "/index.html"},
      {"/%", "/index.html"},
      {"/%2", "/index.html"},
      {"/%zz", "/index.html"},
  };
  for (const auto& c : cases) {
    const auto asset = find_asset(fixture_assets(), c.request);
    ASSERT_TRUE(asset) << c.request;
    EXPECT_EQ(asset->key, c.key) << c.request;
    // The key starts with a slash, and joining an absolute path would replace the fixture
    // directory; relative_path() turns "/about.html" into "about.html" first.
    EXPECT_EQ(asset->bytes, read_file(std::filesystem::path(ZARN_FIXTURE_DIR) /
                                      std::filesystem::path(c.key).relative_path()))
        << c.request;
  }
}

TEST(AssetLookup, ContentTypesAndHtmlFlag) {
  struct Case {
    const char* request;
    const char* type;
    bool html;
  };
  const Case cases[] = {
      {"/", "text/html", true},
      {"/about", "text/html", true},
      {"/assets/app.js", "text/javascript", false},
      {"/assets/style.css", "text/css", false},
      {"/assets/font.woff2", "font/woff2", false},
  };
  for (const auto& c : cases) {
    const auto asset = find_asset(fixture_assets(), c.request);
    ASSERT_TRUE(asset) << c.request;
    EXPECT_EQ(asset->content_type, c.type) << c.request;
    EXPECT_EQ(asset->is_html, c.html) << c.request;
  }
  // The extension is matched whatever its letter case, and an unknown one gives the general binary
  // type.
  EXPECT_EQ(zarn::assets::content_type_of("/assets/LOGO.PNG"), "image/png");
  EXPECT_EQ(zarn::assets::content_type_of("/data.bin"), "application/octet-stream");
}

TEST(AssetLookup, PolicyTextIsExact) {
  EXPECT_EQ(zarn::assets::content_security_policy(),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' asset: https://*; connect-src 'self' ipc: http://127.0.0.1:*");
}

TEST(AssetTable, EveryEntryDecodesToItsRecordedSize) {
  for (const auto table : {fixture_assets(), zarn::assets::stored_assets()}) {
    ASSERT_FALSE(table.empty());
    for (const auto& entry : table) {
      const auto plain = zarn::assets::decode(table, entry.key);
      ASSERT_TRUE(plain) << entry.key;
      EXPECT_EQ(plain->size(), entry.plain_size) << entry.key;
    }
  }
  const auto page = find_asset("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->key, "/index.html");
}

TEST(AssetTable, DamagedEntryDoesNotDecode) {
  const auto& good = fixture_assets().front();
  // This entry is cut to half its compressed bytes, the next is whole but records one byte too
  // few: decode has to refuse both broken data and a size that does not fit.
  const zarn::assets::StoredAsset damaged[] = {
      {good.key, good.compressed.first(good.compressed.size() / 2), good.plain_size},
  };
  const zarn::assets::StoredAsset wrong_size[] = {
      {good.key, good.compressed, good.plain_size - 1},
  };
  EXPECT_FALSE(zarn::assets::decode(damaged, good.key));
  EXPECT_FALSE(zarn::assets::decode(wrong_size, good.key));
}

}  // namespace
