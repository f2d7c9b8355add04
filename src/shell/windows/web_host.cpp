#include "shell/windows/web_host.h"

#include <shlwapi.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <utility>

#include "shell/bridge_page.h"
#include "shell/guarded_script.h"
#include "shell/windows/bridge_relay.h"
#include "shell/windows/com_callback.h"
#include "shell/windows/download_start.h"
#include "shell/windows/page_tools.h"
#include "shell/windows/popup_size.h"
#include "shell/windows/start_failure.h"
#include "shell/windows/top_window.h"
#include "shell/windows/view_events.h"
#include "shell/windows/web_environment.h"
#include "shell/windows/webview2_loader.h"
#include "shell/windows/wide_text.h"
#include "shell/windows/window_bars.h"
#include "shell/zoom_record.h"
#include "url/url.h"

namespace quillora::shell::windows {
namespace {

WebStartError start_error(HRESULT hr, std::string detail) {
  return {is_missing_runtime(hr) ? WebStartError::Kind::kNoRuntime : WebStartError::Kind::kOther,
          hr, std::move(detail)};
}

// A dead browser process is remade at most this often by itself; past that
// the windows stay as they are until the program starts again.
class EnvironmentRestarts {
 public:
  bool allow() {
    const auto now = std::chrono::steady_clock::now();
    while (!times_.empty() && now - times_.front() > kPeriod) times_.pop_front();
    if (times_.size() >= kLimit) return false;
    times_.push_back(now);
    return true;
  }

 private:
  static constexpr std::size_t kLimit = 3;
  static constexpr std::chrono::minutes kPeriod{1};
  std::deque<std::chrono::steady_clock::time_point> times_;
};

// Subscribes `f` to an event of `source`; the returned call unsubscribes.
template <class Source, class Handler, class F>
std::function<void()> subscribe(
    Source* source, HRESULT (STDMETHODCALLTYPE Source::*add)(Handler*, EventRegistrationToken*),
    HRESULT (STDMETHODCALLTYPE Source::*remove)(EventRegistrationToken), const IID& iid, F f) {
  EventRegistrationToken token{};
  auto handler = callback<Handler>(iid, std::move(f));
  if (!source || FAILED((source->*add)(handler.get(), &token))) return [] {};
  ComRef<Source> held(source);
  return [held, remove, token] { (held.get()->*remove)(token); };
}

class Host;

// The window's timer for a page that stopped answering.
constexpr UINT_PTR kHangTimer = 1;

// One window of the program: its Win32 window, the controller sized to its
// client area, and the view whose events go to the window's hooks.
class WebWindow final : public Window, public std::enable_shared_from_this<WebWindow> {
 public:
  WebWindow(Host& host, WindowSpec spec) : host_(host), spec_(std::move(spec)) {}
  ~WebWindow() override { detach(); }

  bool open(const std::filesystem::path& geometry_file);
  // Makes the controller and view in the host's environment; `ready` gets the
  // view, or none when it could not be made.
  void attach(std::function<void(ComRef<ICoreWebView2>)> ready = {});
  // Drops the view and its controller with every subscription.
  void detach();
  void load_first();

  std::string label() const override { return spec_.label; }
  std::optional<std::string> url() const override {
    if (!view_) return std::nullopt;
    return taken_text([&](LPWSTR* p) { return view_->get_Source(p); });
  }
  std::optional<std::string> document_url() const override {
    return events_ ? events_->document_url() : std::nullopt;
  }
  std::optional<bool> focused() const override { return top_->focused(); }
  std::optional<Point> outer_position() const override { return top_->outer_position(); }
  std::optional<double> scale_factor() const override { return top_->scale_factor(); }
  bool move_to(Point physical) override { return top_->move_to(physical); }
  bool set_title(std::string_view title) override { return top_->set_title(title); }
  bool navigate(std::string_view address) override {
    if (!view_) {
      first_address_ = std::string(address);
      return true;
    }
    if (events_) events_->program_navigates(address);
    return SUCCEEDED(view_->Navigate(wide(address).c_str()));
  }
  bool evaluate_script(std::string_view script) override {
    // Only into the committed document, and checked again by the page.
    const auto guarded = events_ ? events_->guarded_for_document(script) : std::nullopt;
    return view_ && guarded && SUCCEEDED(view_->ExecuteScript(wide(*guarded).c_str(), nullptr));
  }
  bool unminimize() override { return top_->unminimize(); }
  bool show() override { return top_->show(); }
  bool focus() override { return top_->focus(); }
  bool show_notice(std::string_view text) override {
    if (!bars_ || !top_->alive() || !bars_->show_notice(wide(text))) return false;
    fit_view();
    return true;
  }
  bool show_strip(Strip strip) override {
    if (!bars_ || !top_->alive() ||
        !bars_->show_strip(wide(strip.text), {wide(strip.button), std::move(strip.pressed)})) {
      return false;
    }
    fit_view();
    return true;
  }
  bool hide_strip() override {
    if (!bars_ || !top_->alive()) return false;
    bars_->hide_strip();
    fit_view();
    return true;
  }
  bool show_page_strip(Strip strip) override {
    if (!bars_ || !top_->alive() ||
        !bars_->show_page_strip(wide(strip.text), {wide(strip.button), std::move(strip.pressed)})) {
      return false;
    }
    fit_view();
    return true;
  }
  bool hide_page_strip() override {
    if (!bars_ || !top_->alive()) return false;
    bars_->hide_page_strip();
    fit_view();
    return true;
  }

