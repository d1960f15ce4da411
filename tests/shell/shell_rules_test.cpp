/*
 * Pins down the shell's small decision functions by calling them with fixed inputs and comparing
 * the results, with no window and no web view. Tests that need a disk make their own temporary
 * folder, so no state passes from one test to another. Inside the download, resource and render
 * node tests the order does matter, because each check relies on the files that the steps before
 * it left behind.
 */
#include <fnmatch.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "zarn/shell/app_origin.hpp"
#include "zarn/shell/dialog_options.hpp"
#include "zarn/shell/download_name.hpp"
#include "zarn/shell/instance_id.hpp"
#include "zarn/shell/render_node.hpp"
#include "zarn/shell/resource_dir.hpp"
#include "zarn/shell/web_languages.hpp"
#include "zarn/testkit/temp_dir.hpp"

namespace {

using nlohmann::ordered_json;
using namespace zarn::shell;

TEST(AppOrigin, OnlyTheAppOriginMayBeNavigatedTo) {
  struct Case {
    const char* uri;
    bool allowed;
  };
  const Case cases[] = {
      {"zarn://localhost/", true},
      {"zarn://localhost/assets/index.js", true},
      {"blob:zarn://localhost/6f1c1f7e", true},
      {"about:blank", true},
      {"zarn://localhost:8080/", false},
      {"zarn://localhost@127.0.0.1/", false},
      {"zarn://localhostx/", false},
      {"zarn://other/", false},
      {"http://127.0.0.1:5173/", false},
      {"https://localhost/", false},
      {"file:///home/user/positions.csv", false},  // a dropped file
      {"data:text/html,hi", false},
      {"blob:http://127.0.0.1/6f1c1f7e", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_app_address(c.uri), c.allowed) << c.uri;
  // is_app_page is narrower than is_app_address: the blank page and the app's own blob: address
  // pass the table above but are not app pages.
  EXPECT_TRUE(is_app_page("zarn://localhost/index.html"));
  EXPECT_FALSE(is_app_page("about:blank"));
  EXPECT_FALSE(is_app_page("blob:zarn://localhost/6f1c1f7e"));
}

TEST(AppOrigin, TheWindowShowsOnlyTheAppsPagesNeverItsData) {
  // The page's own blob: text may be fetched as a download, never replace the page.
  for (const char* uri : {"zarn://localhost/", "zarn://localhost/index.html", "about:blank"}) {
    EXPECT_TRUE(may_show_as_page(uri)) << uri;
  }
  // The blob: address here passes is_app_address, so the two rules must stay separate.
  // "about:srcdoc" shows that the about: scheme alone is not enough; of the two about: addresses
  // tried, only "about:blank" may be shown.
  for (const char* uri : {"blob:zarn://localhost/6f1c1f7e", "data:text/html,hi",
                          "data:text/plain;base64,aGk=", "about:srcdoc", "zarn://other/", ""}) {
    EXPECT_FALSE(may_show_as_page(uri)) << uri;
  }
}

TEST(AppOrigin, ShellOpensOnlyWebMailAndPhoneAddresses) {
  struct Case {
    const char* target;
    bool allowed;
  };
  const Case cases[] = {
      {"https://example.org/help", true},
      {"http://127.0.0.1:8000/", true},
      {"mailto:me@example.org", true},
      {"tel:+15551234", true},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"xterm -e sh", false},
      {" https://example.org", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell_open_allowed(c.target), c.allowed) << c.target;
}

TEST(InstanceId, OneInstancePerDataFolder) {
  const std::string base = "dev.pellwick.zarnfinance";
  const std::filesystem::path usual = "/home/u/.local/share/dev.pellwick.zarnfinance";
  // However it is spelled, the usual folder keeps the id the desktop entry names.
  for (const char* same : {"/home/u/.local/share/dev.pellwick.zarnfinance",
                           "/home/u/.local/share/dev.pellwick.zarnfinance/",
                           "/home/u/.local/./share//dev.pellwick.zarnfinance"}) {
    EXPECT_EQ(instance_id(base, same, usual), base) << same;
  }
  // Other folders run beside it and beside each other, each under one valid id.
  const std::string a = instance_id(base, "/tmp/a/dev.pellwick.zarnfinance", usual);
  // Both folders end in the same name and differ only in their parent, so the id has to depend on
  // the whole path and not on its last part.
  const std::string b = instance_id(base, "/tmp/b/dev.pellwick.zarnfinance", usual);
  const std::string home = instance_id(base, "/home/u/.local/share/zarn", usual);
  // A trailing slash must not change the id, or the same folder could be opened by two instances
  // at once.
  EXPECT_EQ(a, instance_id(base, "/tmp/a/dev.pellwick.zarnfinance/", usual));
  EXPECT_NE(a, b);
  for (const std::string& id : {a, b, home}) {
    EXPECT_NE(id, base);
    // GLib accepts no slashes in an application id, so a folder's path cannot simply be appended
    // to the base.
    EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
  }
}

TEST(DownloadName, KeepsTheBareNameAndNeverReusesOne) {
  const zarn::testing::TempDir dir;
  struct Case {
    const char* suggested;
    const char* file;
  };
  // The rows run in order in one folder and depend on each other. The first takes the plain name,
  // the second gets " (1)", and the third, once "../../" is dropped, gets " (2)". An empty name
  // and ".." both fall back to "download", so the later one is numbered. The number goes before
  // the last extension only, which gives "archive.tar (1).gz".
  const Case cases[] = {
      {"portfolio-export-2024-05-01.csv", "portfolio-export-2024-05-01.csv"},
      {"portfolio-export-2024-05-01.csv", "portfolio-export-2024-05-01 (1).csv"},
      {"../../portfolio-export-2024-05-01.csv", "portfolio-export-2024-05-01 (2).csv"},
      {"/etc/passwd", "passwd"},
      {"C:\\Users\\me\\summary.md", "summary.md"},
      {"line\nbreak.md", "linebreak.md"},
      {"", "download"},
      {"..", "download (1)"},
      {"archive.tar.gz", "archive.tar.gz"},
      {"archive.tar.gz", "archive.tar (1).gz"},
  };
  for (const auto& c : cases) {
    const auto path = reserve_download_path(dir.path(), c.suggested);
    EXPECT_EQ(path, dir.path() / c.file) << c.suggested;
    // The file already exists when the call returns; that is what makes the next row with the same
    // name move on to another number.
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << c.suggested;
  }
  // A missing target folder is an error for the caller, not something the function creates.
  EXPECT_THROW(reserve_download_path(dir / "missing", "a.csv"), std::system_error);
}

TEST(WebLanguages, LanguageTagsOnceAndEnglishWhenTheLocaleNamesNone) {
  using Names = std::vector<std::string_view>;
  using Tags = std::vector<std::string>;
  // "de_DE.UTF-8" and "de_DE" both become "de-DE", which is kept once; "de.UTF-8" and "de"
  // likewise collapse into "de", and "C" adds nothing. The order of first appearance is kept.
  EXPECT_EQ(web_view_languages(Names{"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}),
            (Tags{"de-DE", "de"}));
  EXPECT_EQ(web_view_languages(Names{"sr_RS.UTF-8@latin", "sr_RS@latin", "sr", "C"}),
            (Tags{"sr-RS", "sr"}));
  // LANG=C.UTF-8, LANG=POSIX and an empty list: no language, so US English groups the thousands
  EXPECT_EQ(web_view_languages(Names{"C.UTF-8", "C"}), Tags{"en-US"});
  EXPECT_EQ(web_view_languages(Names{"POSIX", "C"}), Tags{"en-US"});
  EXPECT_EQ(web_view_languages(Names{}), Tags{"en-US"});
}

TEST(ResourceDir, BesideTheProgramElseItsShareFolder) {
  const zarn::testing::TempDir dir;
  const auto bin = dir / "bin";
  std::filesystem::create_directories(bin / "resources");
  // The result is the folder that holds "resources", not "resources" itself.
  EXPECT_EQ(resource_dir_for(bin), bin);
  std::filesystem::remove(bin / "resources");
  // The share folder is a sibling of bin and is never created here, so the fallback is returned
  // without having to exist.
  EXPECT_EQ(resource_dir_for(bin), dir / "share" / "zarn-finance");
  // A plain file named resources is not the folder.
  {
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the next check.
    std::ofstream(bin / "resources").put('x');
  }
  EXPECT_EQ(resource_dir_for(bin), dir / "share" / "zarn-finance");
}

TEST(RenderNode, OnlyARenderNodeCountsAsAGpu) {
  const zarn::testing::TempDir dir;
  const auto dri = dir / "dri";
  // A missing folder gives false and must not throw.
  EXPECT_FALSE(has_render_node(dri));  // no such folder: a machine without DRM
  std::filesystem::create_directories(dri / "by-path");
  {
    std::ofstream(dri / "card0").put('x');
  }
  // A display controller alone draws nothing.
  EXPECT_FALSE(has_render_node(dri));
  {
    // An ordinary file is enough here, so the decision rests on the entry's name and not on its
    // being a device.
    std::ofstream(dri / "renderD128").put('x');
  }
  EXPECT_TRUE(has_render_node(dri));
}

TEST(DialogOptions, ReadsTheOptionsAndDefaultsTheRest) {
  const auto options = parse_dialog_options(ordered_json::parse(R"({"options": {
      "multiple": true, "title": "Select History CSVs",
      "filters": [{"name": "CSV", "extensions": ["csv", "TXT"]}]}})"));
  EXPECT_TRUE(options.multiple);
  EXPECT_FALSE(options.directory);
  EXPECT_EQ(options.title, "Select History CSVs");
  ASSERT_EQ(options.filters.size(), 1u);
  EXPECT_EQ(options.filters[0].name, "CSV");
  // Each letter becomes a pair of lower and upper case, whichever case the page sent: "TXT" gives
  // "*.[tT][xX][tT]".
  EXPECT_EQ(options.filters[0].patterns,
            (std::vector<std::string>{"*.[cC][sS][vV]", "*.[tT][xX][tT]"}));

  const auto defaults = parse_dialog_options(ordered_json::parse(R"({"options": {}})"));
  EXPECT_FALSE(defaults.multiple || defaults.directory || defaults.title);
  // A request without an "options" key is read like one with empty options.
  EXPECT_TRUE(parse_dialog_options(ordered_json::object()).filters.empty());

  // All four texts are valid JSON with a wrong shape: options that are no object, a flag that is a
  // string, a filter without extensions, and an extension that is a number. The JSON library's own
  // exceptions do not derive from std::runtime_error, so letting one escape would fail this check.
  for (const char* bad : {R"({"options": 3})", R"({"options": {"multiple": "yes"}})",
                          R"({"options": {"filters": [{"name": "CSV"}]}})",
                          R"({"options": {"filters": [{"name": "CSV", "extensions": [1]}]}})"}) {
    EXPECT_THROW(parse_dialog_options(ordered_json::parse(bad)), std::runtime_error) << bad;
  }
}

TEST(DialogOptions, ExtensionGlobsIgnoreCase) {
  struct Case {
    const char* file;
    bool matches;
  };
  const std::string glob = extension_glob("csv");
  const Case cases[] = {{"History_for_Account_X1.csv", true},
                        {"POSITIONS.CSV", true},
                        {"mixed.CsV", true},
                        {"notes.csv.txt", false},
                        {"csv", false}};
  for (const auto& c : cases) {
    // fnmatch returns 0 for a match. The glob must match the whole name, so "notes.csv.txt" fails
    // at its end and "csv" fails for want of a dot.
    EXPECT_EQ(fnmatch(glob.c_str(), c.file, 0) == 0, c.matches) << c.file;
  }
  // The catch-all stays as it is; "*.*" would hide files without an extension.
  EXPECT_EQ(extension_glob("*"), "*");
  // Brackets in an extension have to be matched literally. Left unescaped, "[1]" would be a set
  // that matches the single character "1", and "x.A[1]" would not match.
  EXPECT_EQ(fnmatch(extension_glob("a[1]").c_str(), "x.A[1]", 0), 0);
}

TEST(DialogOptions, AnswerIsNullAPathOrAList) {
  DialogOptions single;
  DialogOptions multiple;
  multiple.multiple = true;
  EXPECT_TRUE(dialog_answer(single, {}).is_null());
  // No choice is null even when several files may be chosen, not an empty list.
  EXPECT_TRUE(dialog_answer(multiple, {}).is_null());
  EXPECT_EQ(dialog_answer(single, {"/home/u/a.csv"}), "/home/u/a.csv");
  // With multiple set, a single path still comes back as a list, so the page can rely on the type.
  EXPECT_EQ(dialog_answer(multiple, {"/home/u/a.csv"}), ordered_json::array({"/home/u/a.csv"}));
}

}  // namespace
