// Downloads the stand-in runtime starts, through the back end's handling:
// the runtime overwrites the file at the path it is given, so the name is
// taken first; its own download panel never shows.
#include "shell/windows/download_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "stand_in.h"

namespace quillora::shell::windows {
namespace {

namespace fs = std::filesystem;
using testing::give;
using testing::StandIn;

// Runs start_download against a fake starting event and checks what it writes back: the result
// path, the cancel and handled flags, and the file that holds the name. The fixture's hook plays
// the rules: it logs the request, then returns an empty Download or two callbacks, one that picks
// the destination and may refuse, and one that records the end. A download that starts yields an
// object whose state_changed the tests call by hand, in the order a runtime would report, to see
// when the end is told and whether the file stays.
struct DownloadStarting final : StandIn<ICoreWebView2DownloadStartingEventArgs> {
  explicit DownloadStarting(fs::path proposed)
      : StandIn({IID_ICoreWebView2DownloadStartingEventArgs}), result(std::move(proposed)) {}
  fs::path result;
  BOOL cancel = FALSE;
  BOOL handled = FALSE;
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation**) override {
    // With no operation to subscribe to, no state change arrives by event; the tests call
    // state_changed themselves.
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* v) override {
    *v = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL v) override {
    cancel = v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* v) override {
    // u8string yields char8_t text in C++20, which does not convert to std::string, so it is
    // copied element by element before give widens it.
    const auto text = result.u8string();
    return give(std::string(text.begin(), text.end()), v);
  }
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR v) override {
    result = v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* v) override {
    *v = handled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL v) override {
    handled = v;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
};

class DownloadStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quillora-download-start-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    // The hook reads answer_, destination_ and allow_ when it is called, so a test can set them
    // after SetUp. An asked_ entry reads "URL gesture from DOCUMENT", with "-" when there is no
    // document URL.
    hook_ = [this](const DownloadStart& start) {
      asked_.push_back(start.url + (start.user_gesture ? " gesture" : "") + " from " +
                       start.document_url.value_or("-"));
      if (!answer_) return Download{};
      // The end callback runs later, from state_changed, when the start reference may be dead, so
      // it keeps its own copy of the URL.
      const std::string url = start.url;
      return Download{[this](fs::path& destination) {
                        destination = destination_;
                        return allow_;
                      },
                      [this, url](const std::optional<fs::path>& saved, bool ok) {
                        // Gives "URL ok cv (1).pdf" for a saved file and "URL failed -" when there
                        // is none.
                        ended_.push_back(url + (ok ? " ok " : " failed ") +
                                         (saved ? saved->filename().string() : "-"));
                      }};
    };
  }
  void TearDown() override { fs::remove_all(dir_); }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
  fs::path destination_;
  bool allow_ = true;
  bool answer_ = true;  // false: the rules cancel it at its start
  DownloadHook hook_;
  std::vector<std::string> asked_;
  std::vector<std::string> ended_;
};

TEST_F(DownloadStartTest, ADownloadOntoAnExistingNameGetsAFileOfItsOwnAndTheOtherStays) {
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // start_download looks at the name.
  std::ofstream(dir_ / "cv.pdf") << "the candidate's first cv";
  destination_ = dir_ / "cv.pdf";  // chosen free, then taken by someone else
  // The runtime proposes another folder than the hook does, so the result path checked below can
  // only come from the hook's choice.
  auto* args = new DownloadStarting(fs::path(L"C:\\Users\\x\\Downloads\\cv.pdf"));
  auto running = start_download(
      hook_, args, {"https://svc.example/f/cv.pdf", true, "https://svc.example/inbox"});
  ASSERT_TRUE(running);
  EXPECT_EQ(args->result, dir_ / "cv (1).pdf");
  EXPECT_FALSE(args->cancel);
  EXPECT_TRUE(args->handled) << "the runtime's download panel stays hidden";
  EXPECT_EQ(read(dir_ / "cv.pdf"), "the candidate's first cv");
  EXPECT_EQ(asked_, std::vector<std::string>{
                        "https://svc.example/f/cv.pdf gesture from https://svc.example/inbox"});
  // Drops the test's own reference; args must not be read after this.
  args->Release();

  EXPECT_FALSE(running->state_changed(COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS));
  EXPECT_TRUE(ended_.empty());
  EXPECT_TRUE(running->state_changed(COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED));
  EXPECT_FALSE(running->state_changed(COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED)) << "told once";
  EXPECT_EQ(ended_, std::vector<std::string>{"https://svc.example/f/cv.pdf ok cv (1).pdf"});
  EXPECT_TRUE(fs::exists(dir_ / "cv (1).pdf"));
}

TEST_F(DownloadStartTest, AnInterruptedDownloadFreesItsNameAndIsToldFailed) {
  destination_ = dir_ / "notas.txt";
  auto* args = new DownloadStarting(dir_ / "notas.txt");
  auto running = start_download(hook_, args, {"https://svc.example/notas.txt", false, {}});
  args->Release();
  ASSERT_TRUE(running);
  // The fake runtime writes nothing, so this file is the one start_download made to hold the name.
  EXPECT_TRUE(fs::exists(dir_ / "notas.txt"));
  EXPECT_TRUE(running->state_changed(COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED));
  EXPECT_FALSE(fs::exists(dir_ / "notas.txt"));
  EXPECT_EQ(ended_, std::vector<std::string>{"https://svc.example/notas.txt failed -"});
}

TEST_F(DownloadStartTest, ARefusedOrUnplaceableDownloadIsCancelledAndHandled) {
  struct Case {
    const char* why;
    bool answer;
    bool allow;
    fs::path destination;
    std::vector<std::string> ended;
  };
  // Only the third case expects an end to be recorded: the rules accepted that download and it
  // failed afterwards, while in the first two they turned it down themselves.
  const std::vector<Case> cases = {
      {"cancelled by the rules at its start", false, true, dir_ / "a.txt", {}},
      {"refused by the rules once its name is known", true, false, dir_ / "a.txt", {}},
      {"no folder to put it in: the user hears of it",
       true,
       true,
       dir_ / "missing" / "a.txt",
       {"https://svc.example/a.txt failed -"}},
  };
  for (const auto& c : cases) {
    // One fixture serves all three cases, so the record of the previous one has to go first.
    ended_.clear();
    answer_ = c.answer;
    allow_ = c.allow;
    destination_ = c.destination;
    auto* args = new DownloadStarting(dir_ / "a.txt");
    EXPECT_FALSE(start_download(hook_, args, {"https://svc.example/a.txt", true, {}})) << c.why;
    EXPECT_TRUE(args->cancel) << c.why;
    EXPECT_TRUE(args->handled) << c.why;
    // In the refused case the hook has already filled in this path, and still no file may be left
    // there.
    EXPECT_FALSE(fs::exists(dir_ / "a.txt")) << c.why;
    EXPECT_EQ(ended_, c.ended) << c.why;
    args->Release();
  }
}

}  // namespace
}  // namespace quillora::shell::windows
