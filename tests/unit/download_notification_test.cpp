// The native notification of a finished download and its two buttons.
#include "app/download_notification.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fake_shell.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::FakeShell;

TEST(DownloadNotification, FileUriEncodesEverythingButThePlainCharacters) {
  // The u8 literals fix the bytes as UTF-8 whatever the compiler's character set. Each byte
  // outside the plain set is escaped by itself, so ñ, which is C3 B1, becomes %C3%B1. Slashes
  // stay, and a literal % becomes %25 so that it can't be read as an escape.
  const std::pair<const char8_t*, const char*> cases[] = {
      {u8"/home/ana/Descargas/informe.pdf", "/home/ana/Descargas/informe.pdf"},
      {u8"/home/ana/Descargas/informe (1).pdf", "/home/ana/Descargas/informe%20%281%29.pdf"},
      {u8"/d/Año #1?.txt", "/d/A%C3%B1o%20%231%3F.txt"},
      {u8"/d/100%.txt", "/d/100%25.txt"},
      {u8"/d/a\nb", "/d/a%0Ab"},
  };
  for (const auto& [path, encoded] : cases) {
    EXPECT_EQ(file_uri(testing::absolute_path(path)), testing::file_uri_of(encoded)) << encoded;
  }
}

TEST(DownloadNotification, NamesTheFileWithTwoButtonsForItsNumber) {
  // The path appears only as the file name in the body. The tag and the targets carry the number
  // 3, which has to be looked up again when a button is pressed.
  const auto n = download_notification(3, "/home/ana/Descargas/informe (1).pdf");
  EXPECT_EQ(n.tag, "download-3");
  EXPECT_EQ(n.title, "Descarga completada");
  EXPECT_EQ(n.body, "informe (1).pdf");
  // A click on the notification itself does the same as its second button.
  EXPECT_EQ(n.action, shell::NotificationAction::kShowInFolder);
  EXPECT_EQ(n.target, "3");
  ASSERT_EQ(n.buttons.size(), 2u);
  EXPECT_EQ(n.buttons[0].label, "Abrir");
  EXPECT_EQ(n.buttons[0].action, shell::NotificationAction::kOpenFile);
  EXPECT_EQ(n.buttons[0].target, "3");
  EXPECT_EQ(n.buttons[1].label, "Mostrar en la carpeta");
  EXPECT_EQ(n.buttons[1].action, shell::NotificationAction::kShowInFolder);
  EXPECT_EQ(n.buttons[1].target, "3");
}

TEST(DownloadNotification, FinishedDownloadsForgetTheOldestBeyondTheLimit) {
  FinishedDownloads finished;
  // Numbers start at 1 and go up by one with each download.
  EXPECT_EQ(finished.add("/d/a"), 1u);
  EXPECT_EQ(finished.add("/d/b"), 2u);
  EXPECT_EQ(finished.find(2), fs::path("/d/b"));
  EXPECT_EQ(finished.find(3), std::nullopt);
  // With the two above, this makes two more downloads than are remembered, so number 1 has been
  // dropped. Numbers aren't reused: the newest is the limit plus 2.
  for (std::size_t i = 0; i < kRememberedDownloads; ++i) finished.add("/d/more");
  EXPECT_EQ(finished.find(1), std::nullopt);
  EXPECT_EQ(finished.find(2 + kRememberedDownloads), fs::path("/d/more"));
}

struct Finish {
  const char* what;
  std::optional<bool> focused;  // of the one window; nullopt: cannot be read
  // Kept apart from succeeded, since a download can report success and still have no path.
  std::optional<fs::path> saved;
  bool succeeded;
  bool notified;
};

TEST(DownloadNotification, ShownOnlyForASavedFileWhileNoWindowIsFocused) {
  // Unreadable focus counts as not focused, so the user is told rather than left without notice. A
  // relative path is treated like a missing one: no notification, despite the success.
  const Finish cases[] = {
      {"in the background", false, testing::absolute_path(u8"/d/informe.pdf"), true, true},
      {"focus unreadable", std::nullopt, testing::absolute_path(u8"/d/informe.pdf"), true, true},
      {"a window focused", true, testing::absolute_path(u8"/d/informe.pdf"), true, false},
      {"failed", false, std::nullopt, false, false},
      {"no saved path", false, std::nullopt, true, false},
      {"relative path", false, fs::path("informe.pdf"), true, false},
  };
  for (const auto& c : cases) {
    FakeShell shell;
    shell::WindowSpec spec;
    spec.label = "main";
    ASSERT_TRUE(shell.create_window(std::move(spec)).ok());
    shell.created.back()->is_focused = c.focused;
    int inner_calls = 0;
    // Stands for the hook that was there before. It captures the counter by reference, so the
    // counter is declared first and outlives it.
    shell::DownloadHook inner = [&](const shell::DownloadStart&) {
      shell::Download download;
      download.finished = [&](const std::optional<fs::path>&, bool) { ++inner_calls; };
      return download;
    };
    auto finished = std::make_shared<FinishedDownloads>();
    // The test keeps its own share of the list, so it can look up what the wrapped hook recorded.
    auto hook = with_finished_notification(std::move(inner), shell, finished);
    // Starts a download and ends it in the same statement, by calling finished on the returned
    // object.
    hook({"https://svc.example/files/informe.pdf", true, std::nullopt})
        .finished(c.saved, c.succeeded);
    EXPECT_EQ(inner_calls, 1) << c.what;  // the page's notice is left as it is
    // Fatal, because the first record is read just below.
    ASSERT_EQ(shell.notification_records.size(), c.notified ? 1u : 0u) << c.what;
    if (c.notified) {
      // Each case has its own list, so the one recorded download is number 1.
      EXPECT_EQ(shell.notification_records[0].tag, "download-1") << c.what;
      EXPECT_EQ(finished->find(1), c.saved) << c.what;
    }
  }
}

