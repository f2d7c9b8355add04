#include "shell/gtk/files_into_page.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "shell/gtk/teardown_trace.h"
#include "shell/js_quote.h"

namespace quillora::gtk {
namespace {

using shell::PageFileKind;
using shell::PageFileRefusal;

PageFileKind kind_of(const struct stat& facts) {
  if (S_ISREG(facts.st_mode)) return PageFileKind::kRegular;
  if (S_ISDIR(facts.st_mode)) return PageFileKind::kDirectory;
  return PageFileKind::kOther;
}

// The bytes of the file at `path` when the rules take it after `taken`
// bytes, judged from what the file system says before anything is opened:
// a FIFO or a device is never opened, so it can neither block the window
// nor act on being opened. The file opened is checked again (it may have
// been replaced meanwhile), and read no further than it may be.
struct ReadFile {
  std::string bytes;
  std::optional<PageFileRefusal> refused;
};
ReadFile read_page_file(const std::string& path, std::uint64_t taken) {
  struct stat named {};
  if (stat(path.c_str(), &named) != 0) return {{}, PageFileRefusal::kNotAFile};
  const auto size = static_cast<std::uint64_t>(named.st_size);
  if (auto refused = shell::judge_page_file(kind_of(named), size, taken)) return {{}, refused};
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {{}, PageFileRefusal::kUnreadable};
  ReadFile file;
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
    file.refused = PageFileRefusal::kUnreadable;
  } else {
    // One byte more than it may have, to see a file that grew.
    const std::uint64_t allowed = shell::kMaxPageFilesBytes - taken;
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0) {
        file.refused = PageFileRefusal::kUnreadable;
        break;
      }
      if (got == 0) break;
      file.bytes.append(buffer, static_cast<std::size_t>(got));
      if (file.bytes.size() > allowed) {
        file.refused = PageFileRefusal::kTooLarge;
        break;
      }
    }
  }
  close(fd);
  if (file.refused) file.bytes.clear();
  return file;
}

// Builds a DataTransfer holding the files (`FILES`, [name, type, base64]).
constexpr const char* kTransfer =
    "const d = new DataTransfer();"
    "for (const [n, t, b] of FILES) {"
    " const s = atob(b); const a = new Uint8Array(s.length);"
    " for (let i = 0; i < s.length; i++) a[i] = s.charCodeAt(i);"
    " d.items.add(new File([a], n, {type: t}));"
    "}";

std::string files_array(const std::vector<std::string>& files_js) {
  std::string out = "[";
  for (const auto& file : files_js) {
    if (out.size() > 1) out += ",";
    out += file;
  }
  return out + "]";
}

std::string mime_type_of(const char* name, const guchar* data, gsize size) {
  g_autofree char* type = g_content_type_guess(name, data, size, nullptr);
  g_autofree char* mime = type ? g_content_type_get_mime_type(type) : nullptr;
  return mime ? mime : "application/octet-stream";
}

}  // namespace

std::string file_js(std::string_view name, std::string_view mime_type, std::string_view bytes) {
  g_autofree char* base64 =
      g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  return "[" + js_quote(name) + "," + js_quote(mime_type) + ",\"" + base64 + "\"]";
}

std::string paste_files_script(const std::vector<std::string>& files_js) {
  return "(() => { const FILES = " + files_array(files_js) + ";" + kTransfer +
         "const target = document.activeElement || document.body;"
         "if (target) target.dispatchEvent(new ClipboardEvent('paste',"
         " {clipboardData: d, bubbles: true, cancelable: true, composed: true}));"
         "})()";
}

std::string drop_files_script(const std::vector<std::string>& files_js, double x, double y) {
  const std::string point = "clientX: " + std::to_string(x) + ", clientY: " + std::to_string(y);
  return "(() => { const FILES = " + files_array(files_js) + ";" + kTransfer +
         "const target = document.elementFromPoint(" + std::to_string(x) + ", " +
         std::to_string(y) +
         ");"
         "if (!target) return;"
         "const init = {dataTransfer: d, bubbles: true, cancelable: true, composed: true, " +
         point +
         "};"
         "target.dispatchEvent(new DragEvent('dragenter', init));"
         "const over = new DragEvent('dragover', init);"
         "target.dispatchEvent(over);"
         // Only an element that takes the drop gets it.
         "if (over.defaultPrevented) target.dispatchEvent(new DragEvent('drop', init));"
         "else target.dispatchEvent(new DragEvent('dragleave', init));"
         "})()";
}

