// Download names and notices, against the recording fake shell and a
// temporary folder standing in for the Downloads folder.
#include "app/downloads.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/blocked_notices.h"
#include "app/window_kinds.h"
#include "fake_shell.h"

namespace quillora {
namespace {

constexpr const char* kService = "https://svc.example";

namespace fs = std::filesystem;
using testing::FakeShell;
using testing::FakeWindow;

#define FFFD "\xEF\xBF\xBD"

// Where the hook would save a download: its name at the first free path.
fs::path saved_path(const fs::path& folder, const fs::path& proposed, std::string_view url,
                    const std::function<bool(const fs::path&)>& taken) {
  return choose_download_path(folder, download_name(proposed, url), taken);
}

TEST(PlainFileName, ANameCannotDisguiseAProgram) {
  struct Case {
    std::string what;
    std::string name;
    std::string plain;
  };
  const std::vector<Case> cases = {
      {"right-to-left override", "factura\u202Efdp.exe", "factura_fdp.exe"},
      {"every bidi embedding, override and isolate",
       "a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i.txt", "a_b_c_d_e_f_g_h_i.txt"},
      {"zero-width and marks", "a\u200Bb\u200Cc\u200Dd\u200Ee\u200Ff.txt", "a_b_c_d_e_f.txt"},
      {"byte order mark, word joiner, soft hyphen", "\uFEFFa\u2060b\u00ADc.pdf", "_a_b_c.pdf"},
      {"a format character outside the BMP", "a\U000E0001b.txt", "a_b.txt"},
      {"line and paragraph separators", "a\u2028b\u2029c.txt", "a_b_c.txt"},
      {"what Windows refuses", "a<b>c\"d|e?f*g.txt", "a_b_c_d_e_f_g.txt"},
      {"trailing dots and spaces", "informe.exe. . ", "informe.exe"},
      {"a name of spaces", "   ", ""},
      {"spaces inside stay", "mi informe .pdf", "mi informe .pdf"},
      {"letters of other scripts stay", "\u0645\u0644\u0641 \u65E5\u672C.txt",
       "\u0645\u0644\u0641 \u65E5\u672C.txt"},
      {"reserved device name", "CON", "_CON"},
      {"reserved, any case, with an extension", "nul.txt", "_nul.txt"},
      {"reserved before two extensions", "Aux.tar.gz", "_Aux.tar.gz"},
      {"reserved with spaces before its extension", "prn .txt", "_prn .txt"},
      {"reserved after its trailing dot goes", "lpt9.", "_lpt9"},
      {"reserved numbered ports", "COM1.log", "_COM1.log"},
      {"superscript port digit", "com\u00B9.txt", "_com\u00B9.txt"},
      {"console input", "conin$.txt", "_conin$.txt"},
      {"port zero is a file", "COM0.txt", "COM0.txt"},
      {"longer than a device", "CONSOLE.txt", "CONSOLE.txt"},
      {"device name inside", "icon.png", "icon.png"},
      {"device name after a hidden dot", ".con", "_con"},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_file_name(c.name), c.plain) << c.what;
}

TEST(FileNameFromUrl, TakesTheLastSegmentDecodedAndMadeOnePlainName) {
  struct Case {
    std::string url;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"https://svc.example/files/informe.pdf?v=2#p1", "informe.pdf"},
      {"https://svc.example/files/Informe%20final.pdf", "Informe final.pdf"},
      {"https://svc.example/files/a%2Fb.txt", "a_b.txt"},
      {"https://svc.example/files/a%5Cb%3Ac:d.txt", "a_b_c_d.txt"},
      {"https://svc.example/files/100%.txt", "100%.txt"},
      {"https://svc.example/files/%zz", "%zz"},
      {"https://svc.example/files/%4", "%4"},
      {"https://svc.example/files/caf%C3%A9.txt", "café.txt"},
      {"https://svc.example/files/%FF%C3.txt", FFFD FFFD ".txt"},
      {"https://svc.example/files/", "descarga"},
      {"https://svc.example", "descarga"},
      {"data:text/plain,hola", "descarga"},
      {"blob:https://svc.example/0c1d-44ef", "descarga"},
      {"foo://host", "descarga"},
      {"not a url", "descarga"},
      // NUL and the other control characters are separators too.
      {"https://svc.example/files/informe%00.pdf", "informe_.pdf"},
      {"https://svc.example/files/a%00b%0Ac%0Dd%1Fe%7Ff%C2%85g.txt", "a_b_c_d_e_f_g.txt"},
      {"https://svc.example/files/%2E%2E", "descarga"},
      // Never a hidden file: leading dots go, a name of dots alone is none.
      {"https://svc.example/files/.bashrc", "bashrc"},
      {"https://svc.example/files/..%2E.profile", "profile"},
      {"https://svc.example/files/...", "descarga"},
      {"https://svc.example/files/a..b.", "a..b"},
  };
  for (const auto& c : cases) EXPECT_EQ(file_name_from_url(c.url), c.name) << c.url;
}

TEST(FileNames, FirstNumberedNameKeepsTheExtensionPart) {
  struct Case {
    std::string name;
    std::string stem;
    std::optional<std::string> extension;
    std::string numbered;
  };
  const std::vector<Case> cases = {
      {"informe.pdf", "informe", "pdf", "informe (1).pdf"},
      {"datos.tar.gz", "datos.tar", "gz", "datos.tar (1).gz"},
      {".env", ".env", std::nullopt, ".env (1)"},
      {"notas", "notas", std::nullopt, "notas (1)"},
      {"x.", "x", "", "x (1)"},  // never a trailing dot
      {"informe (1).pdf", "informe (1)", "pdf", "informe (1) (1).pdf"},
  };
  for (const auto& c : cases) {
    const FileNameParts parts = split_file_name(c.name);
    EXPECT_EQ(parts.stem, c.stem) << c.name;
    EXPECT_EQ(parts.extension, c.extension) << c.name;
    EXPECT_EQ(numbered_file_name(parts, 1), c.numbered) << c.name;
  }
}

TEST(ChooseDownloadPath, NeverReusesATakenPathWhenAllNumbersUpTo999AreTaken) {
  const fs::path folder = "/dl";
  auto up_to = [&](int last) {
    return [&folder, last](const fs::path& p) {
      if (p == folder / "informe.pdf") return true;
      for (int n = 1; n <= last; ++n)
        if (p == folder / ("informe (" + std::to_string(n) + ").pdf")) return true;
      return false;
    };
  };
  EXPECT_EQ(choose_download_path(folder, "informe.pdf", up_to(998)), folder / "informe (999).pdf");
  EXPECT_EQ(choose_download_path(folder, "informe.pdf", up_to(999)), folder / "informe (1000).pdf");
}

TEST(FileNames, ALongNameIsShortenedToTheFileSystemsLimitKeepingItsExtension) {
  const std::string a250(250, 'a');
  std::string n130;  // 130 "ñ": 260 bytes
  for (int i = 0; i < 130; ++i) n130 += "ñ";
  struct Case {
    std::string name;
    std::uint64_t n;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {a250 + ".pdf", 0, a250 + ".pdf"},  // 254 bytes: kept
      {a250 + "aaaa.pdf", 0, std::string(251, 'a') + ".pdf"},
      {a250 + "aaaa.pdf", 1, std::string(247, 'a') + " (1).pdf"},
      {a250 + "aaaa.pdf", 1000, std::string(244, 'a') + " (1000).pdf"},
      {a250 + "aaaaaa", 0, std::string(255, 'a')},
      {a250 + "aaaaaa", 12, std::string(250, 'a') + " (12)"},
      // Never half a character: 127 "ñ" fill 254 bytes.
      {n130 + ".txt", 0, n130.substr(0, 250) + ".txt"},
      {n130, 0, n130.substr(0, 254)},
      // An extension that leaves no room is cut with the rest.
      {"x." + std::string(300, 'e'), 0, "x." + std::string(253, 'e')},
      {"x." + std::string(300, 'e'), 2, "x." + std::string(249, 'e') + " (2)"},
  };
  for (const auto& c : cases) {
    const std::string name = numbered_file_name(split_file_name(c.name), c.n);
    EXPECT_EQ(name, c.expected) << c.name.size() << " bytes, n " << c.n;
    EXPECT_LE(name.size(), kMaxFileNameBytes);
  }
}

TEST(ChooseDownloadDestination, ANameWithANulEndsAndTwoSuchNamesNeverShareAFile) {
  const fs::path folder = "/dl";
  // The file system sees a path only up to a NUL: "a" exists, so every
  // candidate that still held the NUL would be taken forever.
  std::vector<fs::path> asked;
  auto taken = [&](const fs::path& p) {
    asked.push_back(p);
    const std::string text = p.string();
    return text.substr(0, text.find('\0')) == "/dl/a" || p == folder / "a_b.pdf";
  };
  EXPECT_EQ(saved_path(folder, fs::path(), "https://svc.example/a%00b.pdf", taken),
            folder / "a_b (1).pdf");
  EXPECT_EQ(saved_path(folder, folder / std::string("a\0b.pdf", 7), "", taken),
            folder / "a_b (1).pdf");
  for (const auto& p : asked) EXPECT_EQ(p.string().find('\0'), std::string::npos);
}

TEST(ChooseDownloadDestination, TheProposedNameFirstThenTheUrls) {
  const fs::path folder = "/dl";
  const auto free = [](const fs::path&) { return false; };
  struct Case {
    fs::path proposed;
    std::string url;
    fs::path chosen;
  };
  const std::vector<Case> cases = {
      {folder / "informe.pdf", "https://svc.example/x/otro.pdf", folder / "informe.pdf"},
      {"/elsewhere/informe.pdf", "https://svc.example/x/otro.pdf", folder / "informe.pdf"},
      {folder / "tab\tname.txt", "", folder / "tab_name.txt"},
      {folder / "..", "https://svc.example/x/otro.pdf", folder / "otro.pdf"},
      {fs::path(), "https://svc.example/x/otro.pdf", folder / "otro.pdf"},
#ifndef _WIN32  // a Windows file name is always Unicode text
      {folder / "bad\xFF.pdf", "https://svc.example/x/otro.pdf", folder / "otro.pdf"},
#endif
      {fs::path(), "data:,x", folder / "descarga"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(saved_path(folder, c.proposed, c.url, free), c.chosen) << c.proposed;
}

struct DownloadsTest : ::testing::Test {
  FakeShell shell;
  fs::path folder;
  std::shared_ptr<DownloadReservations> reservations = std::make_shared<DownloadReservations>();
  std::shared_ptr<FakeWindow> window;
  std::chrono::steady_clock::time_point now;  // the hooks' clock

  void SetUp() override {
    // A fresh folder of this test's own (create_directory fails on one that exists).
    std::random_device random;
    do {
      folder = fs::temp_directory_path() / ("quillora-downloads-" + std::to_string(random()));
    } while (!fs::create_directory(folder));
    shell.downloads = folder;
    shell::WindowSpec spec;
    spec.label = "main";
    ASSERT_TRUE(shell.create_window(std::move(spec)).ok());
    window = shell.fake("main");
    window->current_url = std::string(kService) + "/admin";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  void create_file(const fs::path& path) { std::ofstream(path) << "earlier"; }

  // The program's own wiring instead of the bare window: a window context,
  // and the main window built through it.
  std::shared_ptr<const WindowContext> context_with_main() {
    window->close();
    auto context = std::make_shared<const WindowContext>(
        shell, Settings{"https://svc.example", "svc.example", "quillora://app", ""},
        make_url_policy("svc.example", "quillora"));
    EXPECT_TRUE(build_window(context, "main", shell::Content::asset("index.html"), "Q", 800, 600));
    return context;
  }

  shell::DownloadHook hook_for(const std::string& label) {
    return make_download_hook(
        shell, [this, label] { return shell.find_window(label); }, reservations, kService,
        [this] { return now; });
  }

  // A download as the back end starts it: by default from the service's
  // page, which had committed when it started.
  static shell::Download start(const shell::DownloadHook& hook, std::string url,
                               bool user_gesture = false,
                               std::optional<std::string> document = std::string(kService) +
                                                                     "/admin") {
    return hook({std::move(url), user_gesture, std::move(document)});
  }

  // Its proposed name arrives: the path the rules leave.
  static fs::path destination(shell::Download& download, fs::path proposed) {
    EXPECT_TRUE(download.destination && download.destination(proposed));
    return proposed;
  }

  // Started and named at once; gives the download and its path.
  static std::pair<shell::Download, fs::path> request(const shell::DownloadHook& hook,
                                                      std::string url, fs::path proposed,
                                                      bool user_gesture = false) {
    shell::Download download = start(hook, std::move(url), user_gesture);
    fs::path path = destination(download, std::move(proposed));
    return {std::move(download), path};
  }

  static std::string toast(std::string_view literal, int ms) {
    return "window.__quilloraToast && window.__quilloraToast(" + std::string(literal) + ", " +
           std::to_string(ms) + ")";
  }
};

TEST_F(DownloadsTest, ChoosesAFreeNameInTheDownloadsFolder) {
  struct Case {
    std::string what;
    std::vector<std::string> existing;
    std::string url;
    std::string proposed;  // file name of the proposed destination; "" for none
    std::string chosen;
  };
  const std::vector<Case> cases = {
      {"taken name and first number",
       {"informe.pdf", "informe (1).pdf"},
       "https://svc.example/files/informe.pdf",
       "informe.pdf",
       "informe (2).pdf"},
      {"free bracketed name",
       {"informe.pdf"},
       "https://svc.example/f",
       "informe (3).pdf",
       "informe (3).pdf"},
      {"no proposed name",
       {},
       "https://svc.example/f/Informe%20final.pdf",
       "",
       "Informe final.pdf"},
#ifndef _WIN32  // a Windows file name is UTF-16 and always has a UTF-8 form
      {"proposed name not UTF-8", {}, "https://svc.example/f/a%2Fb.txt", "\xFF.txt", "a_b.txt"},
#endif
      {"URL without a name", {"descarga"}, "https://svc.example/", "", "descarga (1)"},
      {"double extension",
       {"datos.tar.gz"},
       "https://svc.example/f",
       "datos.tar.gz",
       "datos.tar (1).gz"},
      {"dot file", {".env"}, "https://svc.example/f", ".env", "env"},
      {"dot file, name taken", {"env"}, "https://svc.example/f", "..env", "env (1)"},
      {"dots alone", {}, "https://svc.example/f/.bashrc", "...", "bashrc"},
      {"no extension", {"notas"}, "https://svc.example/f", "notas", "notas (1)"},
      {"trailing dot", {"x"}, "https://svc.example/f", "x.", "x (1)"},
      {"disguised program", {}, "https://svc.example/f", "factura\u202Efdp.exe", "factura_fdp.exe"},
      {"device name", {}, "https://svc.example/f", "aux.pdf", "_aux.pdf"},
  };
  // The names are UTF-8: on Windows a narrow string would be read in the
  // system's code page.
  const auto utf8 = [](const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& name : c.existing) create_file(folder / name);
    auto hook = hook_for("main");
    const fs::path proposed = c.proposed.empty() ? folder / "" : folder / utf8(c.proposed);
    EXPECT_EQ(request(hook, c.url, proposed).second, folder / utf8(c.chosen));
    for (const auto& name : c.existing) fs::remove(folder / name);
  }
}

TEST_F(DownloadsTest, ADanglingLinkCountsAsTaken) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows and Wine cannot make them";
#endif
  fs::create_symlink(folder / "nowhere", folder / "enlace.txt");
  auto hook = hook_for("main");
  EXPECT_EQ(request(hook, "https://svc.example/enlace.txt", folder / "enlace.txt").second,
            folder / "enlace (1).txt");
}

TEST_F(DownloadsTest, AnnouncesStartAndEndUnderTheChosenName) {
  create_file(folder / "informe.pdf");
  create_file(folder / "informe (1).pdf");
  auto hook = hook_for("main");
  auto [download, saved] =
      request(hook, "https://svc.example/files/informe.pdf", folder / "informe.pdf");
  download.finished(saved, true);
  EXPECT_EQ(
      window->scripts,
      (std::vector<std::string>{toast("\"Descargando informe (2).pdf…\"", 2500),
                                toast("\"Listo: informe (2).pdf se guardó en Descargas\"", 4000)}));
}

// Two downloads of one address are two downloads: each end is told with
// its own file, whichever ends first, and "Descarga completada" too.
TEST_F(DownloadsTest, TwoDownloadsOfOneAddressEachNameTheirOwnFile) {
  auto context = context_with_main();
  auto main = shell.fake("main");
  main->current_url = std::string(kService) + "/admin";
  const std::string url = "https://svc.example/files/informe.pdf";
  auto [first, first_path] = request(main->spec.download, url, folder / "informe.pdf");
  auto [second, second_path] = request(main->spec.download, url, folder / "informe.pdf");
  ASSERT_EQ(first_path, folder / "informe.pdf");
  ASSERT_EQ(second_path, folder / "informe (1).pdf");
  main->scripts.clear();

  second.finished(second_path, true);
  first.finished(first_path, true);
  EXPECT_EQ(main->scripts, (std::vector<std::string>{
                               toast("\"Listo: informe (1).pdf se guardó en Descargas\"", 4000),
                               toast("\"Listo: informe.pdf se guardó en Descargas\"", 4000)}));
  ASSERT_EQ(shell.notification_records.size(), 2u);  // no window focused
  std::vector<std::pair<std::string, std::string>> completed;
  for (const auto& n : shell.notification_records) completed.emplace_back(n.title, n.body);
  EXPECT_EQ(completed, (std::vector<std::pair<std::string, std::string>>{
                           {"Descarga completada", "informe (1).pdf"},
                           {"Descarga completada", "informe.pdf"}}));

  // A failure names its own file; then both names are free again.
  auto [third, third_path] = request(main->spec.download, url, folder / "informe.pdf");
  auto [fourth, fourth_path] = request(main->spec.download, url, folder / "informe.pdf");
  main->scripts.clear();
  fourth.finished(std::nullopt, false);
  third.finished(third_path, true);
  EXPECT_EQ(main->scripts, (std::vector<std::string>{
                               toast("\"No se pudo descargar informe (1).pdf\"", 4000),
                               toast("\"Listo: informe.pdf se guardó en Descargas\"", 4000)}));
  EXPECT_EQ(request(main->spec.download, url, folder / "informe.pdf").second,
            folder / "informe.pdf");
}

TEST_F(DownloadsTest, TheSavedPathTheBackEndReportsIsTheNameTold) {
  auto hook = hook_for("main");
  auto [download, chosen] = request(hook, "https://svc.example/f", folder / "informe.pdf");
  window->scripts.clear();
  // The back end saved it elsewhere than asked (its own numbering).
  download.finished(folder / "informe-2.pdf", true);
  EXPECT_EQ(
      window->scripts,
      (std::vector<std::string>{toast("\"Listo: informe-2.pdf se guardó en Descargas\"", 4000)}));
}

TEST_F(DownloadsTest, WithoutADownloadsFolderTheDownloadFailsAndSaysSo) {
  shell.downloads = std::nullopt;  // never the shared temporary folder instead
  auto hook = hook_for("main");
  auto download = start(hook, "https://svc.example/informe.pdf", true);
  fs::path destination = "/elsewhere/informe.pdf";
  EXPECT_FALSE(download.destination(destination));
  EXPECT_EQ(destination, "/elsewhere/informe.pdf");
  download.finished(std::nullopt, false);  // the cancelled download ends
  EXPECT_EQ(window->scripts,
            (std::vector<std::string>{toast("\"No se pudo descargar informe.pdf\"", 4000)}));
}

TEST_F(DownloadsTest, ANameReachesThePageQuotedAndALineBreakAsASeparator) {
  auto hook = hook_for("main");
#ifdef _WIN32  // a backslash separates folders there
  // Paths from UTF-8 text, as the back end makes them; a narrow string would
  // be read in the system's code page there.
  EXPECT_EQ(request(hook, "https://svc.example/f", folder / fs::path(u8"a'b\nc\u2028e.txt")).second,
            folder / fs::path(u8"a'b_c_e.txt"));
  ASSERT_EQ(window->scripts.size(), 1u);
  EXPECT_EQ(window->scripts[0], toast(R"("Descargando a'b_c_e.txt…")", 2500));
#else
  EXPECT_EQ(request(hook, "https://svc.example/f", folder / "a'b\nc\\d\u2028e.txt").second,
            folder / "a'b_c_d_e.txt");
  ASSERT_EQ(window->scripts.size(), 1u);
  EXPECT_EQ(window->scripts[0], toast(R"("Descargando a'b_c_d_e.txt…")", 2500));
#endif
}

TEST_F(DownloadsTest, AnAskedForDownloadGoesAheadWhenNoNoticeCanBeShown) {
  window->fail_operations = true;
  auto hook = hook_for("main");
  const std::string url = "https://svc.example/a.txt";
  auto [first, first_path] = request(hook, url, folder / "a.txt", true);
  EXPECT_EQ(first_path, folder / "a.txt");
  window->close();
  auto [second, second_path] = request(hook, url, folder / "a.txt", true);
  EXPECT_EQ(second_path, folder / "a (1).txt");
  second.finished(std::nullopt, true);
  EXPECT_TRUE(window->scripts.empty());
  // No window is focused: "Descarga completada", added around this hook by
  // the windows, tells the user; this hook adds no second notification.
  EXPECT_TRUE(shell.notifications.empty());
}

TEST_F(DownloadsTest, ADownloadGoesAheadWhenAskedForOrWhenTheServicesDocumentFetchesItsOwnFile) {
  struct Case {
    std::string what;
    std::optional<std::string> document;  // committed when it started; nullopt: none yet
    std::string url;
    bool user_gesture;
    bool saved;
  };
  const std::string service_file = "https://svc.example/files/.profile";
  const std::string service_page = "https://svc.example/admin";
  const std::vector<Case> cases = {
      {"service, its file, by its script", service_page, service_file, false, true},
      {"service, its blob", service_page, "blob:https://svc.example/0c1d-44ef", false, true},
      {"service, clicked", service_page, service_file, true, true},
      {"service, another host's file", service_page, "https://files.example/.profile", false,
       false},
      {"service, a data: address", service_page, "data:text/plain,hola", false, false},
      {"service, another origin's blob", service_page, "blob:https://files.example/0c1d", false,
       false},
      {"service, its host on another port", service_page, "https://svc.example:8443/.profile",
       false, false},
      {"service, its host over http", service_page, "http://svc.example/.profile", false, false},
      {"service, another host's file, clicked", service_page, "https://files.example/.profile",
       true, true},
      {"foreign page, clicked", "https://other.example/", service_file, true, true},
      {"foreign page, by itself", "https://other.example/", service_file, false, false},
      {"service host, another port", "https://svc.example:8443/", service_file, false, false},
      {"service host over http", "http://svc.example/", service_file, false, false},
      {"start page", "quillora://app/index.html", service_file, false, false},
      {"no document yet", std::nullopt, service_file, false, false},
      {"no document yet, clicked", std::nullopt, service_file, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window->scripts.clear();
    window->notices.clear();
    auto hook = hook_for("main");
    auto download = start(hook, c.url, c.user_gesture, c.document);
    fs::path destination = "/proposed/.profile";
    ASSERT_TRUE(download.destination);
    EXPECT_EQ(download.destination(destination), c.saved);
    download.finished(std::nullopt, false);  // a blocked download ends as cancelled
    if (c.saved) {
      EXPECT_EQ(destination, folder / "profile");
      EXPECT_TRUE(window->notices.empty());
    } else {
      EXPECT_EQ(destination, "/proposed/.profile");  // nothing chosen, nothing reserved
      EXPECT_EQ(window->notices,
                std::vector<std::string>{"Descarga bloqueada porque no la pediste tú: «profile»"});
      EXPECT_TRUE(window->scripts.empty());  // the page hears nothing, not even the end
    }
  }
}

// What commits between a download's start and its name changes nothing: a
// foreign page that goes back to the service before the file's headers
// arrive gets no silent download, and a service download goes on when the
// window moves on.
TEST_F(DownloadsTest, TheDocumentAtTheStartDecidesWhateverCommitsLater) {
  const std::string url = "https://svc.example/files/informe.pdf";
  auto hook = hook_for("main");
  window->committed_url = std::optional<std::string>("https://other.example/attack");
  auto attack = start(hook, url, false, window->document_url());
  window->committed_url = std::optional<std::string>(std::string(kService) + "/admin");
  fs::path proposed = folder / "informe.pdf";
  EXPECT_FALSE(attack.destination(proposed));
  attack.finished(std::nullopt, false);
  EXPECT_EQ(window->notices,
            std::vector<std::string>{"Descarga bloqueada porque no la pediste tú: «informe.pdf»"});
  EXPECT_TRUE(window->scripts.empty()) << "the service's page announces nothing of it";

  auto own = start(hook, url, false, window->document_url());
  window->committed_url = std::optional<std::string>("https://other.example/");
  EXPECT_EQ(destination(own, folder / "informe.pdf"), folder / "informe.pdf");
}

TEST_F(DownloadsTest, ARefusedDownloadThatFailsBeforeItsNameIsStillTold) {
  auto hook = hook_for("main");
  auto refused = start(hook, "https://other.example/files/x.exe", false, "https://other.example/");
  refused.finished(std::nullopt, false);
  refused.finished(std::nullopt, false);  // told once
  EXPECT_EQ(window->notices,
            std::vector<std::string>{"Descarga bloqueada porque no la pediste tú: «x.exe»"});
}

// A page that starts downloads in a burst gets one notice at once; the rest
// within the gap are folded into one notice when it ends, naming the latest;
// later refusals are paced the same way.
TEST_F(DownloadsTest, RefusalsArePacedPerWindowAndTheRestFoldedIntoOneNotice) {
  auto hook = hook_for("main");
  const auto refuse = [&](const std::string& name) {
    auto download = start(hook, "https://other.example/f/" + name, false, "https://other.example/");
    fs::path proposed = folder / name;
    EXPECT_FALSE(download.destination(proposed));
    download.finished(std::nullopt, false);
  };
  const auto notice = [](const std::string& text) {
    return "Descarga bloqueada porque no la pediste tú: " + text;
  };
  refuse("a1.exe");
  now += std::chrono::milliseconds(300);
  refuse("a2.exe");
  refuse("a3.exe");
  refuse("a4.exe");
  EXPECT_EQ(window->notices, std::vector<std::string>{notice("«a1.exe»")});
  ASSERT_EQ(shell.delayed.size(), 1u) << "one wait for all that were folded";
  EXPECT_EQ(shell.delayed.front().delay, kBlockedNoticeGap - std::chrono::milliseconds(300));
  now += kBlockedNoticeGap;
  shell.run_delayed();
  EXPECT_EQ(window->notices.back(), notice("«a4.exe» (y 2 más)"));

  // A lone refusal within the next gap waits for it and is told alone.
  now += std::chrono::milliseconds(1000);
  refuse("b.exe");
  EXPECT_EQ(window->notices.size(), 2u);
  ASSERT_EQ(shell.delayed.size(), 1u);
  now += kBlockedNoticeGap;
  shell.run_delayed();
  EXPECT_EQ(window->notices.back(), notice("«b.exe»"));
  // After a quiet gap the next one is told at once, with nothing left waiting.
  now += kBlockedNoticeGap;
  refuse("c.exe");
  EXPECT_EQ(window->notices.back(), notice("«c.exe»"));
  EXPECT_TRUE(shell.delayed.empty());
  EXPECT_EQ(window->notices.size(), 4u);
}

// Without its own notice (the window closed, or a pop-up) a window's
// refusals go to one native notification of its own, each replacing the
// one before; a wait that cannot be scheduled tells the folded at once.
TEST_F(DownloadsTest, NativeRefusalNoticesReuseOneTagPerWindow) {
  auto hook = hook_for("main");
  auto other_hook = hook_for("main");
  window->close();
  const auto refuse = [&](const shell::DownloadHook& h, const std::string& name) {
    auto download = start(h, "https://other.example/f/" + name, false, "https://other.example/");
    download.finished(std::nullopt, false);
  };
  refuse(hook, "a.exe");
  now += kBlockedNoticeGap;
  refuse(hook, "b.exe");
  refuse(other_hook, "c.exe");
  shell.fail_post = true;
  refuse(hook, "d.exe");
  ASSERT_EQ(shell.notification_records.size(), 4u);
  const auto& n = shell.notification_records;
  EXPECT_EQ(n[0].title, "Descarga bloqueada porque no la pediste tú: «a.exe»");
  EXPECT_EQ(n[3].title, "Descarga bloqueada porque no la pediste tú: «d.exe»");
  EXPECT_EQ(n[0].tag, n[1].tag);
  EXPECT_EQ(n[0].tag, n[3].tag);
  EXPECT_NE(n[0].tag, n[2].tag) << "each window its own";
}

TEST(BlockedNoticeText, NamesAreShortenedInTheMiddleKeepingTheirEndAndQuoted) {
  struct Case {
    std::string name;
    std::string quoted;
  };
  const std::string long_name = std::string(60, 'x') + "-final.pdf";
  const std::string flags = "\U0001F1EA\U0001F1F8";  // a flag: two regional indicators
  const std::vector<Case> cases = {
      {"informe.pdf", "«informe.pdf»"},
      {std::string(48, 'a'), "«" + std::string(48, 'a') + "»"},
      {std::string(49, 'a'), "«" + std::string(31, 'a') + "…" + std::string(16, 'a') + "»"},
      {long_name, "«" + std::string(31, 'x') + "…xxxxxx-final.pdf»"},
      // A disguise that pads the real extension away still shows it.
      {"factura.pdf" + std::string(80, ' ') + ".exe",
       "«factura.pdf" + std::string(20, ' ') + "…" + std::string(12, ' ') + ".exe»"},
      // Never a combining mark or half a flag cut off.
      {std::string(30, 'a') + "e\u0301" + std::string(30, 'b'),
       "«" + std::string(30, 'a') + "e\u0301…" + std::string(16, 'b') + "»"},
      {std::string(30, 'a') + flags + std::string(20, 'b') + ".x",
       "«" + std::string(30, 'a') + flags + "…" + std::string(14, 'b') + ".x»"},
      {std::string(29, 'a') + "\u00E9\u0301\u0302" + "c" + std::string(40, 'b'),
       "«" + std::string(29, 'a') + "\u00E9\u0301\u0302c…" + std::string(16, 'b') + "»"},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted_notice_name(c.name), c.quoted) << c.name;
}

TEST_F(DownloadsTest, OnlyTheServicesDocumentHearsOfDownloadsOthersLearnNatively) {
  create_file(folder / "informe.pdf");
  const std::string url = "https://svc.example/files/informe.pdf";
  // Requested from the service's page, which the window then left.
  auto hook = hook_for("main");
  auto [download, saved] = request(hook, url, folder / "informe.pdf");
  window->current_url = "https://svc.example:8443/phish";
  window->is_focused = true;  // the user is in the program, on the foreign page
  create_file(saved);
  download.finished(saved, true);
  // A foreign page's clicked download: not told which names are taken.
  auto other = start(hook, url, true, window->current_url);
  const fs::path other_path = destination(other, folder / "informe.pdf");
  EXPECT_EQ(other_path, folder / "informe (2).pdf");
  other.finished(std::nullopt, false);

  EXPECT_EQ(window->scripts,
            (std::vector<std::string>{toast("\"Descargando informe (1).pdf…\"", 2500)}));
  EXPECT_EQ(shell.notifications, (std::vector<std::pair<std::string, std::string>>{
                                     {"Listo: informe (1).pdf se guardó en Descargas", ""},
                                     {"No se pudo descargar informe (2).pdf", ""}}));
}

TEST_F(DownloadsTest, APopUpsDownloadTakesTheWindowsWayButIsAnnouncedNowhere) {
  auto context = context_with_main();
  ASSERT_TRUE(shell.fake("main"));
  auto main = shell.fake("main");
  main->current_url = std::string(kService) + "/admin";
  main->is_focused = true;  // the user is in the program
  const std::string url = "https://svc.example/files/informe.pdf";
  create_file(folder / "informe.pdf");
  // A pop-up's hook, from the hooks the back end asks for each pop-up; it
  // may show the service's page, but is never the service's document.
  const shell::DownloadHook popup = popup_hooks(context).download;
  const shell::DownloadHook other_popup = popup_hooks(context).download;
  const std::string popup_page = std::string(kService) + "/admin/popup";

  // Pop-ups' downloads share the windows' reservations.
  auto first = start(popup, url, true, popup_page);
  EXPECT_EQ(destination(first, folder / "informe.pdf"), folder / "informe (1).pdf");
  auto [window_download, window_path] = request(main->spec.download, url, folder / "informe.pdf");
  EXPECT_EQ(window_path, folder / "informe (2).pdf");
  auto second = start(other_popup, url, true, popup_page);
  EXPECT_EQ(destination(second, folder / "informe.pdf"), folder / "informe (3).pdf");

  // A name is free again once its download ended (here without a file).
  first.finished(std::nullopt, false);
  auto third = start(popup, url, true, popup_page);
  EXPECT_EQ(destination(third, folder / "informe.pdf"), folder / "informe (1).pdf");
  // What the user did not ask for is blocked, even on the service's page.
  auto silent = start(popup, url, false, popup_page);
  fs::path unasked = folder / "informe.pdf";
  EXPECT_FALSE(silent.destination(unasked));
  silent.finished(std::nullopt, false);
  second.finished(folder / "informe (3).pdf", true);
  third.finished(folder / "informe (1).pdf", true);
  window_download.finished(window_path, true);

  // Only the window's own download was announced, in the window; the
  // pop-ups' are told natively.
  EXPECT_EQ(main->scripts, (std::vector<std::string>{
                               toast("\"Descargando informe (2).pdf…\"", 2500),
                               toast("\"Listo: informe (2).pdf se guardó en Descargas\"", 4000)}));
  EXPECT_EQ(shell.notifications,
            (std::vector<std::pair<std::string, std::string>>{
                {"No se pudo descargar informe (1).pdf", ""},
                {"Descarga bloqueada porque no la pediste tú: «informe.pdf»", ""},
                {"Listo: informe (3).pdf se guardó en Descargas", ""},
                {"Listo: informe (1).pdf se guardó en Descargas", ""}}));
}

TEST_F(DownloadsTest, EachWindowAnnouncesItsOwnDownloadsAndNamesAreReservedAcrossWindows) {
  auto context = context_with_main();
  ASSERT_TRUE(shell.fake("main"));
  ASSERT_TRUE(open_conversation(context, 12, "Ana").ok());
  auto main = shell.fake("main");
  main->current_url = std::string(kService) + "/admin";
  auto conv = shell.fake("conv-12");
  const std::string url = "https://svc.example/files/informe.pdf";

  auto [in_main, main_path] = request(main->spec.download, url, folder / "informe.pdf");
  EXPECT_EQ(main_path, folder / "informe.pdf");
  auto [in_conv, conv_path] = request(conv->spec.download, url, folder / "informe.pdf");
  EXPECT_EQ(conv_path, folder / "informe (1).pdf");
  in_conv.finished(conv_path, true);

  EXPECT_EQ(main->scripts, (std::vector<std::string>{toast("\"Descargando informe.pdf…\"", 2500)}));
  EXPECT_EQ(conv->scripts, (std::vector<std::string>{
                               toast("\"Descargando informe (1).pdf…\"", 2500),
                               toast("\"Listo: informe (1).pdf se guardó en Descargas\"", 4000)}));
}

}  // namespace
}  // namespace quillora
