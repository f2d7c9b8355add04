#include "shell/system_random.h"

#include <random>

namespace quillora {

std::uint64_t system_random_u64() {
  // libstdc++ and libc++ take the token as a device; their default may be a
  // CPU instruction rather than the kernel's pool. Elsewhere the default is
  // the system's (on Windows, rand_s).
#if (defined(__GLIBCXX__) || defined(_LIBCPP_VERSION)) && !defined(_WIN32)
  thread_local std::random_device device("/dev/urandom");
#else
  thread_local std::random_device device;
#endif
  static_assert(sizeof(std::random_device::result_type) >= 4);
  const std::uint64_t high = device() & 0xFFFFFFFFu;
  const std::uint64_t low = device() & 0xFFFFFFFFu;
  return (high << 32) | low;
}

}  // namespace quillora
