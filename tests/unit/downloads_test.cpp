// Download names and notices, against the recording fake shell and a
// temporary folder standing in for the Downloads folder.
#include "app/downloads.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/window_kinds.h"
#include "fake_shell.h"

namespace quillora {
namespace {

constexpr const char* kService = "https://svc.example";

namespace fs = std::filesystem;
using testing::FakeShell;
using testing::FakeWindow;

#define FFFD "\xEF\xBF\xBD"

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
      {"https://svc.example/files/a..b.", "a..b."},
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
      {"x.", "x", "", "x (1)."},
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
  EXPECT_EQ(choose_download_destination(folder, fs::path(), "https://svc.example/a%00b.pdf", taken),
            folder / "a_b (1).pdf");
  EXPECT_EQ(choose_download_destination(folder, folder / std::string("a\0b.pdf", 7), "", taken),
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
    EXPECT_EQ(choose_download_destination(folder, c.proposed, c.url, free), c.chosen) << c.proposed;
}

struct DownloadsTest : ::testing::Test {
  FakeShell shell;
  fs::path folder;
  std::shared_ptr<DownloadReservations> reservations = std::make_shared<DownloadReservations>();
  std::shared_ptr<FakeWindow> window;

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
        shell, [this, label] { return shell.find_window(label); },
        std::make_shared<PendingDownloads>(), reservations, kService);
  }

  // Requests a download as the web view would, and gives the path the hook leaves.
  static fs::path request(shell::DownloadHook& hook, std::string_view url, fs::path proposed,
                          bool user_gesture = false) {
    EXPECT_TRUE(hook.requested(url, proposed, user_gesture));
    return proposed;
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
      {"URL without a name", {"descarga"}, "data:text/plain,hola", "", "descarga (1)"},
      {"double extension",
       {"datos.tar.gz"},
       "https://svc.example/f",
       "datos.tar.gz",
       "datos.tar (1).gz"},
      {"dot file", {".env"}, "https://svc.example/f", ".env", "env"},
      {"dot file, name taken", {"env"}, "https://svc.example/f", "..env", "env (1)"},
      {"dots alone", {}, "https://svc.example/f/.bashrc", "...", "bashrc"},
      {"no extension", {"notas"}, "https://svc.example/f", "notas", "notas (1)"},
      {"empty extension", {"x."}, "https://svc.example/f", "x.", "x (1)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& name : c.existing) create_file(folder / name);
    auto hook = hook_for("main");
    const fs::path proposed = c.proposed.empty() ? folder / "" : folder / c.proposed;
    EXPECT_EQ(request(hook, c.url, proposed), folder / c.chosen);
    for (const auto& name : c.existing) fs::remove(folder / name);
  }
}

TEST_F(DownloadsTest, ADanglingLinkCountsAsTaken) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows and Wine cannot make them";
#endif
  fs::create_symlink(folder / "nowhere", folder / "enlace.txt");
  auto hook = hook_for("main");
  EXPECT_EQ(request(hook, "https://svc.example/enlace.txt", folder / "enlace.txt"),
            folder / "enlace (1).txt");
}

TEST_F(DownloadsTest, AnnouncesStartAndEndUnderTheChosenName) {
  create_file(folder / "informe.pdf");
  create_file(folder / "informe (1).pdf");
  auto hook = hook_for("main");
  const std::string url = "https://svc.example/files/informe.pdf";
  const fs::path saved = request(hook, url, folder / "informe.pdf");
  hook.finished(url, saved, true);
  EXPECT_EQ(
      window->scripts,
      (std::vector<std::string>{toast("\"Descargando informe (2).pdf…\"", 2500),
                                toast("\"Listo: informe (2).pdf se guardó en Descargas\"", 4000)}));
}

TEST_F(DownloadsTest, FinishNoticesFollowTheOldestEntryOfTheSameAddress) {
  auto hook = hook_for("main");
  // Written differently, the same address as the URL parser writes it.
  const std::string url = "https://SVC.example/files/informe.pdf";
  const std::string same = "https://svc.example:443/files/informe.pdf";
  EXPECT_EQ(request(hook, url, folder / "informe.pdf"), folder / "informe.pdf");
  // Reserved for the first download although its file does not exist yet.
  EXPECT_EQ(request(hook, same, folder / "informe.pdf"), folder / "informe (1).pdf");
  window->scripts.clear();

  hook.finished(same, std::nullopt, false);
  hook.finished(url, folder / "informe (1).pdf", true);
  hook.finished(url, std::nullopt, false);  // no entry left: the name comes from the URL
  EXPECT_EQ(window->scripts, (std::vector<std::string>{
                                 toast("\"No se pudo descargar informe.pdf\"", 4000),
                                 toast("\"Listo: informe (1).pdf se guardó en Descargas\"", 4000),
                                 toast("\"No se pudo descargar informe.pdf\"", 4000)}));
  // Both ended: the name is free again.
  EXPECT_EQ(request(hook, url, folder / "informe.pdf"), folder / "informe.pdf");
}

