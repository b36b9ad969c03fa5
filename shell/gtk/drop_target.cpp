#include "drop_target.h"

namespace zandel::gtk {

void acceptFileDrops(WebKitWebView*) {}

} // namespace zandel::gtk
