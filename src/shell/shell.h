// The window-shell seam: everything the application's rules need from a
// platform, and nothing more. A back end (GTK/WebKit on Linux, a recording
// fake in the unit tests) implements these interfaces; the rules never see a
// platform header. Failures come back as values, never as exceptions.
#pragma once

#include <chrono>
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

// What the back end knows of a download as it starts, before any byte or
// name has arrived: the address it fetches, whether a click or key of the
// user led to it, and the address with which the window's top-level
// document had committed at that moment (nullopt before any commit). A
// document that commits later has no say in it.
struct DownloadStart {
  std::string url;
  bool user_gesture = false;
  std::optional<std::string> document_url;
};

// A navigation as the engine reports it: where to, and how the user started
// it. The address text is as the web view reports it.
struct NavigationRequest {
  std::string_view url;
  bool user_gesture = false;  // a click or key of the user started it
  bool link_click = false;    // a click on a link, with any button
  bool middle_button = false;
  bool ctrl = false;  // held during the click
  bool shift = false;
};

// The rules' answer for one download; every call is about that download
// alone. An empty `destination` cancels the download at once. Otherwise
// `destination` is asked once, when the proposed name is known: it may
// replace the proposed path and answers go ahead (true) or cancel.
// `finished` tells how it ended, with the exact path the file was saved at
// (nullopt when nothing was saved).
struct Download {
  std::function<bool(std::filesystem::path& destination)> destination;
  std::function<void(const std::optional<std::filesystem::path>& saved, bool succeeded)> finished;
};

// Asked once per download started in a window or pop-up, at its start.
using DownloadHook = std::function<Download(const DownloadStart& start)>;

// The navigation hook's answer.
enum class NavigationAnswer {
  kProceed,  // the page shows the address in place
  kCancel,   // nothing happens
  // The address is for the system, provided the window's top-level document
  // asked for it: the back end then calls the window's `hand_over`; a
  // frame's navigation to it goes nowhere.
  kOutside,
  // The address is for the system now, without waiting to learn which
  // frame asked: the back end calls `hand_over` at once (a back end that
  // does know the navigation is a frame's drops it instead).
  kHandOverNow,
  // The page stays; the address opens in a new pop-up, already allowed.
  kNewWindow,
};

// What becomes of a response to a navigation.
enum class ResponseAnswer {
  kLoad,      // the engine's own handling (what it cannot show fails to load)
  kDownload,  // saved as a download, which the download hook then decides
};

// Why a page's web process ended.
enum class ProcessEnd {
  kCrashed,  // crashed or was killed (out of memory, by the system)
  // Ended by the back end because the page did not answer for the window's
  // `unresponsive_limit`.
  kUnresponsive,
  // Ended by the program for another reason, or as another view's shared
  // process ended by the back end: the back end cannot tell which.
  kEndedByProgram,
};

// What the back end does about a page whose web process ended.
enum class RecoveryAnswer {
  kReload,   // the page comes back by itself now
  kNotice,   // the window's recovery notice with its reload button
  kNothing,  // the page stays as it is
};

// Why the load of a window's top-level document failed, as the engine tells.
enum class LoadFailure {
  kNetwork,  // nothing answered: no route, refused, name unknown, handshake cut off or timed out
  kCertificate,  // the server's certificate was not accepted
  kOther,        // cancelled, refused by a policy, a scheme or content the engine cannot show
};

// What a page may ask of its window beyond showing itself.
enum class PagePermission {
  kFullscreen,
  kPointerLock,
  kNotifications,
  kGeolocation,
  kCameraOrMicrophone,
  kDeviceInfo,
  kClipboardRead,
  kStorageAccess,  // a frame's cookies and storage in another site's page
  kMediaKeys,      // protected media
  kOther,
};

// What the rules decide for every view, a window's or a pop-up's. Hooks
// receive the address text as the web view reports it; parsing and policy
// belong to the rules.
struct PageHooks {
  std::function<NavigationAnswer(const NavigationRequest& request)> navigation;
  // Allow (true) or deny; `user_gesture`: a click or key of the user started it.
  std::function<bool(std::string_view url, bool user_gesture)> new_window;
  // A navigation answered kOutside, once it is known to be the top-level
  // document's, or one answered kHandOverNow.
  std::function<void(std::string_view url, bool user_gesture)> hand_over;
  // A response to a navigation of the view; `can_show`: the engine can
  // show its type. Unset: kLoad.
  std::function<ResponseAnswer(std::string_view url, bool can_show)> response;
  // A new document of the top-level frame committed, with the address it
  // committed with: from here on it is the page that asks.
  std::function<void(std::string_view url)> document_committed;
  // The user pressed a mouse button or a key in the view: what its page does
  // next may carry a new gesture. Optional for a back end that cannot tell.
  std::function<void()> user_input;
  // Grant (true) or refuse what the page asks; unset refuses everything.
  std::function<bool(PagePermission)> permission;
  // Every download the view starts, asked once at its start. Unset: none.
  DownloadHook download;
  // How long a page may go without answering before the back end ends its
  // web process (and reports kUnresponsive); zero: never.
  std::chrono::seconds unresponsive_limit{0};
  // The page's web process ended. Unset: kNotice.
  std::function<RecoveryAnswer(ProcessEnd why)> process_ended;
  // The text of the recovery notice and of its reload button.
  std::string recovery_notice;
  std::string reload_label;
  // The user brought such a page back by hand.
  std::function<void()> recovered_by_user;
};