  const WindowSpec& spec() const { return spec_; }
  // The work area of the window's monitor in 96-DPI units; zero when unknown.
  Size screen_room() const;
  // Why the view could not be made, the last time it could not.
  HRESULT view_failure() const { return view_failure_; }
  // A pop-up of this window's page could not be made: the window says so.
  void tell_no_popup(HRESULT hr);
  // Closed after the caller's event returns, never inside it.
  void close() {
    if (top_ && top_->alive()) PostMessageW(top_->hwnd(), WM_CLOSE, 0, 0);
  }

 private:
  void subscribe_view();
  // Whether the user may zoom the page (Ctrl with plus, minus, 0 or the wheel).
  void set_user_zoom();
  // A named zoom level: set from its file, and each change written to it.
  void keep_zoom(ICoreWebView2Controller* controller);
  // Ctrl+W closes a window whose spec asks for it; find and print keys go
  // to the page's tools.
  void on_key(ICoreWebView2AcceleratorKeyPressedEventArgs* args);
  // The window's bars laid out and the controller in the client area below them.
  void fit_view();
  // The recovery notice; its button carries out `by_hand`.
  void offer_reload(ProcessFailureStep by_hand);
  // The view could not be made: the window says so instead of staying blank.
  void tell_no_view(HRESULT hr);
  void serve_asset(ICoreWebView2WebResourceRequestedEventArgs* args);
  // Whether a request for the program's origin comes from the program's own
  // top-level page.
  bool asked_by_own_page(ICoreWebView2WebResourceRequestedEventArgs* args) const;
  void recover(ProcessFailureStep step);
  void started_download(ICoreWebView2DownloadStartingEventArgs* args);

  Host& host_;
  WindowSpec spec_;
  std::unique_ptr<TopWindow> top_;
  std::unique_ptr<WindowBars> bars_;  // after top_: its controls go before their window
  ComRef<ICoreWebView2Controller> controller_;
  ComRef<ICoreWebView2> view_;
  std::unique_ptr<ViewEvents> events_;
  std::unique_ptr<PageTools> tools_;  // of the view: find and print
  std::vector<std::unique_ptr<ViewEvents>> retired_events_;
  std::vector<std::function<void()>> unsubscribe_;
  std::optional<std::string> first_address_;
  std::vector<std::unique_ptr<RunningDownload>> downloads_;
  std::uint64_t attachment_ = 0;  // which attach() a controller's completion belongs to
  HRESULT view_failure_ = E_FAIL;
};

class Host final : public WebHost {
 public:
  Host(const WebHostSettings& settings, EnvironmentFactory factory,
       ComRef<ICoreWebView2Environment> environment)
      : settings_(settings), factory_(std::move(factory)), environment_(std::move(environment)) {}
  ~Host() override {
    // The windows go first, telling nobody.
    settings_.delegate = nullptr;
    auto windows = std::move(windows_);
    windows.clear();
    closed_.clear();
  }

  Expected<std::shared_ptr<Window>> create_window(WindowSpec spec) override {
    auto window = make(std::move(spec));
    if (!window) return Error{"la ventana no se pudo crear"};
    window->attach();
    window->load_first();
    return std::shared_ptr<Window>(std::move(window));
  }
  std::shared_ptr<Window> find_window(std::string_view label) override {
    for (const auto& w : windows_) {
      if (w->label() == label) return w;
    }
    return nullptr;
  }
  std::vector<std::shared_ptr<Window>> windows() override {
    return {windows_.begin(), windows_.end()};
  }

