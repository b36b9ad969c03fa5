#pragma once
// Writes JSON text straight into a string, for the large list answers where
// building a JSON value first costs far more than the database query.
#include <string>
#include <string_view>

namespace zandel::service {

// Appends `text` as a JSON string literal (quotes included). The text must be
// UTF-8 (everything stored came in as JSON or as converted header text).
void appendJsonString(std::string& out, std::string_view text);

} // namespace zandel::service
