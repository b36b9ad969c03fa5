/*
 * Downloads a JSON document of stock quotes over libcurl and reduces it to a uniform array in
 * which each field is text. The fetch gathers the body in memory through a write callback, checks
 * transfer, status and syntax in that order, then hands the parsed document to the normalising
 * step, which can also be called alone. Failures come back as an empty optional with a message;
 * success carries an empty message.
 */
#include "hub/stock_quotes.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace zandel::service {

namespace {

constexpr std::size_t kSourceByteLimit = 4 * 1024 * 1024;

// The member under its PascalCase name or its lower camel case name, as text.
std::string quoteField(const nlohmann::json& quote, const std::string& pascalName) {
    // Only the first letter changes, so "ChangePercent" is also looked up as "changePercent". The
    // name must not be empty.
    std::string camelName = pascalName;
    camelName[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(camelName[0])));
    for (const std::string& name : {pascalName, camelName}) {
        const auto found = quote.find(name);
        // A null or otherwise unusable value under the first spelling still lets the second one
        // supply the text.
        if (found == quote.end() || found->is_null()) {
            continue;
        }
        if (found->is_string()) {
            return found->get<std::string>();
        }
        if (found->is_number()) {
            return found->dump();
        }
    }
    return "";
}

// Returning fewer bytes than were delivered makes libcurl abort the transfer with a write error.
// Exceptions are caught here because they must not unwind through C code.
size_t collect(char* data, size_t size, size_t count, void* user) noexcept {
    auto& body = *static_cast<std::string*>(user);
    const size_t length = size * count;
    if (body.size() + length > kSourceByteLimit) {
        return 0;
    }
    try {
        body.append(data, length);
    } catch (...) {
        return 0;
    }
    return length;
}

} // namespace

std::optional<nlohmann::json> quotesFromDocument(const nlohmann::json& document) {
    const nlohmann::json* list = &document;
    if (document.is_object()) {
        for (const char* name : {"StockInfo", "quotes"}) {
            if (document.contains(name)) {
                // The const operator[] requires an existing key, hence the contains check.
                // "StockInfo" wins when both names are present, even if it is not an array.
                list = &document[name];
                break;
            }
        }
    }
    if (!list->is_array()) {
        return std::nullopt;
    }
    nlohmann::json quotes = nlohmann::json::array();
    for (const auto& quote : *list) {
        if (!quote.is_object()) {
            continue;
        }
        nlohmann::json entry = nlohmann::json::object();
        for (const char* name :
             {"Symbol", "Price", "Change", "ChangePercent", "Open", "High", "Low", "PrevClose"}) {
            entry[name] = quoteField(quote, name);
        }
        // Entries without a symbol are dropped, so a list can yield an empty array, which is still
        // a success.
        if (!entry["Symbol"].get<std::string>().empty()) {
            quotes.push_back(std::move(entry));
        }
    }
    return quotes;
}

QuoteFetch fetchQuotes(const std::string& sourceUrl, long timeoutSeconds) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    struct CurlDeleter {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    };
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        return {std::nullopt, "the HTTP client could not start"};
    }
    std::string body;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, sourceUrl.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, errorText);
    // Keeps libcurl from using signals for timeouts, which is unsuitable in a multithreaded
    // process.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, timeoutSeconds);
    const CURLcode code = curl_easy_perform(curl.get());
    if (code != CURLE_OK) {
        return {std::nullopt, std::string("the quote source could not be read: ") +
                                  (errorText[0] != '\0' ? errorText : curl_easy_strerror(code))};
    }
    long status = 0;
    // Redirects are not followed by default, so a 301 ends as an error below.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // file: addresses report 0.
    if (status != 0 && (status < 200 || status > 299)) {
        return {std::nullopt, "the quote source answered status " + std::to_string(status)};
    }
    // With exceptions off, bad syntax gives a discarded value instead of a throw.
    const auto document = nlohmann::json::parse(body, nullptr, false);
    if (document.is_discarded()) {
        return {std::nullopt, "the quote source's answer is not JSON"};
    }
    auto quotes = quotesFromDocument(document);
    if (!quotes) {
        return {std::nullopt, "the quote source's answer holds no list of quotes"};
    }
    return {std::move(quotes), ""};
}

} // namespace zandel::service