// Everything needed to create one window.
struct WindowSpec : PageHooks {
  std::string label;
  Content content;
  std::string title;
  Size inner_size;
  Size min_inner_size;
  Rgba background;
  bool user_zoom = true;
  // Windows given the same name share one zoom level, which the back end
  // keeps across runs: a level set in one applies to the next one opened.
  // Empty: the window starts at 100 % and forgets its level.
  std::string zoom_memory;
  bool close_by_key = false;       // Ctrl+W closes the window
  bool center = false;             // centre on the primary monitor when created
  bool remember_geometry = false;  // restore and save size, position and states
  std::string init_script;         // run at document start of every top-frame document
  // The command bridge exists only in the top-level documents of this origin
  // ("https://host[:port]", as a page serialises its origin) in the window's
  // own view; no other document gets it, nor any sign of it. Empty: none.
  std::string bridge_origin;
  // Run at document start of every top-frame document, after the window's
  // own scripts, also in the pop-ups that run this window's scripts because
  // its pages opened them with a link back to it: what such a pop-up may
  // keep of that link.
  std::string opener_script;
  // The window's pages may run in one web process with the other open windows
  // that allow it, where the platform can share one: a window costs less
  // memory. Each window still has its own scripts, bridge and command checks,
  // and comes back on its own if that process dies.
  bool share_web_process = false;
  std::function<void(std::string_view title)> title_changed;  // document-title hook, optional
  // The top-level document's load of `url` failed: true when the rules show
  // a page of their own instead (the engine then shows none), false for the
  // engine's own behaviour. Optional.
  std::function<bool(std::string_view url, LoadFailure why)> load_failed;
};

// A strip of the window itself above its page, with one button: what the
// program asks of the user there, no page can read or imitate. It stays
// until it is hidden or replaced.
struct Strip {
  std::string text;
  std::string button;
  std::function<void()> pressed;  // on the UI thread; the strip stays
};

// One open window. A handle stays safe to use after its window has closed:
// every operation then fails. Operations are for the UI thread.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual std::optional<std::string> url() const = 0;
  // The address with which the top-level document committed last (a move
  // inside that document does not change it; a load on its way does not
  // either, as the old document still runs until the next one commits);
  // nullopt before the first commit.
  virtual std::optional<std::string> document_url() const = 0;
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
  // A notice of the window itself, outside the page: the page can neither
  // read nor forge it.
  virtual bool show_notice(std::string_view text) = 0;
  // Shows the window's one strip, replacing the one shown.
  virtual bool show_strip(Strip strip) = 0;
  virtual bool hide_strip() = 0;
  // A second strip of the same kind, shown apart from the one above (both
  // may be up at once): the one that says whose page the window shows.
  virtual bool show_page_strip(Strip strip) = 0;
  virtual bool hide_page_strip() = 0;
};

// kClosed comes once the window is gone from the shell's list of windows.
enum class WindowEvent { kFocusGained, kFocusLost, kClosed };

// What a click on a native notification, or on one of its buttons, asks of
// the application. The back end gives it back to the delegate with the
// target text the notification carried, which the rules decode.
enum class NotificationAction {
  kActivate,              // no target: the application is activated
  kOpenConversation,      // target: a conversation id
  kOpenConversationList,  // no target: the list in the main window
  kOpenFile,              // target: a finished download's number
  kShowInFolder,          // target: a finished download's number
  kSignIn,                // no target: the main window on the service, to sign in again
};

struct NotificationButton {
  std::string label;
  NotificationAction action = NotificationAction::kActivate;
  std::string target;
};

// A native notification. One sent with the tag of a notification still
// shown replaces it; the tag also withdraws it.
struct Notification {
  std::string tag;
  std::string title;
  std::string body;
  NotificationAction action = NotificationAction::kActivate;  // a click on it
  std::string target;
  std::vector<NotificationButton> buttons;
};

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
  std::string page_url;  // the address of the sending page
};

// The platform facilities. `post` is the only operation that may be called
// from a thread other than the UI thread.
class Shell {
 public:
  virtual ~Shell() = default;

  virtual Expected<std::shared_ptr<Window>> create_window(WindowSpec spec) = 0;
  virtual std::shared_ptr<Window> find_window(std::string_view label) = 0;
  virtual std::vector<std::shared_ptr<Window>> windows() = 0;

  // Queues a task on the UI thread; false when the event loop is gone.
  virtual bool post(std::function<void()> task) = 0;
  // From the UI thread: runs `task` there once `delay` has passed (never
  // inside this call); false when it cannot be scheduled. A task still
  // waiting when the shell goes is dropped.
  virtual bool post_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;

  virtual bool notify(const Notification& notification) = 0;
  // Removes the notification with this tag if the desktop still shows it.
  virtual bool withdraw_notification(std::string_view tag) = 0;
  // Shows the file in its folder in the file manager, or opens the folder.
  virtual bool show_in_folder(const std::filesystem::path& file) = 0;
  // The count on the application's launcher icon (dock, taskbar); 0 hides it.
  virtual bool set_badge(std::uint32_t count) = 0;
  virtual bool open_external(std::string_view url) = 0;
  // The user's own Downloads folder, made (for the user alone) when it does
  // not exist yet; nullopt when there is none. Never a shared folder.
  virtual std::optional<std::filesystem::path> downloads_dir() = 0;
};

}  // namespace quillora::shell
