// A recording window shell for unit tests: it keeps every call the rules
// make (windows created, titles set, scripts evaluated, notifications,
// launcher badges, withdrawn notifications, files shown in their folder,
// addresses handed out, tasks posted) and lets a test set
// focus, positions, scale factors, addresses and failures.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace quillora::testing {

class FakeWindow : public shell::Window {
 public:
  explicit FakeWindow(shell::WindowSpec s) : spec(std::move(s)) {}

  // What the window was created with, and its state; tests read and set these.
  shell::WindowSpec spec;
  bool open = true;
  std::optional<std::string> current_url;  // nullopt: the address cannot be read
  // The address the document committed with, when a test sets it apart from
  // current_url (a move inside the page, a load on its way).
  std::optional<std::optional<std::string>> committed_url;
  std::vector<std::string> notices;        // the window's own notices, in order
  std::optional<shell::Strip> strip;       // the strip shown now
  std::optional<shell::Strip> page_strip;  // the strip about the page, shown now
  std::optional<bool> is_focused = false;
  std::optional<shell::Point> position = shell::Point{100, 50};
  std::optional<double> scale = 1.0;
  std::string title;
  std::vector<std::string> titles_set;  // every title set, in order
  std::vector<std::string> scripts;     // evaluated scripts, in order
  std::vector<std::string> navigations;
  std::vector<shell::Point> moves;
  std::vector<std::string> actions;  // "unminimize", "show", "focus", in order
  bool fail_operations = false;      // every operation reports failure
  bool fail_scripts = false;         // only evaluate_script reports failure

  std::string label() const override { return spec.label; }
  std::optional<std::string> url() const override { return alive() ? current_url : std::nullopt; }
  std::optional<std::string> document_url() const override {
    if (!alive()) return std::nullopt;
    return committed_url ? *committed_url : current_url;
  }
  std::optional<bool> focused() const override { return alive() ? is_focused : std::nullopt; }
  std::optional<shell::Point> outer_position() const override {
    return alive() ? position : std::nullopt;
  }
  std::optional<double> scale_factor() const override { return alive() ? scale : std::nullopt; }
  bool move_to(shell::Point p) override { return record(moves, p); }
  bool set_title(std::string_view t) override {
    if (!alive()) return false;
    title = std::string(t);
    titles_set.push_back(title);
    return true;
  }
  bool navigate(std::string_view u) override { return record(navigations, std::string(u)); }
  bool evaluate_script(std::string_view s) override {
    return !fail_scripts && record(scripts, std::string(s));
  }
  bool unminimize() override { return record(actions, std::string("unminimize")); }
  bool show() override { return record(actions, std::string("show")); }
  bool focus() override { return record(actions, std::string("focus")); }
  bool show_notice(std::string_view text) override { return record(notices, std::string(text)); }
  bool show_strip(shell::Strip s) override {
    if (!alive()) return false;
    strip = std::move(s);
    return true;
  }
  bool hide_strip() override {
    if (!alive()) return false;
    strip.reset();
    return true;
  }
  bool show_page_strip(shell::Strip s) override {
    if (!alive()) return false;
    page_strip = std::move(s);
    return true;
  }
  bool hide_page_strip() override {
    if (!alive()) return false;
    page_strip.reset();
    return true;
  }

  // The user closes the window: its label is free again.
  void close();

 private:
  bool alive() const { return open && !fail_operations; }
  template <class T>
  bool record(std::vector<T>& log, T value) {
    if (!alive()) return false;
    log.push_back(std::move(value));
    return true;
  }
};

