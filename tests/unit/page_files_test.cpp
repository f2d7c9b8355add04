// What of the files dropped on or pasted into a page may reach it, and what
// the window says of those left out.
#include "shell/page_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillora::shell {
namespace {

TEST(PageFiles, OnlyRegularFilesWithinTheLimitOfTheWholeDrop) {
  constexpr std::uint64_t kMax = kMaxPageFilesBytes;
  struct Case {
    PageFileKind kind;
    std::uint64_t size, taken;
    std::optional<PageFileRefusal> refused;
  };
  const std::vector<Case> cases = {
      {PageFileKind::kRegular, 0, 0, std::nullopt},
      {PageFileKind::kRegular, kMax, 0, std::nullopt},
      {PageFileKind::kRegular, kMax + 1, 0, PageFileRefusal::kTooLarge},
      {PageFileKind::kRegular, 10, kMax - 10, std::nullopt},
      {PageFileKind::kRegular, 11, kMax - 10, PageFileRefusal::kTooLarge},
      // No overflow of size and taken together.
      {PageFileKind::kRegular, UINT64_MAX, 1, PageFileRefusal::kTooLarge},
      {PageFileKind::kRegular, 1, UINT64_MAX, PageFileRefusal::kTooLarge},
      // A folder, a device or a FIFO is refused whatever its size says.
      {PageFileKind::kDirectory, 0, 0, PageFileRefusal::kNotAFile},
      {PageFileKind::kOther, 0, 0, PageFileRefusal::kNotAFile},
      {PageFileKind::kMissing, 0, 0, PageFileRefusal::kNotAFile},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(judge_page_file(c.kind, c.size, c.taken), c.refused)
        << static_cast<int>(c.kind) << " " << c.size << " after " << c.taken;
  }
}

TEST(PageFiles, TheNoticeNamesTheFirstRefusedFileWhyAndHowManyMore) {
  struct Case {
    std::string name;
    PageFileRefusal why;
    std::size_t refused;
    std::string notice;
  };
  const std::string long_name = std::string(59, 'a') + "ñb.pdf";  // "ñ" across byte 60
  const std::vector<Case> cases = {
      {"fotos", PageFileRefusal::kNotAFile, 1, "No se añadió «fotos»: no es un archivo"},
      {"cv.pdf", PageFileRefusal::kTooLarge, 1,
       "No se añadió «cv.pdf»: los archivos pasan de 32 MB"},
      {"cv.pdf", PageFileRefusal::kUnreadable, 2,
       "No se añadió «cv.pdf»: no se puede leer (ni otro más)"},
      {"tubo", PageFileRefusal::kNotAFile, 4, "No se añadió «tubo»: no es un archivo (ni otros 3)"},
      {long_name, PageFileRefusal::kNotAFile, 1,
       "No se añadió «" + std::string(59, 'a') + "…»: no es un archivo"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(refused_page_files_notice(c.name, c.why, c.refused), c.notice);
}

}  // namespace
}  // namespace quillora::shell
