#pragma once
// Sends the short messages of the service (sign-up and email-change codes).
#include <memory>
#include <string>
#include <string_view>

namespace zandel::service {

struct Config;

struct MailMessage {
    std::string to;
    std::string subject;
    std::string text;
    // What the log may say about the message when it is not mailed, e.g.
    // "sign-up code for a@b.c: 123456". Only the log mailer prints it.
    std::string logLine;
};

class Mailer {
public:
    virtual ~Mailer() = default;
    // false when the message could not be handed over.
    virtual bool send(const MailMessage& message) = 0;
};

// SMTP through libcurl when ZANDEL_SMTP_URL is set, else the log mailer.
std::unique_ptr<Mailer> makeMailer(const Config& config);

// true when an SMTP URL carries a password ("smtp://user:secret@host").
bool smtpUrlHasPassword(std::string_view url);

// libcurl's CURLOPT_USE_SSL level for the URL: TLS required when the URL carries a
// password, unless plain is allowed; else TLS when the server offers it.
long smtpTlsLevel(std::string_view url, bool allowPlain);

} // namespace zandel::service