  std::shared_ptr<WebWindow> make(WindowSpec spec) {
    closed_.clear();
    const std::wstring label = wide(spec.label);
    const bool remember = spec.remember_geometry;
    auto window = std::make_shared<WebWindow>(*this, std::move(spec));
    if (!window->open(remember ? settings_.user_data_folder / (L"geometry-" + label + L".json")
                               : std::filesystem::path())) {
      return nullptr;
    }
    windows_.push_back(window);
    return window;
  }
  // A pop-up the page opened: the rules' hooks for it, the size its page
  // asked for within the opener's screen, or else the opener's size. One
  // that cannot be made is told in the opener's window, and `done` gets no
  // view.
  void make_popup(WebWindow& opener, std::optional<Size> asked,
                  std::function<void(ComRef<ICoreWebView2>)> done) {
    WindowSpec spec;
    if (settings_.delegate) static_cast<PageHooks&>(spec) = settings_.delegate->popup_hooks();
    spec.label = "popup-" + std::to_string(++popups_);
    spec.title = opener.spec().title;
    spec.inner_size = popup_inner_size(asked, opener.spec().inner_size, opener.screen_room());
    spec.min_inner_size = opener.spec().min_inner_size;
    spec.background = opener.spec().background;
    // What the opener's rules let a pop-up keep of its link back to it.
    spec.opener_script = opener.spec().opener_script;
    auto window = make(std::move(spec));
    std::weak_ptr<WebWindow> told = opener.weak_from_this();
    if (!window) {
      if (auto o = told.lock()) o->tell_no_popup(E_FAIL);
      return done({});
    }
    std::weak_ptr<WebWindow> popup = window;
    window->attach([done = std::move(done), told, popup](ComRef<ICoreWebView2> view) {
      if (!view) {
        // An empty window is no pop-up: it goes, and the opener says so.
        auto p = popup.lock();
        if (p) p->close();
        if (auto o = told.lock()) o->tell_no_popup(p ? p->view_failure() : E_FAIL);
      }
      done(std::move(view));
    });
    window->show();
  }
  // A closed window leaves the list; it is released later, never inside its
  // own window procedure.
  void forget(const WebWindow* window) {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
      if (it->get() != window) continue;
      closed_.push_back(std::move(*it));
      windows_.erase(it);
      return;
    }
  }
  void set_delegate(AppDelegate* delegate) override { settings_.delegate = delegate; }
  // Every view died with the browser process: a new environment, and every
  // window's view again in it.
  void recreate_environment() {
    if (remaking_ || !restarts_.allow()) return;
    remaking_ = true;
    for (const auto& w : windows_) w->detach();
    environment_.reset();
    create_environment(factory_, settings_.user_data_folder,
                       [this](ComRef<ICoreWebView2Environment> environment, HRESULT) {
                         remaking_ = false;
                         if (!environment) return;
                         environment_ = std::move(environment);
                         for (const auto& w : windows_) {
                           w->attach();
                           w->load_first();
                         }
                       });
  }

  ICoreWebView2Environment* environment() const { return environment_.get(); }
  const WebHostSettings& settings() const { return settings_; }