class FakeShell : public shell::Shell {
 public:
  // Windows ever created, in order (closed ones stay here with open == false).
  std::vector<std::shared_ptr<FakeWindow>> created;
  std::deque<std::function<void()>> posted;  // tasks waiting for run_posted()
  struct Delayed {
    std::chrono::milliseconds delay;
    std::function<void()> task;
  };
  std::deque<Delayed> delayed;  // tasks of post_after, oldest first, waiting for run_delayed()
  std::vector<std::pair<std::string, std::string>> notifications;  // title, body
  std::vector<shell::Notification> notification_records;           // the same, whole
  std::vector<std::string> withdrawn;  // tags of withdrawn notifications, in order
  std::vector<std::filesystem::path> shown_in_folder;
  std::vector<std::uint32_t> badges;  // launcher badge counts, in order
  std::vector<std::string> opened_externally;
  std::optional<std::filesystem::path> downloads = std::filesystem::path("/home/user/Downloads");
  std::optional<std::string> fail_create;  // create_window fails with this message
  bool fail_post = false;
  bool fail_notify = false;
  bool fail_badge = false;
  bool fail_open_external = false;

  shell::Expected<std::shared_ptr<shell::Window>> create_window(shell::WindowSpec spec) override {
    if (fail_create) return shell::Error{*fail_create};
    if (find_window(spec.label)) return shell::Error{"a window labelled " + spec.label + " exists"};
    auto w = std::make_shared<FakeWindow>(std::move(spec));
    w->title = w->spec.title;
    if (w->spec.content.kind == shell::Content::Kind::kUrl)
      w->current_url = w->spec.content.address;
    created.push_back(w);
    return std::shared_ptr<shell::Window>(w);
  }
  std::shared_ptr<shell::Window> find_window(std::string_view label) override {
    auto w = fake(label);
    return w;
  }
  std::vector<std::shared_ptr<shell::Window>> windows() override {
    std::vector<std::shared_ptr<shell::Window>> out;
    for (auto& w : created)
      if (w->open) out.push_back(w);
    return out;
  }
  bool post(std::function<void()> task) override {
    if (fail_post) return false;
    posted.push_back(std::move(task));
    return true;
  }
  bool post_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    if (fail_post) return false;
    delayed.push_back({delay, std::move(task)});
    return true;
  }
  bool notify(const shell::Notification& n) override {
    if (fail_notify) return false;
    notifications.emplace_back(n.title, n.body);
    notification_records.push_back(n);
    return true;
  }
  bool withdraw_notification(std::string_view tag) override {
    withdrawn.emplace_back(tag);
    return !fail_notify;
  }
  bool show_in_folder(const std::filesystem::path& file) override {
    shown_in_folder.push_back(file);
    return true;
  }
  bool set_badge(std::uint32_t count) override {
    if (fail_badge) return false;
    badges.push_back(count);
    return true;
  }
  bool open_external(std::string_view url) override {
    opened_externally.emplace_back(url);
    return !fail_open_external;
  }
  std::optional<std::filesystem::path> downloads_dir() override { return downloads; }

  // The open window with this label, as its fake type.
  std::shared_ptr<FakeWindow> fake(std::string_view label) {
    for (auto& w : created)
      if (w->open && w->spec.label == label) return w;
    return nullptr;
  }
  // Runs the oldest delayed task as if its time had come, then the UI-thread
  // tasks queued so far; its delay, or nullopt when none waits.
  std::optional<std::chrono::milliseconds> run_delayed() {
    if (delayed.empty()) return std::nullopt;
    auto next = std::move(delayed.front());
    delayed.pop_front();
    next.task();
    run_posted();
    return next.delay;
  }
  // Runs the queued UI-thread tasks, including those they queue.
  void run_posted() {
    while (!posted.empty()) {
      auto task = std::move(posted.front());
      posted.pop_front();
      task();
    }
  }
};

inline void FakeWindow::close() { open = false; }

// An absolute path on this platform, written as a POSIX one: "/d/x" here,
// "C:/d/x" on Windows. UTF-8, whatever the system's code page.
inline std::filesystem::path absolute_path(std::u8string_view posix) {
#ifdef _WIN32
  return std::filesystem::path(u8"C:" + std::u8string(posix));
#else
  return std::filesystem::path(posix);
#endif
}

// The file URI of such a path: "file:///d/x" here, "file:///C:/d/x" on Windows.
inline std::string file_uri_of(std::string_view posix) {
#ifdef _WIN32
  return "file:///C:" + std::string(posix);
#else
  return "file://" + std::string(posix);
#endif
}

}  // namespace quillora::testing
