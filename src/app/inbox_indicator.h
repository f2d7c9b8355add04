// What the main window's title and the launcher badge say about the inbox:
// the count while it can be read, else that the service session has ended
// (the list's address answers with the login page) or that the list cannot
// be read. The next count (set_unread) puts the count back. The change into
// an ended session is also told by a native notification when the user is
// elsewhere, and a click on it brings the main window to the service's admin
// page; the next count withdraws it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/main_title.h"
#include "shell/shell.h"

namespace quillora {

enum class InboxState {
  kSessionEnded,  // "session_ended" in the set_inbox_state command
  kUnreachable,   // "unreachable": no answer (no network, no service)
  kServiceError,  // "service_error": the service answers, with errors
};

// The tag of the one notification about the session: a later one replaces it.
inline constexpr std::string_view kSessionNotificationTag = "session";
inline constexpr std::string_view kSessionEndedNotificationTitle =
    "Tu sesión en el servicio se cerró";
inline constexpr std::string_view kSessionEndedNotificationBody =
    "Vuelve a entrar para seguir recibiendo avisos.";
// The main window's strip when the session ends while the user is here.
inline constexpr std::string_view kSessionEndedStripText =
    "Tu sesión en el servicio se cerró: vuelve a entrar para seguir recibiendo avisos.";
inline constexpr std::string_view kSignInButton = "Volver a entrar";

// "Quillora" for 0, else "Quillora · <count> por atender".
std::string unread_title(std::uint32_t count);
// "Quillora · sesión cerrada", "Quillora · sin conexión" or
// "Quillora · error del servicio".
std::string inbox_state_title(InboxState state);

class InboxIndicator {
 public:
  // `service_origin`: "https://host[:port]", where a click on the session
  // notification leads (its /admin).
  InboxIndicator(shell::Shell& shell, std::string service_origin);
  // The same, its titles set through `main_title`, which others share.
  InboxIndicator(shell::Shell& shell, std::string service_origin,
                 std::shared_ptr<MainTitle> main_title);

  // The set_unread work: the count's title ("Quillora · N por atender", or
  // "Quillora" for 0) and badge (0 hides it). Nothing without a main window.
  void counted(std::uint32_t count);
  // The set_inbox_state work: the state's title, no badge, and the session
  // notification on the change into an ended session while no window of
  // the program has focus, else the main window's strip with a button to
  // sign in again. Nothing on screen without a main window.
  void set_state(InboxState state);
  // A click on the session notification: main comes forward on the
  // service's admin page, which leads to the sign-in.
  void sign_in_clicked();

 private:
  void show(const std::string& title, std::uint32_t badge);

  shell::Shell& shell_;
  std::string service_origin_;
  std::optional<InboxState> state_;     // none while the inbox is counted
  bool session_notice_shown_ = false;   // since the last count
  bool session_strip_shown_ = false;    // since the last count
  std::optional<std::uint32_t> badge_;  // what the launcher was last sent
  std::shared_ptr<MainTitle> main_title_;
};

}  // namespace quillora