 private:
  WebHostSettings settings_;
  EnvironmentFactory factory_;
  ComRef<ICoreWebView2Environment> environment_;
  std::vector<std::shared_ptr<WebWindow>> windows_;
  std::vector<std::shared_ptr<WebWindow>> closed_;
  EnvironmentRestarts restarts_;
  bool remaking_ = false;
  std::uint64_t popups_ = 0;
};

bool WebWindow::open(const std::filesystem::path& geometry_file) {
  TopWindow::Spec spec{wide(spec_.title), spec_.inner_size, spec_.min_inner_size,
                       spec_.background,  spec_.center,     geometry_file};
  TopWindow::Events events;
  events.resized = [this](const RECT&) { fit_view(); };
  events.timer = [this](UINT_PTR id) {
    if (id != kHangTimer) return;
    KillTimer(top_->hwnd(), id);
    if (events_) events_->hang_limit_reached();
  };
  events.command = [this](WORD id) {
    if (bars_ && bars_->command(id)) fit_view();
  };
  events.activated = [this](bool active) {
    if (auto* delegate = host_.settings().delegate) {
      delegate->window_event(*this, active ? WindowEvent::kFocusGained : WindowEvent::kFocusLost);
    }
  };
  events.destroyed = [this] {
    // The window is gone: its view with it, and the host's reference last.
    detach();
    host_.forget(this);
    if (auto* delegate = host_.settings().delegate) {
      delegate->window_event(*this, WindowEvent::kClosed);
    }
  };
  top_ = TopWindow::create(spec, std::move(events));
  if (!top_) return false;
  bars_ = std::make_unique<WindowBars>(top_->hwnd());
  return true;
}

void WebWindow::fit_view() {
  if (!top_ || !top_->alive()) return;
  RECT rest = top_->client_rect();
  if (bars_) rest = bars_->layout(rest, top_->dpi());
  if (controller_) controller_->put_Bounds(rest);
}

void WebWindow::offer_reload(ProcessFailureStep by_hand) {
  // The rules' notice, with the button that brings the page back by hand.
  std::weak_ptr<WebWindow> weak = weak_from_this();
  WindowBars::Action reload{wide(spec_.reload_label), [weak, by_hand] {
                              auto self = weak.lock();
                              if (!self) return;
                              if (self->spec_.recovered_by_user) self->spec_.recovered_by_user();
                              self->recover(by_hand);
                            }};
  if (bars_ && top_->alive() &&
      bars_->show_notice(wide(spec_.recovery_notice), std::move(reload))) {
    fit_view();
  }
}

void WebWindow::attach(std::function<void(ComRef<ICoreWebView2>)> ready) {
  auto* environment = host_.environment();
  if (!environment || !top_ || !top_->alive()) {
    if (ready) ready({});
    return;
  }
  const auto attachment = ++attachment_;
  std::weak_ptr<WebWindow> weak = weak_from_this();
  auto done = callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
      [weak, attachment, ready](HRESULT hr, ICoreWebView2Controller* controller) {
        auto self = weak.lock();
        // A window closed, or a later attach() on its way: this controller is nobody's.
        if (!self || attachment != self->attachment_ || FAILED(hr) || !controller) {
          if (controller) controller->Close();
          if (self && attachment == self->attachment_) self->tell_no_view(FAILED(hr) ? hr : E_FAIL);
          if (ready) ready({});
          return S_OK;
        }
        self->controller_ = ComRef<ICoreWebView2Controller>(controller);
        controller->get_CoreWebView2(self->view_.put());
        if (!self->view_) {
          self->detach();
          self->tell_no_view(E_NOINTERFACE);
          if (ready) ready({});
          return S_OK;
        }
        self->fit_view();
        // The window's colour until the page draws, where the runtime has it;
        // it takes opaque or fully transparent colours only.
        if (auto two =
                self->controller_.query<ICoreWebView2Controller2>(IID_ICoreWebView2Controller2)) {
          const Rgba& c = self->spec_.background;
          two->put_DefaultBackgroundColor(
              COREWEBVIEW2_COLOR{static_cast<BYTE>(c.a == 0 ? 0 : 255), c.r, c.g, c.b});
        }
        controller->put_IsVisible(TRUE);
        self->subscribe_view();
        self->set_user_zoom();
        if (!self->spec_.zoom_memory.empty()) self->keep_zoom(controller);
        self->tools_ = std::make_unique<PageTools>(self->view_.get(), self->host_.environment());
        // The keys come through the controller (the view has the focus);
        // a window with none of its own leaves them all to the runtime.
        if (self->spec_.close_by_key || self->tools_->takes_keys()) {
          WebWindow* window = self.get();
          self->unsubscribe_.push_back(subscribe(
              controller, &ICoreWebView2Controller::add_AcceleratorKeyPressed,
              &ICoreWebView2Controller::remove_AcceleratorKeyPressed,
              IID_ICoreWebView2AcceleratorKeyPressedEventHandler,
              [window](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* a) {
                window->on_key(a);
                return S_OK;
              }));
        }
        if (ready) ready(self->view_);
        return S_OK;
      });
  if (const HRESULT hr = environment->CreateCoreWebView2Controller(top_->hwnd(), done.get());
      FAILED(hr)) {
    if (attachment == attachment_) tell_no_view(hr);
    if (ready) ready({});
  }
}

void WebWindow::set_user_zoom() {
  ComRef<ICoreWebView2Settings> settings;
  if (FAILED(view_->get_Settings(settings.put())) || !settings) return;
  settings->put_IsZoomControlEnabled(spec_.user_zoom ? TRUE : FALSE);
}

