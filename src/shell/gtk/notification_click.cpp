/*
 * Gives each notification action a name, registers it as a GApplication action and routes its
 * activation. Names and enum values convert through one switch and one list, so both directions
 * agree. When an action fires, its name is turned back into the enum value: activation goes to the
 * application itself, the rest to the handler with a target text.
 */
#include "shell/gtk/notification_click.h"

#include <array>
#include <string>

namespace quillora::gtk {
namespace {

using Action = shell::NotificationAction;

// Registration and lookup by name both walk this list, so an action left out is neither added to
// the application nor recognised when it fires.
constexpr std::array kActions = {
    Action::kActivate, Action::kOpenConversation, Action::kOpenConversationList,
    Action::kOpenFile, Action::kShowInFolder,     Action::kSignIn};

}  // namespace

const char* action_name(Action action) {
  switch (action) {
    case Action::kActivate:
      return "activate";
    case Action::kOpenConversation:
      return "open-conversation";
    case Action::kOpenConversationList:
      return "open-conversation-list";
    case Action::kOpenFile:
      return "open-file";
    case Action::kShowInFolder:
      return "show-in-folder";
    case Action::kSignIn:
      return "sign-in";
  }
  return "activate";
}

bool action_takes_target(Action action) {
  return action != Action::kActivate && action != Action::kOpenConversationList &&
         action != Action::kSignIn;
}

std::optional<Action> action_named(std::string_view name) {
  for (const Action action : kActions)
    if (name == action_name(action)) return action;
  return std::nullopt;
}

NotificationClick::NotificationClick(GApplication* app, Handler handler)
    : app_(G_APPLICATION(g_object_ref(app))), handler_(std::move(handler)) {
  for (const Action action : kActions) {
    GSimpleAction* simple = g_simple_action_new(
        action_name(action), action_takes_target(action) ? G_VARIANT_TYPE_STRING : nullptr);
    signals_.connect(simple, "activate", G_CALLBACK(on_action), this);
    g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(simple));
    actions_.push_back(simple);
  }
}

NotificationClick::~NotificationClick() {
  signals_.disconnect_all();
  for (GSimpleAction* simple : actions_) {
    // The map drops its own reference here; ours, released next, keeps the action and its name
    // valid during the call.
    g_action_map_remove_action(G_ACTION_MAP(app_), g_action_get_name(G_ACTION(simple)));
    g_object_unref(simple);
  }
  g_object_unref(app_);
}

void NotificationClick::on_action(GSimpleAction* simple, GVariant* parameter, gpointer data) {
  auto* self = static_cast<NotificationClick*>(data);
  const auto action = action_named(g_action_get_name(G_ACTION(simple)));
  if (!action) return;
  if (*action == Action::kActivate) {
    g_application_activate(self->app_);
    return;
  }
  // Actions registered without a parameter type arrive with a null parameter, and the handler gets
  // an empty target for them.
  const char* target = parameter ? g_variant_get_string(parameter, nullptr) : "";
  if (self->handler_) self->handler_(*action, target);
}

}  // namespace quillora::gtk