FilesIntoPage::FilesIntoPage(WebKitWebView* view, std::function<void(std::string_view)> tell)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))), tell_(std::move(tell)) {
  // Before the view's own handlers, which would take the key and the drop.
  signals_.connect(view_, "key-press-event", G_CALLBACK(on_key), this);
  signals_.connect(view_, "drag-data-received", G_CALLBACK(on_drag_data), this);
  signals_.connect(view_, "drag-drop", G_CALLBACK(on_drag_drop), this);
}

FilesIntoPage::~FilesIntoPage() {
  signals_.disconnect_all();
  g_object_unref(view_);
  trace_teardown("files into page");
}

// A pasted image: the clipboard holds an image and no text (text, and
// files copied in a file manager, which come with their names as text,
// paste as WebKit pastes them).
gboolean FilesIntoPage::on_key(GtkWidget* widget, GdkEventKey* event, gpointer self) {
  const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
  const bool paste =
      (mods == GDK_CONTROL_MASK && (event->keyval == GDK_KEY_v || event->keyval == GDK_KEY_V)) ||
      (mods == GDK_SHIFT_MASK && event->keyval == GDK_KEY_Insert);
  if (!paste) return FALSE;
  GtkClipboard* clipboard = gtk_widget_get_clipboard(widget, GDK_SELECTION_CLIPBOARD);
  if (gtk_clipboard_wait_is_text_available(clipboard) ||
      !gtk_clipboard_wait_is_image_available(clipboard))
    return FALSE;
  g_autoptr(GdkPixbuf) image = gtk_clipboard_wait_for_image(clipboard);
  if (!image) return FALSE;
  g_autofree char* png = nullptr;
  gsize size = 0;
  constexpr const char* kName = "image.png";
  if (!gdk_pixbuf_save_to_buffer(image, &png, &size, "png", nullptr, nullptr)) return FALSE;
  if (auto refused = shell::judge_page_file(PageFileKind::kRegular, size, 0)) {
    static_cast<FilesIntoPage*>(self)->tell_(shell::refused_page_files_notice(kName, *refused, 1));
    return TRUE;
  }
  const std::string script =
      paste_files_script({file_js(kName, "image/png", std::string_view(png, size))});
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(widget), script.c_str(), -1, nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  return TRUE;
}

// WebKit asks for the drag's data while the pointer moves over the view;
// the local files named in it are kept for the drop.
void FilesIntoPage::on_drag_data(GtkWidget*, GdkDragContext* context, gint, gint,
                                 GtkSelectionData* data, guint, guint, gpointer self_ptr) {
  auto* self = static_cast<FilesIntoPage*>(self_ptr);
  if (self->drag_ != context) {
    self->drag_ = context;
    self->dragged_files_.clear();
  }
  g_auto(GStrv) uris = gtk_selection_data_get_uris(data);
  if (!uris) return;
  self->dragged_files_.clear();
  for (char** uri = uris; *uri; ++uri) {
    g_autofree char* path = g_filename_from_uri(*uri, nullptr, nullptr);
    if (path) self->dragged_files_.emplace_back(path);
  }
}

gboolean FilesIntoPage::on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                     guint time, gpointer self_ptr) {
  auto* self = static_cast<FilesIntoPage*>(self_ptr);
  if (self->drag_ != context || self->dragged_files_.empty()) return FALSE;
  std::vector<std::string> files;
  std::uint64_t taken = 0;
  std::optional<std::pair<std::string, PageFileRefusal>> first_refused;
  std::size_t refused = 0;
  for (const auto& path : self->dragged_files_) {
    g_autofree char* name = g_filename_display_basename(path.c_str());
    ReadFile file = read_page_file(path, taken);
    if (file.refused) {
      if (!first_refused) first_refused.emplace(name, *file.refused);
      ++refused;
      continue;
    }
    taken += file.bytes.size();
    const auto* data = reinterpret_cast<const guchar*>(file.bytes.data());
    files.push_back(file_js(name, mime_type_of(path.c_str(), data, file.bytes.size()), file.bytes));
  }
  self->drag_ = nullptr;
  self->dragged_files_.clear();
  // A file left out is told, never dropped unseen.
  if (first_refused) {
    self->tell_(
        shell::refused_page_files_notice(first_refused->first, first_refused->second, refused));
  }
  // The drop is ours: WebKit, which has only the addresses, never sees it.
  gtk_drag_finish(context, !files.empty(), FALSE, time);
  if (files.empty()) return TRUE;
  auto* view = WEBKIT_WEB_VIEW(widget);
  const double zoom = webkit_web_view_get_zoom_level(view);
  const std::string script = drop_files_script(files, x / zoom, y / zoom);
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
  return TRUE;
}

}  // namespace quillora::gtk
