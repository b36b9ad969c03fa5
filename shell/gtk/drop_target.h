// Makes files dropped onto the window reach the page's drop targets.
#pragma once

#include <webkit2/webkit2.h>

namespace zandel::gtk {

void acceptFileDrops(WebKitWebView* view);

} // namespace zandel::gtk