TEST_F(DownloadsTest, WithoutADownloadsFolderTheDownloadFailsAndSaysSo) {
  shell.downloads = std::nullopt;  // never the shared temporary folder instead
  auto hook = hook_for("main");
  const std::string url = "https://svc.example/informe.pdf";
  fs::path destination = "/elsewhere/informe.pdf";
  EXPECT_FALSE(hook.requested(url, destination, true));
  EXPECT_EQ(destination, "/elsewhere/informe.pdf");
  hook.finished(url, std::nullopt, false);  // the cancelled download ends
  EXPECT_EQ(window->scripts,
            (std::vector<std::string>{toast("\"No se pudo descargar informe.pdf\"", 4000)}));
}

TEST_F(DownloadsTest, ANameWithAQuoteReachesThePageQuotedAndALineBreakAsASeparator) {
  auto hook = hook_for("main");
#ifdef _WIN32  // a backslash separates folders there
  // Paths from UTF-8 text, as the back end makes them; a narrow string would
  // be read in the system's code page there.
  EXPECT_EQ(request(hook, "https://svc.example/f", folder / fs::path(u8"a\"b\nc\u2028e.txt")),
            folder / fs::path(u8"a\"b_c\u2028e.txt"));
  ASSERT_EQ(window->scripts.size(), 1u);
  EXPECT_EQ(window->scripts[0], toast(R"("Descargando a\"b_c\u2028e.txt…")", 2500));
#else
  EXPECT_EQ(request(hook, "https://svc.example/f", folder / "a\"b\nc\\d\u2028e.txt"),
            folder / "a\"b_c_d\u2028e.txt");
  ASSERT_EQ(window->scripts.size(), 1u);
  EXPECT_EQ(window->scripts[0], toast(R"("Descargando a\"b_c_d\u2028e.txt…")", 2500));
#endif
}

TEST_F(DownloadsTest, AnAskedForDownloadGoesAheadWhenNoNoticeCanBeShown) {
  window->fail_operations = true;
  auto hook = hook_for("main");
  EXPECT_EQ(request(hook, "https://svc.example/a.txt", folder / "a.txt", true), folder / "a.txt");
  window->close();
  EXPECT_EQ(request(hook, "https://svc.example/a.txt", folder / "a.txt", true),
            folder / "a (1).txt");
  hook.finished("https://svc.example/a.txt", std::nullopt, true);
  EXPECT_TRUE(window->scripts.empty());
  // No window is focused: "Descarga completada", added around this hook by
  // the windows, tells the user; this hook adds no second notification.
  EXPECT_TRUE(shell.notifications.empty());
}

TEST_F(DownloadsTest, ADownloadGoesAheadWhenAskedForOrFromTheServicesDocument) {
  struct Case {
    std::string what;
    std::optional<std::string> committed;  // the window's document; nullopt: none yet
    bool user_gesture;
    bool saved;
  };
  const std::vector<Case> cases = {
      {"service, by its script", "https://svc.example/admin", false, true},
      {"service, clicked", "https://svc.example/admin", true, true},
      {"foreign page, clicked", "https://other.example/", true, true},
      {"foreign page, by itself", "https://other.example/", false, false},
      {"service host, another port", "https://svc.example:8443/", false, false},
      {"service host over http", "http://svc.example/", false, false},
      {"start page", "quillora://app/index.html", false, false},
      {"no document yet", std::nullopt, false, false},
      {"no document yet, clicked", std::nullopt, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window->committed_url = c.committed;
    window->scripts.clear();
    window->notices.clear();
    auto hook = hook_for("main");
    const std::string url = "https://files.example/x/.profile";
    fs::path destination = "/proposed/.profile";
    EXPECT_EQ(hook.requested(url, destination, c.user_gesture), c.saved);
    hook.finished(url, std::nullopt, false);  // a blocked download ends as cancelled
    if (c.saved) {
      EXPECT_EQ(destination, folder / "profile");
      EXPECT_TRUE(window->notices.empty());
    } else {
      EXPECT_EQ(destination, "/proposed/.profile");  // nothing chosen, nothing reserved
      EXPECT_EQ(window->notices,
                std::vector<std::string>{"Descarga bloqueada porque no la pediste tú: profile"});
      EXPECT_TRUE(window->scripts.empty());  // the page hears nothing, not even the end
    }
  }
  EXPECT_TRUE(shell.notifications.size() <= cases.size());
}

TEST_F(DownloadsTest, OnlyTheServicesDocumentHearsOfDownloadsOthersLearnNatively) {
  create_file(folder / "informe.pdf");
  const std::string url = "https://svc.example/files/informe.pdf";
  // Requested from the service's page, which the window then left.
  auto hook = hook_for("main");
  const fs::path saved = request(hook, url, folder / "informe.pdf");
  window->current_url = "https://svc.example:8443/phish";
  window->is_focused = true;  // the user is in the program, on the foreign page
  create_file(saved);
  hook.finished(url, saved, true);
  // A foreign page's clicked download: not told which names are taken.
  const fs::path other = request(hook, url, folder / "informe.pdf", true);
  EXPECT_EQ(other, folder / "informe (2).pdf");
  hook.finished(url, other, false);

  EXPECT_EQ(window->scripts,
            (std::vector<std::string>{toast("\"Descargando informe (1).pdf…\"", 2500)}));
  EXPECT_EQ(shell.notifications, (std::vector<std::pair<std::string, std::string>>{
                                     {"Listo: informe (1).pdf se guardó en Descargas", ""},
                                     {"No se pudo descargar informe (2).pdf", ""}}));
}

TEST_F(DownloadsTest, APopUpsDownloadIsNamedAsTheWindowsAreHoldsItsNameAndIsAnnouncedNowhere) {
  auto context = context_with_main();
  ASSERT_TRUE(shell.fake("main"));
  auto main = shell.fake("main");
  main->current_url = std::string(kService) + "/admin";
  main->is_focused = true;  // the user is in the program
  const std::string url = "https://svc.example/files/informe.pdf";
  create_file(folder / "informe.pdf");

  // Pop-ups' downloads, one hook each, share the windows' reservations.
  auto popup = make_popup_download_hook(shell, context->download_reservations);
  EXPECT_EQ(request(popup, url, folder / "informe.pdf", true), folder / "informe (1).pdf");
  EXPECT_EQ(request(main->spec.download, url, folder / "informe.pdf"), folder / "informe (2).pdf");
  auto other_popup = make_popup_download_hook(shell, context->download_reservations);
  EXPECT_EQ(request(other_popup, url, folder / "informe.pdf", true), folder / "informe (3).pdf");

  // A name is free again once its download ended (here without a file).
  popup.finished(url, std::nullopt, false);
  auto later_popup = make_popup_download_hook(shell, context->download_reservations);
  EXPECT_EQ(request(later_popup, url, folder / "informe.pdf", true), folder / "informe (1).pdf");
  // Never the service's document: what the user did not ask for is blocked.
  auto silent_popup = make_popup_download_hook(shell, context->download_reservations);
  fs::path unasked = folder / "informe.pdf";
  EXPECT_FALSE(silent_popup.requested(url, unasked, false));
  silent_popup.finished(url, std::nullopt, false);
  other_popup.finished(url, std::nullopt, true);
  later_popup.finished(url, std::nullopt, true);
  main->spec.download.finished(url, std::nullopt, true);

  // Only the window's own download was announced, in the window; the
  // pop-ups' are told natively.
  EXPECT_EQ(main->scripts, (std::vector<std::string>{
                               toast("\"Descargando informe (2).pdf…\"", 2500),
                               toast("\"Listo: informe (2).pdf se guardó en Descargas\"", 4000)}));
  EXPECT_EQ(shell.notifications,
            (std::vector<std::pair<std::string, std::string>>{
                {"No se pudo descargar informe (1).pdf", ""},
                {"Descarga bloqueada porque no la pediste tú: informe.pdf", ""},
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

  EXPECT_EQ(request(main->spec.download, url, folder / "informe.pdf"), folder / "informe.pdf");
  EXPECT_EQ(request(conv->spec.download, url, folder / "informe.pdf"), folder / "informe (1).pdf");
  conv->spec.download.finished(url, std::nullopt, true);

  EXPECT_EQ(main->scripts, (std::vector<std::string>{toast("\"Descargando informe.pdf…\"", 2500)}));
  EXPECT_EQ(conv->scripts, (std::vector<std::string>{
                               toast("\"Descargando informe (1).pdf…\"", 2500),
                               toast("\"Listo: informe (1).pdf se guardó en Descargas\"", 4000)}));
}

}  // namespace
}  // namespace quillora
