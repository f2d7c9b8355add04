// The native notification of a finished download and its two buttons.
#include "app/download_notification.h"

#include <gtest/gtest.h>

#include "fake_shell.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing::FakeShell;

TEST(DownloadNotification, FileUriEncodesEverythingButThePlainCharacters) {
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
  const auto n = download_notification(3, "/home/ana/Descargas/informe (1).pdf");
  EXPECT_EQ(n.tag, "download-3");
  EXPECT_EQ(n.title, "Descarga completada");
  EXPECT_EQ(n.body, "informe (1).pdf");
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
  EXPECT_EQ(finished.add("/d/a"), 1u);
  EXPECT_EQ(finished.add("/d/b"), 2u);
  EXPECT_EQ(finished.find(2), fs::path("/d/b"));
  EXPECT_EQ(finished.find(3), std::nullopt);
  for (std::size_t i = 0; i < kRememberedDownloads; ++i) finished.add("/d/more");
  EXPECT_EQ(finished.find(1), std::nullopt);
  EXPECT_EQ(finished.find(2 + kRememberedDownloads), fs::path("/d/more"));
}

struct Finish {
  const char* what;
  std::optional<bool> focused;  // of the one window; nullopt: cannot be read
  std::optional<fs::path> saved;
  bool succeeded;
  bool notified;
};

TEST(DownloadNotification, ShownOnlyForASavedFileWhileNoWindowIsFocused) {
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
    shell::DownloadHook inner;
    inner.finished = [&](std::string_view, const std::optional<fs::path>&, bool) { ++inner_calls; };
    auto finished = std::make_shared<FinishedDownloads>();
    auto hook = with_finished_notification(std::move(inner), shell, finished);
    hook.finished("https://svc.example/files/informe.pdf", c.saved, c.succeeded);
    EXPECT_EQ(inner_calls, 1) << c.what;  // the page's notice is left as it is
    ASSERT_EQ(shell.notification_records.size(), c.notified ? 1u : 0u) << c.what;
    if (c.notified) {
      EXPECT_EQ(shell.notification_records[0].tag, "download-1") << c.what;
      EXPECT_EQ(finished->find(1), c.saved) << c.what;
    }
  }
}

TEST(DownloadNotification, ButtonsActOnlyOnARememberedNumber) {
  FinishedDownloads finished;
  finished.add("/home/ana/Descargas/informe (1).pdf");
  for (const char* target : {"2", "0", "", "01", "+1", "1 ", "/etc/passwd"}) {
    FakeShell shell;
    open_downloaded_file(shell, finished, target);
    show_downloaded_file(shell, finished, target);
    EXPECT_TRUE(shell.opened_externally.empty()) << target;
    EXPECT_TRUE(shell.shown_in_folder.empty()) << target;
    EXPECT_TRUE(shell.withdrawn.empty()) << target;
  }

  FakeShell shell;
  open_downloaded_file(shell, finished, "1");
  EXPECT_EQ(shell.opened_externally,
            std::vector<std::string>{"file:///home/ana/Descargas/informe%20%281%29.pdf"});
  EXPECT_TRUE(shell.shown_in_folder.empty());
  show_downloaded_file(shell, finished, "1");
  EXPECT_EQ(shell.shown_in_folder, std::vector<fs::path>{"/home/ana/Descargas/informe (1).pdf"});
  EXPECT_EQ(shell.withdrawn, (std::vector<std::string>{"download-1", "download-1"}));

  // A file the system cannot open is shown in its folder instead.
  FakeShell failing;
  failing.fail_open_external = true;
  open_downloaded_file(failing, finished, "1");
  EXPECT_EQ(failing.shown_in_folder, std::vector<fs::path>{"/home/ana/Descargas/informe (1).pdf"});
}

}  // namespace
}  // namespace quillora
