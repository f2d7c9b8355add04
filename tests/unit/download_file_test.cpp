// The file a Windows download is saved to is taken before the web view,
// which overwrites, writes it.
#include "shell/windows/download_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quillora::shell::windows {
namespace {

namespace fs = std::filesystem;

class DownloadFileTest : public ::testing::Test {
 protected:
  // A random folder for each test keeps runs at the same time from taking each other's file names.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quillora-download-file-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string read(const fs::path& p) const {
    // Binary mode keeps Windows from translating line endings. A file that can't be opened reads
    // as an empty string.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

TEST_F(DownloadFileTest, TakesTheNameOrTheFirstFreeNumberedOneAndNeverTouchesAnExistingFile) {
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // reservation looks at it.
  std::ofstream(dir_ / "informe.pdf") << "theirs";
  std::ofstream(dir_ / "informe (1).pdf") << "theirs too";
  auto taken = DownloadFile::reserve(dir_ / "informe.pdf");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->path(), dir_ / "informe (2).pdf");
  // The reservation is a real file on disk; that is what keeps others from taking the name.
  EXPECT_TRUE(fs::exists(taken->path()));
  EXPECT_EQ(read(dir_ / "informe.pdf"), "theirs");
  EXPECT_EQ(read(dir_ / "informe (1).pdf"), "theirs too");

  auto free_name = DownloadFile::reserve(dir_ / "notas");
  ASSERT_TRUE(free_name);
  EXPECT_EQ(free_name->path(), dir_ / "notas");
  // Without keep(), the files would be removed when the reservations are destroyed.
  taken->keep();
  free_name->keep();
}

TEST_F(DownloadFileTest, TwoDownloadsOfOneNameAtOnceGetTwoFiles) {
  constexpr int kDownloads = 8;
  // Sized in advance, so each thread writes only its own element and needs no lock.
  std::vector<std::optional<DownloadFile>> files(kDownloads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kDownloads; ++i) {
    threads.emplace_back([&, i] { files[i] = DownloadFile::reserve(dir_ / "cv.pdf"); });
  }
  // All threads have to finish before the results are read.
  for (auto& t : threads) t.join();
  std::set<fs::path> paths;
  for (auto& f : files) {
    ASSERT_TRUE(f);
    paths.insert(f->path());
    f->keep();
  }
  // The set drops equal paths, so eight entries prove eight different files.
  EXPECT_EQ(paths.size(), static_cast<size_t>(kDownloads));
  EXPECT_TRUE(paths.count(dir_ / "cv.pdf"));
  // Eight downloads take the plain name and the numbers 1 to 7, with none skipped.
  EXPECT_TRUE(paths.count(dir_ / ("cv (" + std::to_string(kDownloads - 1) + ").pdf")));
}

TEST_F(DownloadFileTest, ACancelledOrDroppedReservationFreesItsNameAndAKeptOneStays) {
  // Declared outside the block because the paths are checked after the reservations are gone.
  fs::path cancelled, dropped, kept;
  {
    auto a = DownloadFile::reserve(dir_ / "a.txt");
    auto b = DownloadFile::reserve(dir_ / "b.txt");
    auto c = DownloadFile::reserve(dir_ / "c.txt");
    ASSERT_TRUE(a && b && c);
    cancelled = a->path();
    dropped = b->path();
    kept = c->path();
    // cancel() removes the file at once, checked while the object is still alive. The second
    // reservation gets neither call, leaving its removal to the destructor.
    a->cancel();
    c->keep();
    EXPECT_FALSE(fs::exists(cancelled));
  }
  EXPECT_FALSE(fs::exists(dropped));
  EXPECT_TRUE(fs::exists(kept));
  auto again = DownloadFile::reserve(dir_ / "a.txt");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->path(), cancelled) << "the freed name is free again";
}

TEST_F(DownloadFileTest, NoFolderNoFile) {
  // A missing folder makes the reservation fail; it isn't created along the way.
  EXPECT_FALSE(DownloadFile::reserve(dir_ / "missing" / "a.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

}  // namespace
}  // namespace quillora::shell::windows