void WebWindow::keep_zoom(ICoreWebView2Controller* controller) {
  // Windows of one name share the file: a level set in one is the next one's.
  auto file = host_.settings().user_data_folder / (L"zoom-" + wide(spec_.zoom_memory));
  if (const auto kept = load_zoom(file)) controller->put_ZoomFactor(*kept);
  unsubscribe_.push_back(
      subscribe(controller, &ICoreWebView2Controller::add_ZoomFactorChanged,
                &ICoreWebView2Controller::remove_ZoomFactorChanged,
                IID_ICoreWebView2ZoomFactorChangedEventHandler,
                [file = std::move(file)](ICoreWebView2Controller* sender, IUnknown*) {
                  double level = 1.0;
                  if (SUCCEEDED(sender->get_ZoomFactor(&level))) save_zoom(file, level);
                  return S_OK;
                }));
}

void WebWindow::on_key(ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
  COREWEBVIEW2_KEY_EVENT_KIND kind = COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP;
  UINT key = 0;
  if (FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&key))) return;
  if (kind != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN) return;
  const auto down = [](int k) { return GetKeyState(k) < 0; };
  const bool ctrl = down(VK_CONTROL);
  const bool shift = down(VK_SHIFT);
  const bool alt = down(VK_MENU);
  // Ctrl alone with W: Ctrl+Shift+W and AltGr (Ctrl+Alt) mean something else.
  if (spec_.close_by_key && key == 'W' && ctrl && !shift && !alt) {
    args->put_Handled(TRUE);
    // Closed after the runtime's event returns, never inside it.
    if (top_->alive()) PostMessageW(top_->hwnd(), WM_CLOSE, 0, 0);
    return;
  }
  if (tools_ && tools_->key_down(key, ctrl, shift, alt)) args->put_Handled(TRUE);
}

std::string hresult_text(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  return code;
}

Size WebWindow::screen_room() const {
  if (!top_ || !top_->alive()) return {};
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromWindow(top_->hwnd(), MONITOR_DEFAULTTONEAREST), &info)) return {};
  const double scale = top_->scale_factor();
  if (scale <= 0) return {};
  return {static_cast<int>((info.rcWork.right - info.rcWork.left) / scale),
          static_cast<int>((info.rcWork.bottom - info.rcWork.top) / scale)};
}

void WebWindow::tell_no_popup(HRESULT hr) {
  show_notice("No se pudo abrir la ventana nueva (" + hresult_text(hr) + ").");
}

void WebWindow::tell_no_view(HRESULT hr) {
  view_failure_ = hr;
  const std::string code = hresult_text(hr);
  const std::string text = start_failure_text({StartFailure::Kind::kEnvironment, code});
  if (show_notice(text)) return;
  // No window to tell it in: the start failure's own dialog.
  show_start_failure({StartFailure::Kind::kEnvironment, code});
}

void WebWindow::detach() {
  ++attachment_;
  for (auto& remove : unsubscribe_) remove();
  unsubscribe_.clear();
  downloads_.clear();
  // Kept a while: detach() may be called from inside one of its handlers,
  // and the next view may be made before that handler returns.
  if (events_) retired_events_.push_back(std::move(events_));
  if (retired_events_.size() > 2) retired_events_.erase(retired_events_.begin());
  tools_.reset();
  view_.reset();
  if (controller_) controller_->Close();
  controller_.reset();
}

void WebWindow::load_first() {
  if (!view_) return;
  std::string address = spec_.content.address;
  if (spec_.content.kind == Content::Kind::kAsset) {
    const auto* options = host_.settings().options;
    if (!options) return;
    address = options->asset_scheme + "://" + options->asset_host + "/" +
              std::string(spec_.content.address.starts_with('/') ? spec_.content.address.substr(1)
                                                                 : spec_.content.address);
  }
  if (first_address_) address = *std::exchange(first_address_, std::nullopt);
  if (events_) events_->program_navigates(address);
  view_->Navigate(wide(address).c_str());
}

