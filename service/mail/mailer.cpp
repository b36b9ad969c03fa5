#include "mail/mailer.h"

#include "core/config.h"
#include "core/log.h"

#include <curl/curl.h>

#include <cstring>

namespace zandel::service {

namespace {

// Without mail set up, the code goes to the service's own log, the one place the
// person running this service can read it. This is the documented fallback.
class LogMailer final : public Mailer {
public:
    bool send(const MailMessage& message) override {
        log::info("mail (no ZANDEL_SMTP_URL set, not sent): " + message.logLine);
        return true;
    }
};

struct UploadState {
    std::string data;
    std::size_t offset = 0;
};

extern "C" size_t readMailChunk(char* buffer, size_t size, size_t count, void* user) {
    auto* state = static_cast<UploadState*>(user);
    const std::size_t room = size * count;
    const std::size_t left = state->data.size() - state->offset;
    const std::size_t take = left < room ? left : room;
    std::memcpy(buffer, state->data.data() + state->offset, take);
    state->offset += take;
    return take;
}

// A header value without line breaks, so no header can be injected.
std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        out.push_back(c == '\r' || c == '\n' ? ' ' : c);
    }
    return out;
}

// The address inside "Name <address>" or the text itself.
std::string bareAddress(const std::string& text) {
    const auto open = text.find('<');
    const auto close = text.find('>', open);
    if (open != std::string::npos && close != std::string::npos) {
        return text.substr(open + 1, close - open - 1);
    }
    return text;
}

} // namespace

bool smtpUrlHasPassword(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return false;
    }
    std::string_view authority = url.substr(scheme + 3);
    authority = authority.substr(0, authority.find('/'));
    const std::size_t at = authority.rfind('@');
    return at != std::string_view::npos &&
           authority.substr(0, at).find(':') != std::string_view::npos;
}

long smtpTlsLevel(std::string_view url, bool allowPlain) {
    return smtpUrlHasPassword(url) && !allowPlain ? static_cast<long>(CURLUSESSL_ALL)
                                                  : static_cast<long>(CURLUSESSL_TRY);
}

namespace {

class SmtpMailer final : public Mailer {
public:
    SmtpMailer(std::string url, std::string from, bool allowPlain)
        : url_(std::move(url)), from_(std::move(from)), allowPlain_(allowPlain) {}

    bool send(const MailMessage& message) override {
        UploadState upload;
        upload.data = "From: " + oneLine(from_) + "\r\nTo: <" + oneLine(message.to) +
                      ">\r\nSubject: " + oneLine(message.subject) +
                      "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
                      message.text + "\r\n";
        CURL* curl = curl_easy_init();
        if (curl == nullptr) {
            return false;
        }
        curl_slist* recipients = curl_slist_append(nullptr, ("<" + message.to + ">").c_str());
        const std::string mailFrom = "<" + bareAddress(from_) + ">";
        curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMailChunk);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        // A password never crosses the network in the clear: with one, the server
        // must take STARTTLS (or the URL be smtps://) unless plain is allowed.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, smtpTlsLevel(url_, allowPlain_));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        const CURLcode result = curl_easy_perform(curl);
        curl_slist_free_all(recipients);
        curl_easy_cleanup(curl);
        if (result != CURLE_OK) {
            // The URL may hold the SMTP password, so it is not logged.
            log::error(std::string("mail to the SMTP server failed: ") +
                       curl_easy_strerror(result));
            return false;
        }
        return true;
    }

private:
    std::string url_;
    std::string from_;
    bool allowPlain_;
};

} // namespace

std::unique_ptr<Mailer> makeMailer(const Config& config) {
    if (config.smtpUrl.empty()) {
        log::info("ZANDEL_SMTP_URL is not set: codes are written to this log instead of mailed");
        return std::make_unique<LogMailer>();
    }
    return std::make_unique<SmtpMailer>(config.smtpUrl, config.mailFrom, config.smtpAllowPlain);
}

} // namespace zandel::service
