// Makes files dropped onto the window reach the page's own drop targets.
//
// WebKitGTK 2.50 never exposes dropped files to page script: its
// DataTransfer refuses file access for drag and drop on this port (a
// security measure), so a drop of a file from the desktop reaches the page
// with an empty `dataTransfer.files` and no "Files" type, although the
// view's GTK drop target receives the file:// URIs. For drops that carry
// local files we therefore take the drop over: the files are read here and
// handed to the page as a `drop` DragEvent whose DataTransfer holds them,
// dispatched at the element under the pointer. Other drops (text, links)
// stay with WebKit.
#pragma once

#include <webkit2/webkit2.h>

namespace zandel::gtk {

void acceptFileDrops(WebKitWebView* view);

} // namespace zandel::gtk
