// The window-shell seam: everything the application's rules need from a
// platform, and nothing more. A back end (GTK/WebKit on Linux, a recording
// fake in the unit tests) implements these interfaces; the rules never see a
// platform header. Failures come back as values, never as exceptions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillora::shell {

struct Error {
  std::string message;
};

// A value or the error that prevented it. Expected<void> is the result of an
// operation that gives nothing back but may fail.
template <class T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : v_(std::move(value)) {}
  Expected(Error error) : v_(std::move(error)) {}
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Expected<void> {
 public:
  Expected() = default;
  Expected(Error error) : error_(std::move(error)) {}
  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// What a window's page shows first: an embedded asset of the local asset
// origin (path such as "index.html") or an absolute web address.
struct Content {
  enum class Kind { kAsset, kUrl };
  Kind kind = Kind::kUrl;
  std::string address;
  static Content asset(std::string path) { return {Kind::kAsset, std::move(path)}; }
  static Content url(std::string href) { return {Kind::kUrl, std::move(href)}; }
};

// Download hook: `requested` may replace the proposed destination and answers
// allow (true) or cancel; `finished` reports the end of the same download.
struct DownloadHook {
  std::function<bool(std::string_view url, std::filesystem::path& destination)> requested;
  std::function<void(std::string_view url, const std::optional<std::filesystem::path>& saved,
                     bool succeeded)>
      finished;
};

// The navigation hook's answer.
enum class NavigationAnswer {
  kProceed,  // the page shows the address in place
  kCancel,   // nothing happens
  // The address is for the system, provided the window's top-level document
  // asked for it: the back end then calls the window's `hand_over`; a
  // frame's navigation to it goes nowhere.
  kOutside,
};

// Everything needed to create one window. Hooks receive the address text as
// the web view reports it; parsing and policy belong to the rules.
struct WindowSpec {
  std::string label;
  Content content;
  std::string title;
  Size inner_size;
  Size min_inner_size;
  Rgba background;
  bool user_zoom = true;
  bool center = false;  // centre on the primary monitor when created
  bool remember_geometry = false;  // restore and save size, position and states
  std::string init_script;  // run at document start of every top-frame document
  // The window's pages may run in one web process with the other open windows
  // that allow it, where the platform can share one: a window costs less
  // memory. Each window still has its own scripts, bridge and command checks,
  // and comes back on its own if that process dies.
  bool share_web_process = false;
  std::function<NavigationAnswer(std::string_view url)> navigation;
  // Allow (true) or deny; `user_gesture`: a click or key of the user started it.
  std::function<bool(std::string_view url, bool user_gesture)> new_window;
  // A navigation answered kOutside, once it is known to be the top-level document's.
  std::function<void(std::string_view url, bool user_gesture)> hand_over;
  DownloadHook download;
  std::function<void(std::string_view title)> title_changed;  // document-title hook, optional
};

// One open window. A handle stays safe to use after its window has closed:
// every operation then fails. Operations are for the UI thread.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual std::optional<std::string> url() const = 0;
  virtual std::optional<bool> focused() const = 0;
  virtual std::optional<Point> outer_position() const = 0;  // physical pixels
  virtual std::optional<double> scale_factor() const = 0;
  virtual bool move_to(Point physical) = 0;
  virtual bool set_title(std::string_view title) = 0;
  virtual bool navigate(std::string_view url) = 0;
  virtual bool evaluate_script(std::string_view script) = 0;  // fire and forget
  virtual bool unminimize() = 0;
  virtual bool show() = 0;
  virtual bool focus() = 0;
};

enum class WindowEvent { kFocusGained, kFocusLost };

// The settlement of one command: exactly one of these is called once.
struct Reply {
  std::function<void(std::string_view json_value)> resolve;
  std::function<void(std::string_view message)> reject;
};

// A command sent by a page through the bridge, with who sent it.
struct CommandCall {
  std::string name;
  std::string args_json;  // the argument record as JSON text
  std::string window_label;
  std::string page_url;   // the address of the sending page
};

// The platform facilities. `post` and `url_of` are the only operations that
// may be called from a thread other than the UI thread.
class Shell {
 public:
  virtual ~Shell() = default;

  virtual Expected<std::shared_ptr<Window>> create_window(WindowSpec spec) = 0;
  virtual std::shared_ptr<Window> find_window(std::string_view label) = 0;
  virtual std::vector<std::shared_ptr<Window>> windows() = 0;

  // Queues a task on the UI thread; false when the event loop is gone.
  virtual bool post(std::function<void()> task) = 0;
  // From any thread: the current address of the window with this label,
  // asked of the UI thread while the caller waits. nullopt when there is no
  // such window or its address cannot be read.
  virtual std::optional<std::string> url_of(std::string_view label) = 0;

  virtual bool notify(std::string_view title, std::string_view body) = 0;
  // A notification about a state rather than an event: it replaces the one
  // shown earlier with the same `tag`, and a click on it reaches the
  // delegate's `tagged_notification_clicked` with that tag.
  virtual bool notify_state(std::string_view tag, std::string_view title, std::string_view body) = 0;
  // The count on the application's launcher icon (dock, taskbar); 0 hides it.
  virtual bool set_badge(std::uint32_t count) = 0;
  virtual bool open_external(std::string_view url) = 0;
  virtual std::optional<std::filesystem::path> downloads_dir() = 0;
  virtual std::filesystem::path temp_dir() = 0;
};

}  // namespace quillora::shell
