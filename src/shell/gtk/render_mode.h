// How the web views draw: through the GPU when the machine has one, else
// without accelerated compositing.
#pragma once

#include <webkit2/webkit2.h>

namespace quillora::gtk {

// The settings a new view is made with. Without a GPU, accelerated
// compositing runs on a software GL renderer: its surfaces, textures and
// threads cost a web process about 300 MiB at rest, and the memory kept
// grows as windows open and close all day; such a view draws without it.
// Given at construction: a view whose policy changes after it was made
// switches its drawing mode while its page runs. The caller owns the result.
WebKitSettings* new_view_settings();

}  // namespace quillora::gtk