TEST(DownloadNotification, ButtonsActOnlyOnARememberedNumber) {
  FinishedDownloads finished;
  finished.add("/home/ana/Descargas/informe (1).pdf");
  // A target has to be the exact decimal spelling of a remembered number. "2" was never given out,
  // "01" and "+1" are other spellings of 1, and a path is refused outright, so a target can't name
  // a file of its own choosing.
  for (const char* target : {"2", "0", "", "01", "+1", "1 ", "/etc/passwd"}) {
    FakeShell shell;
    open_downloaded_file(shell, finished, target);
    show_downloaded_file(shell, finished, target);
    EXPECT_TRUE(shell.opened_externally.empty()) << target;
    EXPECT_TRUE(shell.shown_in_folder.empty()) << target;
    // A refused target has no effect at all; the notification isn't withdrawn either.
    EXPECT_TRUE(shell.withdrawn.empty()) << target;
  }

  FakeShell shell;
  open_downloaded_file(shell, finished, "1");
  EXPECT_EQ(shell.opened_externally,
            std::vector<std::string>{"file:///home/ana/Descargas/informe%20%281%29.pdf"});
  EXPECT_TRUE(shell.shown_in_folder.empty());
  show_downloaded_file(shell, finished, "1");
  EXPECT_EQ(shell.shown_in_folder, std::vector<fs::path>{"/home/ana/Descargas/informe (1).pdf"});
  // Opening and showing each withdraw the notification, so its tag is listed twice.
  EXPECT_EQ(shell.withdrawn, (std::vector<std::string>{"download-1", "download-1"}));

  // A file the system cannot open is shown in its folder instead.
  FakeShell failing;
  // The fallback uses the remembered path, not the encoded URI that failed to open.
  failing.fail_open_external = true;
  open_downloaded_file(failing, finished, "1");
  EXPECT_EQ(failing.shown_in_folder, std::vector<fs::path>{"/home/ana/Descargas/informe (1).pdf"});
}

// "Abrir" never starts a program: a file the system would run is shown in
// its folder instead, whatever case its extension is written in.
TEST(DownloadNotification, OpeningAFileThatWouldRunShowsItInItsFolder) {
  const fs::path folder = fs::temp_directory_path() / "quillora-open-test";
  // The folder name is fixed, so files left by an interrupted run are cleared first.
  fs::remove_all(folder);
  fs::create_directories(folder);
  struct Case {
    const char* name;
    bool executable_bit;
    bool opened;
  };
  // Only the last extension counts: "informe.exe.pdf" opens while "factura_fdp.exe" is shown. A
  // file named just "exe" has no extension and opens. Where an executable bit exists, it is enough
  // to refuse even a .txt file.
  const Case cases[] = {
      {"informe.pdf", false, true},
      {"foto.JPG", false, true},
      {"factura_fdp.exe", false, false},
      {"setup.MSI", false, false},
      {"run.bat", false, false},
      {"run.cmd", false, false},
      {"old.com", false, false},
      {"saver.scr", false, false},
      {"a.ps1", false, false},
      {"a.vbs", false, false},
      {"a.js", false, false},
      {"a.jse", false, false},
      {"a.wsf", false, false},
      {"a.hta", false, false},
      {"a.lnk", false, false},
      {"a.jar", false, false},
      {"a.desktop", false, false},
      {"a.sh", false, false},
      {"a.run", false, false},
      {"App.AppImage", false, false},
      {"exe", false, true},
      {"informe.exe.pdf", false, true},
#ifndef _WIN32  // no executable bit there
      {"programa", true, false},
      {"notas.txt", true, false},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder / c.name;
    std::ofstream(file) << "x";
    // Adds the owner's execute bit to the permissions the file already has, instead of replacing
    // them.
    if (c.executable_bit) fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add);
    FinishedDownloads finished;
    // The number is passed on as text, the form in which a button's target arrives.
    const auto number = finished.add(file);
    FakeShell shell;
    open_downloaded_file(shell, finished, std::to_string(number));
    // Exactly one of the two happens for each file: it is opened, or it is shown in its folder.
    EXPECT_EQ(shell.opened_externally.size(), c.opened ? 1u : 0u);
    EXPECT_EQ(shell.shown_in_folder,
              c.opened ? std::vector<fs::path>{} : std::vector<fs::path>{file});
  }
  // Reached even when a case fails, since the checks in the loop don't end the test.
  fs::remove_all(folder);
}

}  // namespace
}  // namespace quillora
