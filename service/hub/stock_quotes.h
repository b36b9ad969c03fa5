#pragma once
// Stock quotes for the hub's list, read from a quote source the operator sets
// (ZANDEL_STOCK_QUOTE_URL): an http(s) or file address of a JSON document holding
// a list of quotes, either as the document itself or under "StockInfo" or
// "quotes". Each quote has Symbol, Price, Change, ChangePercent, Open, High, Low
// and PrevClose (or the same names in lower camel case); numbers or texts.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace zandel::service {

// The quotes of a source document as the hub reads them: every member a text.
// Entries without a symbol are left out. nullopt when the document holds no list.
std::optional<nlohmann::json> quotesFromDocument(const nlohmann::json& document);

struct QuoteFetch {
    std::optional<nlohmann::json> quotes; // the StockInfo list, or nullopt on failure
    std::string why;                      // why there are none (for the log)
};

// Reads the source; `timeoutSeconds` bounds the whole read.
QuoteFetch fetchQuotes(const std::string& sourceUrl, long timeoutSeconds);

} // namespace zandel::service
