#include "shell/gtk/signal_connections.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillora::gtk {
namespace {

// A plain object with one signal, "poke".
GType poked_type() {
  static const GType type = [] {
    GType t = g_type_register_static_simple(
        G_TYPE_OBJECT, "QuilloraTestPoked", sizeof(GObjectClass),
        [](gpointer klass, gpointer) {
          g_signal_new("poke", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                       nullptr, G_TYPE_NONE, 0);
        },
        sizeof(GObject), nullptr, static_cast<GTypeFlags>(0));
    return t;
  }();
  return type;
}

GObject* new_poked() { return G_OBJECT(g_object_new(poked_type(), nullptr)); }

void poke(GObject* object) { g_signal_emit_by_name(object, "poke"); }

void count(GObject*, gpointer calls) { ++*static_cast<int*>(calls); }
void count_swapped(gpointer calls, GObject*) { ++*static_cast<int*>(calls); }

// GObject's complaints (a handler disconnected twice, a dead instance
// touched) while one test runs.
class GObjectComplaints {
 public:
  GObjectComplaints() {
    id_ = g_log_set_handler("GLib-GObject",
                            static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                            on_message, &messages_);
  }
  ~GObjectComplaints() { g_log_remove_handler("GLib-GObject", id_); }
  GObjectComplaints(const GObjectComplaints&) = delete;
  GObjectComplaints& operator=(const GObjectComplaints&) = delete;

  const std::vector<std::string>& messages() const { return messages_; }

 private:
  static void on_message(const char*, GLogLevelFlags, const char* message, gpointer list) {
    static_cast<std::vector<std::string>*>(list)->emplace_back(message);
  }
  std::vector<std::string> messages_;
  guint id_ = 0;
};

TEST(SignalConnections, HandlersRunUntilTheOwnerDies) {
  GObject* object = new_poked();
  int plain = 0, after = 0, swapped = 0;
  {
    SignalConnections signals;
    signals.connect(object, "poke", G_CALLBACK(count), &plain);
    signals.connect(object, "poke", G_CALLBACK(count), &after, G_CONNECT_AFTER);
    signals.connect(object, "poke", G_CALLBACK(count_swapped), &swapped, G_CONNECT_SWAPPED);
    poke(object);
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(swapped, 1);
  }
  poke(object);
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(swapped, 1);
  g_object_unref(object);
}

TEST(SignalConnections, DisconnectDropsOneInstanceOnly) {
  GObject* dropped = new_poked();
  GObject* kept = new_poked();
  int dropped_calls = 0, kept_calls = 0;
  SignalConnections signals;
  signals.connect(dropped, "poke", G_CALLBACK(count), &dropped_calls);
  signals.connect(kept, "poke", G_CALLBACK(count), &kept_calls);
  signals.disconnect(dropped);
  signals.disconnect(dropped);  // again: nothing left to drop
  poke(dropped);
  poke(kept);
  EXPECT_EQ(dropped_calls, 0);
  EXPECT_EQ(kept_calls, 1);
  // The instance is no longer watched: it may die without telling anyone.
  g_object_unref(dropped);
  signals.disconnect_all();
  poke(kept);
  EXPECT_EQ(kept_calls, 1);
  g_object_unref(kept);
}

// An instance that goes before its owner, as a widget destroyed with its
// window or a download that ends; the owner must then neither complain nor
// touch it, and still drop its handlers on the others.
TEST(SignalConnections, AnInstanceMayGoFirst) {
  struct Case {
    const char* name;
    bool finalized;           // else only disposed, still referenced by someone
    bool dropped_one_by_one;  // disconnect(instance), else the owner's death
  };
  const Case cases[] = {
      {"finalized, then the owner dies", true, false},
      {"disposed, then the owner dies", false, false},
      {"disposed, then dropped on its own", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GObjectComplaints complaints;
    GObject* going = new_poked();
    GObject* staying = new_poked();
    int going_calls = 0, staying_calls = 0;
    std::optional<SignalConnections> signals(std::in_place);
    signals->connect(going, "poke", G_CALLBACK(count), &going_calls);
    signals->connect(going, "poke", G_CALLBACK(count), &going_calls, G_CONNECT_AFTER);
    signals->connect(staying, "poke", G_CALLBACK(count), &staying_calls);
    if (c.finalized) {
      g_object_unref(going);
      going = nullptr;
    } else {
      g_object_run_dispose(going);
    }
    if (c.dropped_one_by_one) signals->disconnect(going);
    signals.reset();
    poke(staying);
    EXPECT_EQ(staying_calls, 0);
    if (going) {
      poke(going);
      EXPECT_EQ(going_calls, 0);
      g_object_unref(going);
    }
    EXPECT_TRUE(complaints.messages().empty()) << complaints.messages().front();
    g_object_unref(staying);
  }
}

}  // namespace
}  // namespace quillora::gtk