void WebWindow::subscribe_view() {
  ICoreWebView2* view = view_.get();
  const auto* options = host_.settings().options;
  ViewEvents::Carrier carrier;
  carrier.post_to_page = [view](std::string_view json) {
    view->PostWebMessageAsString(wide(json).c_str());
  };
  carrier.make_popup = [this](std::string_view, std::optional<Size> asked,
                              std::function<void(ComRef<ICoreWebView2>)> done) {
    host_.make_popup(*this, asked, std::move(done));
  };
  carrier.open_in_popup = [this](std::string_view address) {
    host_.make_popup(*this, std::nullopt,
                     [address = std::string(address)](ComRef<ICoreWebView2> popup) {
                       if (popup) popup->Navigate(wide(address).c_str());
                     });
  };
  carrier.recover = [this](ProcessFailureStep step) { recover(step); };
  carrier.load_again = [view](std::string_view address) { view->Navigate(wide(address).c_str()); };
  carrier.wait_for_hang = [this](std::chrono::milliseconds limit) {
    if (top_->alive())
      SetTimer(top_->hwnd(), kHangTimer, static_cast<UINT>(limit.count()), nullptr);
  };
  std::string own_origin;
  if (options && !options->asset_scheme.empty() && !options->asset_host.empty()) {
    own_origin = options->asset_scheme + "://" + options->asset_host;
  }
  events_ = std::make_unique<ViewEvents>(
      spec_, host_.settings().delegate, std::move(carrier),
      options ? CertificateHold(options->service_host, options->trusted_cert_pem)
              : CertificateHold({}, {}),
      std::move(own_origin));
  ViewEvents* events = events_.get();

  auto& out = unsubscribe_;
  out.push_back(subscribe(view, &ICoreWebView2::add_NavigationStarting,
                          &ICoreWebView2::remove_NavigationStarting,
                          IID_ICoreWebView2NavigationStartingEventHandler,
                          [events](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* a) {
                            return events->navigation_starting(a);
                          }));
  out.push_back(subscribe(view, &ICoreWebView2::add_FrameNavigationStarting,
                          &ICoreWebView2::remove_FrameNavigationStarting,
                          IID_ICoreWebView2NavigationStartingEventHandler,
                          [events](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* a) {
                            return events->frame_navigation_starting(a);
                          }));
  out.push_back(subscribe(
      view, &ICoreWebView2::add_ContentLoading, &ICoreWebView2::remove_ContentLoading,
      IID_ICoreWebView2ContentLoadingEventHandler,
      [events](ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs* a) {
        const std::string source = taken_text([&](LPWSTR* p) { return sender->get_Source(p); });
        return events->content_loading(a, source);
      }));
  out.push_back(subscribe(view, &ICoreWebView2::add_NavigationCompleted,
                          &ICoreWebView2::remove_NavigationCompleted,
                          IID_ICoreWebView2NavigationCompletedEventHandler,
                          [events](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* a) {
                            return events->navigation_completed(a);
                          }));
  out.push_back(subscribe(view, &ICoreWebView2::add_WebMessageReceived,
                          &ICoreWebView2::remove_WebMessageReceived,
                          IID_ICoreWebView2WebMessageReceivedEventHandler,
                          [events](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* a) {
                            return events->web_message_received(a);
                          }));
  out.push_back(subscribe(view, &ICoreWebView2::add_NewWindowRequested,
                          &ICoreWebView2::remove_NewWindowRequested,
                          IID_ICoreWebView2NewWindowRequestedEventHandler,
                          [events](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* a) {
                            return events->new_window_requested(a);
                          }));
  out.push_back(subscribe(view, &ICoreWebView2::add_PermissionRequested,
                          &ICoreWebView2::remove_PermissionRequested,
                          IID_ICoreWebView2PermissionRequestedEventHandler,
                          [events](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* a) {
                            return events->permission_requested(a);
                          }));
  out.push_back(subscribe(view, &ICoreWebView2::add_ProcessFailed,
                          &ICoreWebView2::remove_ProcessFailed,
                          IID_ICoreWebView2ProcessFailedEventHandler,
                          [events](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* a) {
                            return events->process_failed(a);
                          }));
  out.push_back(subscribe(
      view, &ICoreWebView2::add_DocumentTitleChanged, &ICoreWebView2::remove_DocumentTitleChanged,
      IID_ICoreWebView2DocumentTitleChangedEventHandler, [this](ICoreWebView2* sender, IUnknown*) {
        if (spec_.title_changed) {
          spec_.title_changed(taken_text([&](LPWSTR* p) { return sender->get_DocumentTitle(p); }));
        }
        return S_OK;
      }));
  // The program's own origin, served from memory for every kind of request
  // source where the runtime can tell them (frames of other origins included).
  if (options && options->serve_asset) {
    const std::wstring filter = wide(options->asset_scheme + "://" + options->asset_host + "/*");
    if (auto kinds = view_.query<ICoreWebView2_22>(IID_ICoreWebView2_22)) {
      kinds->AddWebResourceRequestedFilterWithRequestSourceKinds(
          filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
          COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
    } else {
      view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    }
    out.push_back(subscribe(view, &ICoreWebView2::add_WebResourceRequested,
                            &ICoreWebView2::remove_WebResourceRequested,
                            IID_ICoreWebView2WebResourceRequestedEventHandler,
                            [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* a) {
                              serve_asset(a);
                              return S_OK;
                            }));
  }
  // Newer events: an older runtime has none of these interfaces.
  if (auto four = view_.query<ICoreWebView2_4>(IID_ICoreWebView2_4)) {
    out.push_back(subscribe(four.get(), &ICoreWebView2_4::add_DownloadStarting,
                            &ICoreWebView2_4::remove_DownloadStarting,
                            IID_ICoreWebView2DownloadStartingEventHandler,
                            [this](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* a) {
                              started_download(a);
                              return S_OK;
                            }));
  }
  if (auto fourteen = view_.query<ICoreWebView2_14>(IID_ICoreWebView2_14)) {
    out.push_back(subscribe(
        fourteen.get(), &ICoreWebView2_14::add_ServerCertificateErrorDetected,
        &ICoreWebView2_14::remove_ServerCertificateErrorDetected,
        IID_ICoreWebView2ServerCertificateErrorDetectedEventHandler,
        [events](ICoreWebView2*, ICoreWebView2ServerCertificateErrorDetectedEventArgs* a) {
          return events->server_certificate_error(a);
        }));
  }
  if (auto eighteen = view_.query<ICoreWebView2_18>(IID_ICoreWebView2_18)) {
    out.push_back(
        subscribe(eighteen.get(), &ICoreWebView2_18::add_LaunchingExternalUriScheme,
                  &ICoreWebView2_18::remove_LaunchingExternalUriScheme,
                  IID_ICoreWebView2LaunchingExternalUriSchemeEventHandler,
                  [](ICoreWebView2*, ICoreWebView2LaunchingExternalUriSchemeEventArgs* a) {
                    return ViewEvents::launching_external_scheme(a);
                  }));
  }
  // The bridge, both halves, only in the service's own top-level documents
  // without an opener: the runtime runs added scripts in every frame and
  // every document, so each carries its own check. The relay goes first.
  // A pop-up's spec names no bridge origin: it gets neither.
  for (const std::string& script :
       {only_in_documents_of(spec_.bridge_origin, kBridgeRelayScript),
        only_in_documents_of(spec_.bridge_origin, page_bridge_script())}) {
    if (!script.empty()) view->AddScriptToExecuteOnDocumentCreated(wide(script).c_str(), nullptr);
  }
  // The page's script in the top frame only.
  if (!spec_.init_script.empty()) {
    view->AddScriptToExecuteOnDocumentCreated(wide(top_frame_script(spec_.init_script)).c_str(),
                                              nullptr);
  }
  // A pop-up carries its opener's (see make_popup).
  if (!spec_.opener_script.empty()) {
    view->AddScriptToExecuteOnDocumentCreated(wide(top_frame_script(spec_.opener_script)).c_str(),
                                              nullptr);
  }
}

bool WebWindow::asked_by_own_page(ICoreWebView2WebResourceRequestedEventArgs* args) const {
  // The runtime names the kind of source (a document, or a worker that runs
  // apart from any) but not which document asked: the program's pages have
  // no workers, and a document asks while the window's top document is one
  // of the program's own pages, or the program's navigation to one is on
  // its way. No frame is ever one of them (view_events.h).
  if (auto two = ComRef<ICoreWebView2WebResourceRequestedEventArgs>(args)
                     .query<ICoreWebView2WebResourceRequestedEventArgs2>(
                         IID_ICoreWebView2WebResourceRequestedEventArgs2)) {
    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kind =
        COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE;
    if (FAILED(two->get_RequestedSourceKind(&kind)) ||
        kind != COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT) {
      return false;
    }
  }
  return events_ && events_->serves_own_origin();
}

void WebWindow::serve_asset(ICoreWebView2WebResourceRequestedEventArgs* args) {
  const auto* options = host_.settings().options;
  auto* environment = host_.environment();
  ComRef<ICoreWebView2WebResourceRequest> request;
  if (!options || !environment || FAILED(args->get_Request(request.put())) || !request) return;
  const auto address = url::parse(taken_text([&](LPWSTR* p) { return request->get_Uri(p); }));
  ComRef<ICoreWebView2WebResourceResponse> response;
  // Only the one local origin is ours; anything else of the scheme is not found.
  if (!address || address->scheme != options->asset_scheme ||
      address->host != options->asset_host) {
    environment->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"", response.put());
  } else if (!asked_by_own_page(args)) {
    environment->CreateWebResourceResponse(nullptr, 403, L"Forbidden", L"", response.put());
  } else {
    try {
      // Served anew each time: an HTML page's policy carries a fresh nonce.
      const AssetResponse asset = options->serve_asset(address->pathname());
      std::wstring headers = L"Content-Type: " + wide(asset.content_type);
      if (asset.content_security_policy) {
        headers += L"\r\nContent-Security-Policy: " + wide(*asset.content_security_policy);
      }
      IStream* body = SHCreateMemStream(reinterpret_cast<const BYTE*>(asset.body.data()),
                                        static_cast<UINT>(asset.body.size()));
      environment->CreateWebResourceResponse(body, 200, L"OK", headers.c_str(), response.put());
      if (body) body->Release();
    } catch (const std::exception&) {
      environment->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"", response.put());
    }
  }
  if (response) args->put_Response(response.get());
}

