// The web host on a stand-in runtime: a real Win32 window per view, the
// controller in its client area, the view's events subscribed and dropped
// with the window, the page's scripts, and process failures carried out.
#include "shell/windows/web_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/zoom_record.h"
#include "stand_in_args.h"
#include "stand_in_view.h"

namespace quillora::shell::windows {
namespace {

using testing::Controller;
using testing::Environment;
using testing::View;

// A runtime whose environments the test keeps, each answered at once.
struct Runtime {
  // Holds a reference to each environment made, oldest first, so a test can count the restarts and
  // still inspect the first environment after another has replaced it.
  std::vector<ComRef<Environment>> environments;
  // Read on each factory call, not when the factory is made. A failure code makes the call fail
  // with it; a success code makes a new environment.
  HRESULT result = S_OK;
  // Chooses the route of a failure: true reports it through the completion while the call returns
  // S_OK, false returns it and never invokes the completion. It has no effect while result is a
  // success.
  bool through_completion = true;

  // The lambda captures this, so the Runtime must stay where it is for as long as the host may ask
  // for another environment. The tests declare it before their Started, which therefore goes
  // first.
  EnvironmentFactory factory() {
    return [this](PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
      if (FAILED(result)) {
        if (!through_completion) return result;
        done->Invoke(result, nullptr);
        return S_OK;
      }
      auto* environment = new Environment();
      // The environment is in the list before the completion runs, so whatever the host does from
      // inside the completion already happens on a recorded environment.
      environments.push_back(ComRef<Environment>::adopt(environment));
      done->Invoke(S_OK, environment);
      return S_OK;
    };
  }
};

// The outcome of one start. The error is stored as a copy because the callback only gets a pointer
// to it, and host owns the running host, so the host ends with this value.
struct Started {
  std::unique_ptr<WebHost> host;
  std::optional<WebStartError> error;
};

// Works without waiting because Runtime answers inside the factory call, so the callback has
// filled started before the return. options goes in by address, so each test keeps its RunOptions
// in a local declared before the Started.
Started start(Runtime& runtime, const RunOptions& options) {
  WebHostSettings settings;
  settings.user_data_folder = L"C:\\perfil";
  settings.options = &options;
  Started started;
  start_web_host_with(runtime.factory(), settings,
                      [&](std::unique_ptr<WebHost> host, const WebStartError* error) {
                        started.host = std::move(host);
                        if (error) started.error = *error;
                      });
  return started;
}

RunOptions local_origin() {
  RunOptions options;
  options.asset_scheme = "quillora";
  options.asset_host = "app";
  options.serve_asset = [](std::string_view) { return AssetResponse{"<p>", "text/html", {}}; };
  return options;
}

// The title is also what the tests give FindWindowW to get the HWND, so each test passes its own.
// Where a test opens a second window from a spec like this, it first sets another label, as this
// one is fixed to "main".
WindowSpec main_window(std::string title) {
  WindowSpec spec;
  spec.label = "main";
  spec.title = std::move(title);
  spec.content = Content::asset("start.html");
  spec.inner_size = {640, 480};
  spec.init_script = "window.startPage();";
  spec.bridge_origin = "https://svc.example";
  return spec;
}

// The runtime starts a navigation of the view's top document: whether the
// host cancelled it.
bool navigation_starts(View* view, const std::string& uri, UINT64 id) {
  auto* handler = view->handler<ICoreWebView2NavigationStartingEventHandler>("NavigationStarting");
  // A view without this handler cancels nothing, so the answer is false.
  if (!handler) return false;
  auto* args = new testing::NavigationStarting(uri, id);
  handler->Invoke(view, args);
  // The handler leaves its verdict in args, which has to be read before Release gives up the
  // reference that keeps args alive.
  const bool cancelled = args->cancel;
  args->Release();
  return cancelled;
}

// The view's top document of navigation `id` commits at `uri`.
void commits(View* view, const std::string& uri, UINT64 id) {
  auto* handler = view->handler<ICoreWebView2ContentLoadingEventHandler>("ContentLoading");
  // A failed ASSERT returns from this helper only; the calling test runs on, already marked as
  // failed. It also needs the helper to return void.
  ASSERT_TRUE(handler);
  // The address is set before the event, so a handler that asks the view for its source gets the
  // document just committed and not the one before.
  view->source = uri;
  auto* args = new testing::ContentLoading(id, false);
  handler->Invoke(view, args);
  args->Release();
}

// The runtime reports a failed process of the window's newest view.
void fail(Runtime& runtime, COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  // After a browser restart this is the view in the new environment, and after a hung page was
  // ended it is the replacement in the same one. Both lists must hold something, since back() on
  // an empty vector is undefined.
  View* view = runtime.environments.back()->controllers.back()->view;
  auto* handler = view->handler<ICoreWebView2ProcessFailedEventHandler>("ProcessFailed");
  ASSERT_TRUE(handler);
  // As the runtime does, the handler is held while it runs.
  handler->AddRef();
  auto* args = new testing::ProcessFailed(kind);
  // When the browser process exits, the host drops this very subscription while Invoke is still
  // running. Without the extra reference the handler could be destroyed under its own call.
  handler->Invoke(view, args);
  args->Release();
  handler->Release();
}

// A child control of `window` with this class and text, shown or not.
HWND control(HWND window, const wchar_t* kind, const wchar_t* text) {
  // Looks through the direct children from the first one on and gives null when none matches.
  // Hidden controls are found too, which is why shown asks separately. The text is part of the
  // search, so a control whose text was replaced is no longer found by the old one.
  return FindWindowExW(window, nullptr, kind, text);
}
bool shown(HWND control) {
  // Reads the control's own style bit, because IsWindowVisible would also answer false when a
  // parent is hidden. A null control counts as not shown, so a check for "not shown" holds both
  // for a hidden control and for one that was never made.
  return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
}
// What a click on `button` tells its window.
void click(HWND window, HWND button) {
  ASSERT_TRUE(button);
  // Sent and not posted, so the window has dealt with the click when this returns. The message has
  // the form a real button uses: its id in the low word, BN_CLICKED in the high word and its
  // handle in the last parameter.
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}
// The bottom edge of a control, in its window's client coordinates.
LONG bottom_in(HWND window, HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  // GetWindowRect answers in screen coordinates. Mapping from null, the screen, converts the
  // rectangle as two corner points, hence the 2, and the result can be compared with the
  // controller's bounds.
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
  return rect.bottom;
}

// Handles the thread's messages (timers among them) until `done` or `ms` pass.
template <class Done>
bool pump_until(Done done, DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  while (!done() && GetTickCount() < end) {
    MSG message;
    // Empties the queue on each round before sleeping. done is asked only between rounds, so
    // several messages may be handled after the one that made it true.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  }
  // Asked once more after the deadline, so a condition met in the last round still counts. With a
  // done that is always false, the call is a plain wait of ms during which messages keep being
  // handled.
  return done();
}

// Crosses two error codes with the two routes a failure can take. The route must make no
// difference: a missing file means there is no runtime and gives kNoRuntime, access denied gives
// kOther, and the HRESULT is passed on unchanged in all four rows.
TEST(WebHost, EachWayTheEnvironmentFailsIsToldApart) {
  struct Case {
    HRESULT result;
    bool through_completion;
    WebStartError::Kind kind;
  } cases[] = {
      {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), true, WebStartError::Kind::kNoRuntime},
      {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), false, WebStartError::Kind::kNoRuntime},
      {E_ACCESSDENIED, true, WebStartError::Kind::kOther},
      {E_ACCESSDENIED, false, WebStartError::Kind::kOther},
  };
  const auto options = local_origin();
  for (const auto& c : cases) {
    Runtime runtime;
    // Both fields have to be set before start, which calls the factory and gets its answer before
    // it returns.
    runtime.result = c.result;
    runtime.through_completion = c.through_completion;
    auto started = start(runtime, options);
    EXPECT_FALSE(started.host);
    ASSERT_TRUE(started.error);
    EXPECT_EQ(started.error->kind, c.kind);
    EXPECT_EQ(started.error->hresult, c.result);
  }
}

TEST(WebHost, AWindowsViewFillsItsClientAreaWithItsScriptsAndLetsGoOfEverythingWhenItCloses) {
  Runtime runtime;
  const auto options = local_origin();
  auto started = start(runtime, options);
  ASSERT_TRUE(started.host);
  auto window = started.host->create_window(main_window("Quillora prueba cierre"));
  ASSERT_TRUE(window);
  ASSERT_EQ(runtime.environments.size(), 1u);
  ASSERT_EQ(runtime.environments[0]->controllers.size(), 1u);
  Controller* controller = runtime.environments[0]->controllers[0];
  View* view = controller->view;

  HWND hwnd = FindWindowW(nullptr, L"Quillora prueba cierre");
  ASSERT_TRUE(hwnd);
  EXPECT_EQ(controller->parent, hwnd);
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_TRUE(EqualRect(&controller->bounds, &client));
  // Two empty rectangles would also compare equal, so this makes sure the view has a real size.
  EXPECT_GT(controller->bounds.right, 0);
  EXPECT_TRUE(controller->visible);
  // Content::asset("start.html") became a full address from the run options: scheme quillora, host
  // app, then the path.
  EXPECT_EQ(view->navigations, std::vector<std::string>{"quillora://app/start.html"});
  // The local origin for every request, through the filter an older runtime has.
  EXPECT_EQ(view->filters, std::vector<std::string>{"quillora://app/*"});
  // The bridge's relay and page half, each only in the service's top-level
  // documents without an opener, then the page's script in the top frame.
  ASSERT_EQ(view->added_scripts.size(), 3u);
  EXPECT_NE(view->added_scripts[0].find("quillora-bridge-request"), std::string::npos);
  EXPECT_NE(view->added_scripts[0].find("webview.postMessage"), std::string::npos);
  EXPECT_NE(view->added_scripts[1].find("Object.defineProperty(window, \"__shellBridge\""),
            std::string::npos);
  for (int i : {0, 1}) {
    // The very beginning of the script is compared, so no statement of the bridge can run ahead of
    // the guard. In a frame, in a window with an opener or on another origin, the function returns
    // at once.
    EXPECT_TRUE(view->added_scripts[i].starts_with(
        "(() => {\nif (!(window === window.top && !window.opener && "
        "location.origin === \"https://svc.example\")) return;\n"))
        << view->added_scripts[i];
  }
  EXPECT_NE(view->added_scripts[2].find("window.startPage();"), std::string::npos);
  EXPECT_NE(view->added_scripts[2].find("window.top"), std::string::npos);
  for (const char* event : {"NavigationStarting", "FrameNavigationStarting", "ContentLoading",
                            "NavigationCompleted", "WebMessageReceived", "NewWindowRequested",
                            "PermissionRequested", "ProcessFailed", "WebResourceRequested"}) {
    // Asking for IUnknown finds a handler of whatever type, so one loop can cover all the events.
    EXPECT_TRUE(view->handler<IUnknown>(event)) << event << " is not subscribed";
  }
  // A script for the page before any document committed goes nowhere.
  EXPECT_FALSE(window.value()->evaluate_script("1"));
  // The refusal is complete: the caller gets false and nothing was handed to the view.
  EXPECT_TRUE(view->executed.empty());

  // Counted now, because handlers is empty after the close. Comparing the count with removals then
  // shows that each subscription was really removed and not just forgotten.
  const auto subscribed = view->handlers.size();
  // SendMessageW returns after the window procedure has run, so the checks below need no message
  // pump: by then the window is destroyed, the controller closed and the host's list empty.
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(view->handlers.empty());
  EXPECT_EQ(view->removals, static_cast<int>(subscribed));
  EXPECT_EQ(controller->closed, 1);
  EXPECT_TRUE(started.host->windows().empty());
  EXPECT_FALSE(started.host->find_window("main"));
}

TEST(WebHost, ProcessFailuresAreCarriedOutAndTheBrowsersRestartsAreLimited) {
  Runtime runtime;
  const auto options = local_origin();
  auto started = start(runtime, options);
  ASSERT_TRUE(started.host);
  auto spec = main_window("Quillora prueba procesos");
  spec.process_ended = [](ProcessEnd) { return RecoveryAnswer::kReload; };
  auto window = started.host->create_window(spec);
  ASSERT_TRUE(window);
  // The local lambda hides the helper of the same name, so its body has to say windows::fail; a
  // plain fail would name the lambda itself inside its own initializer.
  auto fail = [&](COREWEBVIEW2_PROCESS_FAILED_KIND kind) { windows::fail(runtime, kind); };

  // The page's process died: the same view loads it again.
  fail(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  EXPECT_EQ(runtime.environments[0]->controllers[0]->view->reloads, 1);

  // The browser died: a new environment, the window's view made in it and
  // loaded, the dead view's events all dropped.
  View* dead = runtime.environments[0]->controllers[0]->view;
  // The views of an environment share its browser process, so when that exits a reload in place is
  // not possible. The old controller is closed and both environment and view are made again.
  fail(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
  ASSERT_EQ(runtime.environments.size(), 2u);
  EXPECT_TRUE(dead->handlers.empty());
  EXPECT_EQ(runtime.environments[0]->controllers[0]->closed, 1);
  ASSERT_EQ(runtime.environments[1]->controllers.size(), 1u);
  EXPECT_EQ(runtime.environments[1]->controllers[0]->view->navigations,
            std::vector<std::string>{"quillora://app/start.html"});

  // A browser that keeps dying is remade a few times, then left alone.
  for (int i = 0; i < 5; ++i) fail(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
  // The start and the restart above made two environments. The first two passes of the loop make
  // the third and the fourth, and the other three make none, so this run gets three restarts in
  // all.
  EXPECT_EQ(runtime.environments.size(), 4u);
}

TEST(WebHost, TheNoticeAndTheStripAreTheWindowsOwnControlsAboveItsView) {
  Runtime runtime;
  const auto options = local_origin();
  auto started = start(runtime, options);
  ASSERT_TRUE(started.host);
  auto window = started.host->create_window(main_window("Quillora prueba avisos"));
  ASSERT_TRUE(window);
  Controller* controller = runtime.environments[0]->controllers[0];
  HWND hwnd = FindWindowW(nullptr, L"Quillora prueba avisos");
  ASSERT_TRUE(hwnd);
  RECT client{};
  GetClientRect(hwnd, &client);
  // The starting point for the measurements below: with neither bar shown, the view covers the
  // client area exactly.
  ASSERT_TRUE(EqualRect(&controller->bounds, &client));

  // The notice: a line above the view, which gives up its height.
  ASSERT_TRUE(window.value()->show_notice("Aviso de prueba"));
  HWND notice = control(hwnd, L"Static", L"Aviso de prueba");
  ASSERT_TRUE(shown(notice));
  // The view's top edge started at 0, so its new position is the height of the notice.
  const LONG notice_height = controller->bounds.top;
  EXPECT_GT(notice_height, 0);
  EXPECT_EQ(bottom_in(hwnd, notice), notice_height);
  EXPECT_EQ(controller->bounds.bottom, client.bottom);
  EXPECT_EQ(controller->bounds.left, client.left);
  EXPECT_EQ(controller->bounds.right, client.right);

  // The strip below it; its button calls its action and the strip stays.
  int pressed = 0;
  ASSERT_TRUE(window.value()->show_strip({"Una franja", "Hacer", [&] { ++pressed; }}));
  HWND strip = control(hwnd, L"Static", L"Una franja");
  ASSERT_TRUE(shown(strip));
  // Now the height of notice and strip together. The strip's bottom edge must land here too, which
  // shows the view begins right below it with no gap or overlap.
  const LONG both = controller->bounds.top;
  EXPECT_GT(both, notice_height);
  EXPECT_EQ(bottom_in(hwnd, strip), both);
  click(hwnd, control(hwnd, L"Button", L"Hacer"));
  EXPECT_EQ(pressed, 1);
  EXPECT_TRUE(shown(strip));
  EXPECT_EQ(controller->bounds.top, both);

  // A newer strip replaces the text and the action.
  ASSERT_TRUE(window.value()->show_strip({"Otra franja", "Otra", [&] { pressed += 10; }}));
  // The top edge has not moved, so the new text took the old strip's place and was not stacked
  // under it.
  EXPECT_EQ(controller->bounds.top, both);
  click(hwnd, control(hwnd, L"Button", L"Otra"));
  // 1 from the first action plus 10 from the second. Had the old action run again beside the new
  // one this would be 12, and had it run alone, 2.
  EXPECT_EQ(pressed, 11);

  // The notice's close button hides it alone; hiding the strip gives the
  // view the whole client area back.
  click(hwnd, control(hwnd, L"Button", L"\u00D7"));
  EXPECT_FALSE(shown(notice));
  // What is left is the strip's height alone: the view moves up by the notice's share and no more.
  EXPECT_EQ(controller->bounds.top, both - notice_height);
  ASSERT_TRUE(window.value()->hide_strip());
  EXPECT_FALSE(shown(control(hwnd, L"Static", L"Otra franja")));
  EXPECT_TRUE(EqualRect(&controller->bounds, &client));

  // A closed window shows nothing.
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  // The caller's window object outlives the HWND. After the close its methods answer false instead
  // of acting on a window that is gone.
  EXPECT_FALSE(window.value()->show_notice("tarde"));
  EXPECT_FALSE(window.value()->show_strip({"tarde", "no", [] {}}));
  EXPECT_FALSE(window.value()->hide_strip());
}

TEST(WebHost, ACrashTheRulesLeaveToTheUserShowsTheRecoveryNoticeWhoseButtonReloads) {
  Runtime runtime;
  const auto options = local_origin();
  auto started = start(runtime, options);
  ASSERT_TRUE(started.host);
  auto spec = main_window("Quillora prueba recuperar");
  std::vector<ProcessEnd> ended;
  spec.process_ended = [&](ProcessEnd why) {
    ended.push_back(why);
    // With kNotice the host does not reload by itself. It shows recovery_notice beside a button
    // named by reload_label and leaves the next step to the click.
    return RecoveryAnswer::kNotice;
  };
  spec.recovery_notice = "La página dejó de funcionar.";
  spec.reload_label = "Volver a cargar";
  int recovered = 0;
  spec.recovered_by_user = [&] { ++recovered; };
  auto window = started.host->create_window(spec);
  ASSERT_TRUE(window);
  Controller* controller = runtime.environments[0]->controllers[0];
  HWND hwnd = FindWindowW(nullptr, L"Quillora prueba recuperar");
  ASSERT_TRUE(hwnd);
  RECT client{};
  GetClientRect(hwnd, &client);

  fail(runtime, COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  // The rule is asked once, and an exited render process reaches it as kCrashed.
  EXPECT_EQ(ended, std::vector<ProcessEnd>{ProcessEnd::kCrashed});
  EXPECT_EQ(controller->view->reloads, 0) << "the user decides";
  // The spec gives this text as UTF-8 and the control holds UTF-16, so the accented letters must
  // survive the conversion: U+00E1 and U+00F3, written here as escapes.
  EXPECT_TRUE(shown(control(hwnd, L"Static", L"La p\u00E1gina dej\u00F3 de funcionar.")));
  EXPECT_GT(controller->bounds.top, 0);
  EXPECT_EQ(recovered, 0);

  click(hwnd, control(hwnd, L"Button", L"Volver a cargar"));
  // The click does three things: it tells the program once, reloads the same view, and removes the
  // notice so that the view has the whole client area again.
  EXPECT_EQ(recovered, 1);
  EXPECT_EQ(controller->view->reloads, 1);
  EXPECT_FALSE(shown(control(hwnd, L"Static", L"La p\u00E1gina dej\u00F3 de funcionar.")));
  EXPECT_TRUE(EqualRect(&controller->bounds, &client));
}

TEST(WebHost, AHungPageIsEndedOnlyWhenItsLimitRunsOutWithoutAnAnswer) {
  Runtime runtime;
  const auto options = local_origin();
  auto started = start(runtime, options);
  ASSERT_TRUE(started.host);
  auto spec = main_window("Quillora prueba cuelgue");
  spec.unresponsive_limit = std::chrono::seconds(1);
  std::vector<ProcessEnd> ended;
  spec.process_ended = [&](ProcessEnd why) {
    ended.push_back(why);
    return RecoveryAnswer::kReload;
  };
  ASSERT_TRUE(started.host->create_window(spec));
  // A reference to the live list, so the test sees it grow when a hung view is replaced.
  auto& controllers = runtime.environments[0]->controllers;

  // Reported, then not answering: ended once the limit has passed, a new
  // view in its place.
  fail(runtime, COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
  EXPECT_TRUE(ended.empty()) << "not before the limit";
  EXPECT_EQ(controllers.size(), 1u);
  // The limit can only run out while messages are handled, so the test has to pump. Ten seconds is
  // just the ceiling for a slow machine; the wait ends soon after the rule was asked, about one
  // second in.
  ASSERT_TRUE(pump_until([&] { return !ended.empty(); }, 10000));
  EXPECT_EQ(ended, std::vector<ProcessEnd>{ProcessEnd::kUnresponsive});
  ASSERT_EQ(controllers.size(), 2u);
  EXPECT_EQ(controllers[0]->closed, 1);

  // The new view's page hangs, then loads content within its limit: it lives on.
  fail(runtime, COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
  // Subscriptions belong to one view, so the sign of life has to go to the replacement. The view
  // at index 0 is already closed.
  View* view = controllers[1]->view;
  auto* handler = view->handler<ICoreWebView2ContentLoadingEventHandler>("ContentLoading");
  ASSERT_TRUE(handler);
  auto* loading = new testing::ContentLoading(3, false);
  handler->Invoke(view, loading);
  loading->Release();
  // Two and a half times the one-second limit. If the hang still counted, the rule would have been
  // asked a second time by now and a third view made.
  pump_until([] { return false; }, 2500);
  EXPECT_EQ(ended.size(), 1u);
  EXPECT_EQ(controllers.size(), 2u);
}

TEST(WebHost, AViewThatCannotBeMadeIsToldInItsWindow) {
  Runtime runtime;
  const auto options = local_origin();
  auto started = start(runtime, options);
  ASSERT_TRUE(started.host);
  // Set after the start, so the environment itself is made and only the controllers asked for from
  // here on fail.
  runtime.environments[0]->controller_result = E_OUTOFMEMORY;
  auto window = started.host->create_window(main_window("Quillora prueba sin vista"));
  // The window exists even though its view does not, so there is a place to show the error. The
  // code in the text, 0x8007000E, is E_OUTOFMEMORY.
  ASSERT_TRUE(window);
  HWND hwnd = FindWindowW(nullptr, L"Quillora prueba sin vista");
  ASSERT_TRUE(hwnd);
  EXPECT_TRUE(shown(control(
      hwnd, L"Static", L"Quillora no pudo iniciar Microsoft Edge WebView2 Runtime (0x8007000E).")));
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
}

// The thread's keyboard as if only these keys were held down.
void hold_keys(std::initializer_list<int> keys) {
  BYTE state[256]{};
  // The high bit marks a key as down. The whole table is written each time, so a key that is not
  // named is up, and an empty list releases them all. It is the calling thread's table, the one
  // GetKeyState reads.
  for (int key : keys) state[key] = 0x80;
  SetKeyboardState(state);
}

TEST(WebHost, CtrlWClosesAWindowThatAsksForItAndNoOtherKeyDoes) {
  Runtime runtime;
  const auto options = local_origin();
  auto started = start(runtime, options);
  ASSERT_TRUE(started.host);
  auto plain = main_window("Quillora prueba sin tecla");
  plain.label = "plain";
  ASSERT_TRUE(started.host->create_window(plain));
  EXPECT_FALSE(runtime.environments[0]->controllers[0]->accelerator)
      << "a window that does not ask leaves the keys to the page";

  auto spec = main_window("Quillora prueba tecla");
  spec.close_by_key = true;
  ASSERT_TRUE(started.host->create_window(spec));
  Controller* controller = runtime.environments[0]->controllers[1];
  ASSERT_TRUE(controller->accelerator);
  HWND hwnd = FindWindowW(nullptr, L"Quillora prueba tecla");
  ASSERT_TRUE(hwnd);
  const auto press = [&](COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key,
                         std::initializer_list<int> held) {
    hold_keys(held);
    auto* args = new testing::AcceleratorKey(kind, key);
    controller->accelerator->Invoke(controller, args);
    const bool handled = args->handled;
    args->Release();
    // A close that was posted and not done inside the handler needs the message loop to take
    // effect. Pumping for 50 ms after each key gives it the chance, so the IsWindow checks mean
    // something for the refused keys too.
    pump_until([] { return false; }, 50);
    return handled;
  };
  // Each row differs from a pressed Ctrl+W in one point: no Ctrl, Shift held as well, Alt held as
  // well, another letter, or the key going up and not down. Ctrl with Alt matters because AltGr is
  // reported that way on many keyboards.
  struct Case {
    COREWEBVIEW2_KEY_EVENT_KIND kind;
    UINT key;
    std::initializer_list<int> held;
  } others[] = {
      {COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, 'W', {}},
      {COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, 'W', {VK_CONTROL, VK_SHIFT}},
      {COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, 'W', {VK_CONTROL, VK_MENU}},
      {COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, 'Q', {VK_CONTROL}},
      {COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP, 'W', {VK_CONTROL}},
  };
  for (const auto& c : others) {
    EXPECT_FALSE(press(c.kind, c.key, c.held)) << c.key;
    EXPECT_TRUE(IsWindow(hwnd)) << c.key;
  }
  EXPECT_TRUE(press(COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, 'W', {VK_CONTROL}));
  // The key table outlasts the test, so Ctrl is let go here before anything else reads it.
  hold_keys({});
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(controller->accelerator) << "its subscription dropped with the window";
  // The key closes the window whose view reported it; the other one stays open.
  EXPECT_TRUE(started.host->find_window("plain"));
}

TEST(WebHost, TheViewsBackgroundIsTheWindowsColourWhereTheRuntimeHasOne) {
  Runtime runtime;
  const auto options = local_origin();
  auto started = start(runtime, options);
  ASSERT_TRUE(started.host);
  auto& environment = *runtime.environments[0].get();
  auto spec = main_window("Quillora prueba fondo");
  // The alpha of 0x80 is deliberately half transparent, so the check below can tell whether it was
  // passed on or rounded.
  spec.background = {0x12, 0x34, 0x56, 0x80};
  ASSERT_TRUE(started.host->create_window(spec));
  EXPECT_FALSE(environment.controllers[0]->background) << "an older runtime has none";

  // Takes effect for the controllers made from here on, so the same spec can be tried on an older
  // and a newer runtime in one test.
  environment.newer_controllers = true;
  spec.label = "newer";
  ASSERT_TRUE(started.host->create_window(spec));
  const auto& newer = environment.controllers[1]->background;
  ASSERT_TRUE(newer);
  // 0x80 is neither 0 nor 255 and becomes 255, while the colour parts stay as given. The last
  // window's alpha of 0 stays 0.
  EXPECT_EQ(newer->A, 255) << "only opaque or transparent are taken";
  EXPECT_EQ(newer->R, 0x12);
  EXPECT_EQ(newer->G, 0x34);
  EXPECT_EQ(newer->B, 0x56);

  spec.label = "clear";
  spec.background = {1, 2, 3, 0};
  ASSERT_TRUE(started.host->create_window(spec));
  ASSERT_TRUE(environment.controllers[2]->background);
  EXPECT_EQ(environment.controllers[2]->background->A, 0);
}

TEST(WebHost, ANamedZoomLevelIsKeptForTheNextWindowOfThatNameOnly) {
  Runtime runtime;
  const auto options = local_origin();
  auto started = start(runtime, options);
  ASSERT_TRUE(started.host);
  // The path follows from two settings: the user data folder given in start, and "zoom-" followed
  // by the spec's zoom_memory.
  const std::filesystem::path file = L"C:\\perfil\\zoom-conversacion-prueba";
  // A file left behind by an interrupted run would give the first window its level in place of
  // 1.0.
  std::filesystem::remove(file);
  auto& controllers = runtime.environments[0]->controllers;
  auto spec = main_window("Quillora prueba zoom");
  spec.zoom_memory = "conversacion-prueba";

  ASSERT_TRUE(started.host->create_window(spec));
  EXPECT_EQ(controllers[0]->zoom, 1.0) << "nothing kept yet: 100 %";
  ASSERT_TRUE(controllers[0]->zoom_changed);
  controllers[0]->zoom_by_user(1.25);
  // Read back from disk while the window is still open: the level is written when the user changes
  // it, not when the window closes.
  EXPECT_EQ(load_zoom(file), 1.25);

  // The next window of that name starts there; one without a name does not
  // follow it, nor write anything.
  spec.label = "second";
  ASSERT_TRUE(started.host->create_window(spec));
  EXPECT_EQ(controllers[1]->zoom, 1.25);
  auto other = main_window("Quillora prueba sin zoom");
  other.label = "other";
  ASSERT_TRUE(started.host->create_window(other));
  EXPECT_EQ(controllers[2]->zoom, 1.0);
  // Without a name the host does not even subscribe to zoom changes, so this window has no way to
  // write a level.
  EXPECT_FALSE(controllers[2]->zoom_changed);
  std::filesystem::remove(file);
}

TEST(WebHost, TheLocalOriginIsServedFromMemoryWithAFreshPolicyEachTime) {
  Runtime runtime;
  auto options = local_origin();
  std::vector<std::string> served;
  options.serve_asset = [&](std::string_view path) {
    served.emplace_back(path);
    if (path == "/missing.js") throw std::runtime_error("no such asset");
    // The path is recorded first, so the nonce is the number of the call: 1 for the first, 2 for
    // the second. A kept and repeated answer would show nonce-1 twice.
    return AssetResponse{"<p>hola</p>", "text/html",
                         "script-src 'nonce-" + std::to_string(served.size()) + "'"};
  };
  auto started = start(runtime, options);
  ASSERT_TRUE(started.host);
  ASSERT_TRUE(started.host->create_window(main_window("Quillora prueba origen")));
  View* view = runtime.environments[0]->controllers[0]->view;
  auto* handler =
      view->handler<ICoreWebView2WebResourceRequestedEventHandler>("WebResourceRequested");
  ASSERT_TRUE(handler);
  // The program's own navigation to its start page is on its way.
  ASSERT_FALSE(navigation_starts(view, "quillora://app/start.html", 1));
  // The order of the rows matters, since the nonces count calls and the list below gives the paths
  // in sequence. The last row's asset source throws, and the page gets an empty 404 from that.
  struct Case {
    std::string uri;
    int status;
    std::string headers;
    std::string body;
  } cases[] = {
      {"quillora://app/start.html", 200,
       "Content-Type: text/html\r\nContent-Security-Policy: script-src 'nonce-1'", "<p>hola</p>"},
      {"quillora://app/start.html", 200,
       "Content-Type: text/html\r\nContent-Security-Policy: script-src 'nonce-2'", "<p>hola</p>"},
      {"quillora://other/start.html", 404, "", ""},
      {"quillora://app/missing.js", 404, "", ""},
  };
  for (const auto& c : cases) {
    auto* args = new testing::ResourceRequested(c.uri);
    handler->Invoke(view, args);
    ASSERT_TRUE(args->response) << c.uri;
    EXPECT_EQ(args->response->status, c.status) << c.uri;
    EXPECT_EQ(args->response->headers, c.headers) << c.uri;
    EXPECT_EQ(args->response->body, c.body) << c.uri;
    args->Release();
  }
  // Four requests but three calls: the one for the other host was answered 404 without asking the
  // asset source.
  EXPECT_EQ(served, (std::vector<std::string>{"/start.html", "/start.html", "/missing.js"}))
      << "another host of the scheme is not ours";

  // Once a page of another origin is the window's document, it gets none of
  // the program's pages (an image, a script, a fetch of its own).
  ASSERT_FALSE(navigation_starts(view, "https://evil.example/", 2));
  commits(view, "https://evil.example/", 2);
  // The address alone would not be refused, since serve_asset throws only for /missing.js. What
  // turns it into a 403 is the origin of the document that committed just before.
  auto* args = new testing::ResourceRequested("quillora://app/offline.html?u=https%3A%2F%2Fx");
  handler->Invoke(view, args);
  ASSERT_TRUE(args->response);
  EXPECT_EQ(args->response->status, 403);
  args->Release();
  EXPECT_EQ(served.size(), 3u) << "nothing served to it";
}

TEST(WebHost, TheProgramsOwnPagesOpenOnlyByItsOwnNavigationAndItsErrorPageRetries) {
  Runtime runtime;
  const auto options = local_origin();
  auto started = start(runtime, options);
  ASSERT_TRUE(started.host);
  auto window = started.host->create_window(main_window("Quillora prueba propias"));
  ASSERT_TRUE(window);
  View* view = runtime.environments[0]->controllers[0]->view;
  EXPECT_FALSE(navigation_starts(view, "quillora://app/start.html", 1)) << "the program's own";
  // The start and the commit of one navigation carry the same id, and each later navigation gets
  // the next number.
  commits(view, "quillora://app/start.html", 1);
  ASSERT_FALSE(navigation_starts(view, "https://svc.example/admin", 2));
  commits(view, "https://svc.example/admin", 2);

  // The service page's link or script to the program's error page goes nowhere.
  const std::string offline = "quillora://app/offline.html?u=https%3A%2F%2Fsvc.example%2Fadmin";
  EXPECT_TRUE(navigation_starts(view, offline, 3));
  // The rules put up the error page: it opens, and its retry is evaluated
  // in it, guarded to the program's origin as the page sees it.
  ASSERT_TRUE(window.value()->navigate(offline));
  EXPECT_EQ(view->navigations.back(), offline);
  // The same address was cancelled as navigation 3 and is let through as navigation 4. What
  // changed is the program's own navigate call in between, so the decision does not rest on the
  // address alone.
  EXPECT_FALSE(navigation_starts(view, offline, 4));
  commits(view, offline, 4);
  EXPECT_TRUE(window.value()->evaluate_script("window.retry();"));
  ASSERT_EQ(view->executed.size(), 1u);
  // The guard travels with the script, so it would do nothing if a document of another origin were
  // in the view by the time it runs.
  EXPECT_NE(view->executed[0].find("location.origin === \"quillora://app\""), std::string::npos)
      << view->executed[0];
  EXPECT_NE(view->executed[0].find("window.retry();"), std::string::npos);
  SendMessageW(FindWindowW(nullptr, L"Quillora prueba propias"), WM_CLOSE, 0, 0);
}

// The page of `controller`'s view asks for a pop-up of `uri`; answers the log.
std::vector<std::string> open_popup(Controller* controller, const std::string& uri,
                                    UINT32 width = 0, UINT32 height = 0) {
  View* view = controller->view;
  auto* handler = view->handler<ICoreWebView2NewWindowRequestedEventHandler>("NewWindowRequested");
  // This entry matches none of the logs the tests expect, so a missing subscription fails the
  // comparison and says why.
  if (!handler) return {"no handler"};
  auto* args = new testing::NewWindowRequested(uri, true);
  // Left at 0 by 0, the page counts as having asked for no size.
  args->asked_width = width;
  args->asked_height = height;
  handler->Invoke(view, args);
  // Copied out first, because the log is part of args and Release may be the end of it.
  auto log = args->log;
  args->Release();
  return log;
}

// Allows every pop-up, whatever its address, so the tests can look at what happens after the
// permission.
WindowSpec opening_window(std::string title) {
  auto spec = main_window(std::move(title));
  spec.new_window = [](std::string_view, bool) { return true; };
  return spec;
}

TEST(WebHost, APopUpTakesTheSizeItsPageAskedForWithinTheScreen) {
  Runtime runtime;
  const auto options = local_origin();
  auto started = start(runtime, options);
  ASSERT_TRUE(started.host);
  ASSERT_TRUE(started.host->create_window(opening_window("Quillora prueba tamano")));
  auto& controllers = runtime.environments[0]->controllers;
  // Gives the size of the view and not of the outer window, which is what a page means when it
  // asks for one. at() throws on a missing controller, where plain indexing would read past the
  // end.
  const auto inner = [&](std::size_t i) {
    const RECT& r = controllers.at(i)->bounds;
    return Size{r.right - r.left, r.bottom - r.top};
  };
  EXPECT_EQ(inner(0), (Size{640, 480}));

  // The order counts: the deferral is taken first, the new view is handed over next, and only then
  // is the request completed.
  EXPECT_EQ(open_popup(controllers[0], "https://svc.example/a", 420, 300),
            (std::vector<std::string>{"deferral", "new window", "complete"}));
  ASSERT_EQ(controllers.size(), 2u);
  EXPECT_EQ(inner(1), (Size{420, 300})) << "the size window.open was given";
  EXPECT_TRUE(controllers[1]->view->added_scripts.empty()) << "a pop-up has no bridge";

  open_popup(controllers[0], "https://svc.example/b");
  ASSERT_EQ(controllers.size(), 3u);
  EXPECT_EQ(inner(2), (Size{640, 480})) << "none asked: the opener's";

  // More than the screen: no larger than the work area (Xvfb's whole screen).
  open_popup(controllers[0], "https://svc.example/c", 20000, 20000);
  ASSERT_EQ(controllers.size(), 4u);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // An upper bound and not an equality, because the window's frame and title bar take their part
  // of the work area as well.
  EXPECT_LE(inner(3).width, work.right - work.left);
  EXPECT_LE(inner(3).height, work.bottom - work.top);
}

TEST(WebHost, APopUpThatCannotBeMadeIsToldInItsOpenerAndTheRuntimeOpensNone) {
  Runtime runtime;
  const auto options = local_origin();
  auto started = start(runtime, options);
  ASSERT_TRUE(started.host);
  ASSERT_TRUE(started.host->create_window(opening_window("Quillora prueba sin ventana")));
  HWND opener = FindWindowW(nullptr, L"Quillora prueba sin ventana");
  ASSERT_TRUE(opener);
  auto& environment = *runtime.environments[0].get();
  // The opener's controller already exists, so only the pop-up's fails.
  environment.controller_result = E_OUTOFMEMORY;
  // "handled" stands where a successful request logs "new window": the request is closed without a
  // view. The deferral is completed in this case too, so the page's call does not stay pending.
  EXPECT_EQ(open_popup(environment.controllers[0], "https://svc.example/a"),
            (std::vector<std::string>{"deferral", "handled", "complete"}));
  EXPECT_TRUE(
      shown(control(opener, L"Static", L"No se pudo abrir la ventana nueva (0x8007000E).")));
  // The empty pop-up goes.
  pump_until([] { return false; }, 200);
  // The failed pop-up leaves the host's list from the message loop and not within the request,
  // hence the pump before counting. The opener is what remains.
  EXPECT_EQ(started.host->windows().size(), 1u);
  SendMessageW(opener, WM_CLOSE, 0, 0);
}

TEST(WebHost, AHangLeftToTheUserKeepsThePageRunningUntilTheUserReloads) {
  // Both answers leave the hung page alone. They differ in what the window shows: kNotice offers
  // the reload button, kNothing does not.
  for (const auto answer : {RecoveryAnswer::kNotice, RecoveryAnswer::kNothing}) {
    Runtime runtime;
    const auto options = local_origin();
    auto started = start(runtime, options);
    ASSERT_TRUE(started.host);
    auto spec = main_window("Quillora prueba cuelgue aviso");
    spec.unresponsive_limit = std::chrono::seconds(1);
    int asked = 0;
    // The comma operator counts the question first and then returns this pass's answer.
    spec.process_ended = [&](ProcessEnd) { return ++asked, answer; };
    spec.recovery_notice = "La página no responde.";
    spec.reload_label = "Volver a cargar";
    ASSERT_TRUE(started.host->create_window(spec));
    auto& controllers = runtime.environments[0]->controllers;
    HWND hwnd = FindWindowW(nullptr, L"Quillora prueba cuelgue aviso");
    ASSERT_TRUE(hwnd);

    fail(runtime, COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
    ASSERT_TRUE(pump_until([&] { return asked > 0; }, 10000));
    // Reported again: the same hang, not asked again.
    fail(runtime, COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
    // Longer than the one-second limit, so if the second report had started a new countdown, asked
    // would be 2 by now.
    pump_until([] { return false; }, 1500);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(controllers.size(), 1u) << "the page runs on";
    EXPECT_EQ(controllers[0]->closed, 0);
    EXPECT_EQ(controllers[0]->view->reloads, 0);
    HWND reload = control(hwnd, L"Button", L"Volver a cargar");
    if (answer == RecoveryAnswer::kNothing) {
      // Holds whether the button was never made or is merely hidden, as shown gives false for
      // both.
      EXPECT_FALSE(shown(reload));
    } else {
      EXPECT_TRUE(shown(control(hwnd, L"Static", L"La p\u00E1gina no responde.")));
      // The user's reload ends the hung page: a new view in its place.
      click(hwnd, reload);
      // After a crash the button reloads the same view. A hung page cannot be relied on to obey
      // that, so its controller is closed and another one made.
      ASSERT_EQ(controllers.size(), 2u);
      EXPECT_EQ(controllers[0]->closed, 1);
    }
    // Both passes use the same title, so this window has to be gone before the next pass looks its
    // own up by name.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
  }
}

TEST(WebHost, AWindowWithoutUserZoomTurnsTheRuntimesZoomKeysOff) {
  Runtime runtime;
  const auto options = local_origin();
  auto started = start(runtime, options);
  ASSERT_TRUE(started.host);
  auto& controllers = runtime.environments[0]->controllers;
  ASSERT_TRUE(started.host->create_window(main_window("Quillora prueba con zoom")));
  EXPECT_TRUE(controllers[0]->view->settings->zoom_control);
  auto fixed = main_window("Quillora prueba sin zoom del usuario");
  fixed.label = "fixed";
  // The window above shows the default, which leaves the zoom keys on; this flag is the one
  // difference that matters here.
  fixed.user_zoom = false;
  ASSERT_TRUE(started.host->create_window(fixed));
  EXPECT_FALSE(controllers[1]->view->settings->zoom_control);
}

// A key pressed down in `controller`'s view with `held` held: whether the
// back end took it.
bool key_down(Controller* controller, UINT key, std::initializer_list<int> held) {
  // No subscription means the back end takes no keys, so the page keeps this one.
  if (!controller->accelerator) return false;
  hold_keys(held);
  auto* args = new testing::AcceleratorKey(COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, key);
  controller->accelerator->Invoke(controller, args);
  const bool handled = args->handled;
  args->Release();
  // Releases the held keys on the way out, so the next call or test starts with none down.
  hold_keys({});
  return handled;
}

TEST(WebHost, FindAndPrintGoThroughANewerRuntimesInterfacesAndAreLeftToAnOldersOwnKeys) {
  Runtime runtime;
  const auto options = local_origin();
  auto started = start(runtime, options);
  ASSERT_TRUE(started.host);
  auto& environment = *runtime.environments[0].get();
  auto& controllers = environment.controllers;

  // An older runtime: its own keys open its find bar and print preview.
  auto older = main_window("Quillora prueba buscar antiguo");
  // Asking for Ctrl+W makes the host subscribe to keys on this older runtime. Without it there
  // would be no handler, and key_down would answer false before the host had seen any key.
  older.close_by_key = true;
  ASSERT_TRUE(started.host->create_window(older));
  for (const UINT key : {UINT{'F'}, UINT{'P'}}) {
    EXPECT_FALSE(key_down(controllers[0], key, {VK_CONTROL})) << key;
  }
  EXPECT_FALSE(key_down(controllers[0], VK_F3, {}));

  // Has to come before the second window, whose controller is then made with the newer interfaces.
  // The first window keeps what it has.
  environment.set_newer();
  auto newer = main_window("Quillora prueba buscar");
  newer.label = "newer";
  ASSERT_TRUE(started.host->create_window(newer));
  Controller* controller = controllers[1];
  ASSERT_TRUE(controller->accelerator) << "no Ctrl+W, but find and print";
  EXPECT_FALSE(key_down(controller, VK_ESCAPE, {})) << "no find bar open: the page's";
  EXPECT_FALSE(key_down(controller, VK_F3, {})) << "no find session yet";
  EXPECT_TRUE(key_down(controller, 'F', {VK_CONTROL}));
  EXPECT_TRUE(environment.find_options->highlight);
  EXPECT_TRUE(key_down(controller, VK_F3, {}));
  EXPECT_TRUE(key_down(controller, VK_F3, {VK_SHIFT}));
  EXPECT_FALSE(key_down(controller, 'F', {VK_CONTROL, VK_MENU})) << "AltGr+F is a character";
  EXPECT_TRUE(key_down(controller, VK_ESCAPE, {}));
  EXPECT_FALSE(key_down(controller, VK_ESCAPE, {})) << "closed: the page's again";
  // Ctrl+F, F3, Shift+F3 and Escape each leave one call, in that order. The refused keys leave
  // none: the early Escape and F3, the one with Alt, and the second Escape.
  EXPECT_EQ(environment.find->calls,
            (std::vector<std::string>{"start", "next", "previous", "stop"}));
  EXPECT_TRUE(key_down(controller, 'P', {VK_CONTROL}));
  EXPECT_EQ(environment.prints, 1);
  // Being subscribed for find and print does not bring Ctrl+W with it; that still depends on
  // close_by_key.
  EXPECT_FALSE(key_down(controller, 'W', {VK_CONTROL})) << "this window does not close by key";
}

}  // namespace
}  // namespace quillora::shell::windows
