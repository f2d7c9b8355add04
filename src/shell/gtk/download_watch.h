// Downloads of the shared web context, reported to the download hook of the
// window whose page started them.
#pragma once

namespace quillora::gtk {

class GtkShell;

void watch_downloads(GtkShell& shell);

}  // namespace quillora::gtk