void WebWindow::recover(ProcessFailureStep step) {
  switch (step) {
    case ProcessFailureStep::kNothing:
      return;
    case ProcessFailureStep::kOfferReload:
      offer_reload(ProcessFailureStep::kReloadView);
      return;
    case ProcessFailureStep::kOfferNewView:
      // The page still runs; only the user's reload ends it.
      offer_reload(ProcessFailureStep::kRecreateView);
      return;
    case ProcessFailureStep::kReloadView:
      if (view_ && SUCCEEDED(view_->Reload()) && events_) events_->view_restored();
      return;
    case ProcessFailureStep::kRecreateView: {
      // The page the user was on, in a new view.
      auto address = document_url();
      detach();
      if (address) first_address_ = std::move(address);
      std::weak_ptr<WebWindow> weak = weak_from_this();
      attach([weak](ComRef<ICoreWebView2> view) {
        if (auto self = weak.lock(); self && view) self->load_first();
      });
      return;
    }
    case ProcessFailureStep::kRecreateEnvironment:
      host_.recreate_environment();
      return;
  }
}

void WebWindow::started_download(ICoreWebView2DownloadStartingEventArgs* args) {
  ComRef<ICoreWebView2DownloadOperation> operation;
  if (FAILED(args->get_DownloadOperation(operation.put())) || !operation) return;
  const std::string address = taken_text([&](LPWSTR* p) { return operation->get_Uri(p); });
  // The user asked for it when the navigation that led to it was theirs.
  const bool gesture = events_ && events_->user_gesture_for(address);
  auto running = start_download(
      spec_.download, args,
      DownloadStart{address, gesture, events_ ? events_->document_url() : std::nullopt});
  if (!running) return;
  RunningDownload* download = running.get();
  downloads_.push_back(std::move(running));
  auto stop = std::make_shared<std::function<void()>>();
  *stop = subscribe(operation.get(), &ICoreWebView2DownloadOperation::add_StateChanged,
                    &ICoreWebView2DownloadOperation::remove_StateChanged,
                    IID_ICoreWebView2StateChangedEventHandler,
                    [this, download, stop](ICoreWebView2DownloadOperation* sender, IUnknown*) {
                      COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
                      sender->get_State(&state);
                      if (download->state_changed(state)) {
                        std::erase_if(downloads_,
                                      [download](const auto& d) { return d.get() == download; });
                      }
                      return S_OK;
                    });
}

}  // namespace

