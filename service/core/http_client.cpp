#include "core/http_client.h"

#include <curl/curl.h>

#include <memory>

namespace zandel::service {

namespace {

constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;

extern "C" size_t appendAnswer(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const std::size_t bytes = size * count;
    if (body->size() + bytes > kMaxAnswerBytes) {
        return 0; // too large: makes libcurl stop with an error
    }
    body->append(data, bytes);
    return bytes;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

} // namespace

HttpResult postForm(const std::string& url,
                    const std::vector<std::pair<std::string, std::string>>& fields,
                    long timeoutSeconds) {
    HttpResult result;
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = "libcurl could not start";
        return result;
    }
    std::string form;
    for (const auto& [name, value] : fields) {
        char* escapedName =
            curl_easy_escape(curl.get(), name.c_str(), static_cast<int>(name.size()));
        char* escapedValue =
            curl_easy_escape(curl.get(), value.c_str(), static_cast<int>(value.size()));
        if (!form.empty()) {
            form += "&";
        }
        form +=
            std::string(escapedName ? escapedName : "") + "=" + (escapedValue ? escapedValue : "");
        curl_free(escapedName);
        curl_free(escapedValue);
    }
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendAnswer);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https,http");
    const CURLcode code = curl_easy_perform(curl.get());
    if (code != CURLE_OK) {
        result.error = curl_easy_strerror(code);
        return result;
    }
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
    return result;
}

} // namespace zandel::service
