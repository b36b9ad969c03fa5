#pragma once
// Sends the short messages of the service (sign-up and email-change codes).
#include <memory>
#include <string>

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

} // namespace zandel::service