void start_web_host_with(EnvironmentFactory factory, const WebHostSettings& settings,
                         WebHostReady done) {
  auto kept = std::make_shared<EnvironmentFactory>(factory);
  create_environment(
      factory, settings.user_data_folder,
      [settings, kept, done](ComRef<ICoreWebView2Environment> environment, HRESULT hr) {
        if (!environment) {
          auto error = start_error(hr, "");
          done(nullptr, &error);
          return;
        }
        done(std::make_unique<Host>(settings, *kept, std::move(environment)), nullptr);
      });
}

void start_web_host(const WebHostSettings& settings, WebHostReady done) {
  std::unique_ptr<WebView2Loader> loader;
  const HRESULT hr = WebView2Loader::load(settings.loader_dll, loader);
  if (FAILED(hr)) {
    auto error = start_error(hr, "WebView2Loader.dll");
    done(nullptr, &error);
    return;
  }
  // The loader stays loaded as long as the factory that calls into it.
  std::shared_ptr<WebView2Loader> shared(std::move(loader));
  start_web_host_with(
      [shared](PCWSTR, PCWSTR user_data, ICoreWebView2EnvironmentOptions* options,
               ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed) {
        return shared->create_environment(user_data, options, completed);
      },
      settings, std::move(done));
}

}  // namespace quillora::shell::windows
