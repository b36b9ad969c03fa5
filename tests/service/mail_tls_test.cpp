// Mail through SMTP: a password in the SMTP URL never goes to a server that does
// not take TLS, unless plain mail is allowed by setting.
#include "core/config.h"
#include "core/log.h"
#include "mail/mailer.h"

#include <boost/asio.hpp>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace zandel::service;

namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

// Speaks just enough SMTP for one message: offers AUTH but not STARTTLS, accepts
// everything and keeps the command lines it received.
class PlainSmtpServer {
public:
    PlainSmtpServer() : acceptor_(io_, {net::ip::make_address("127.0.0.1"), 0}) {
        thread_ = std::thread([this] { serveOne(); });
    }
    ~PlainSmtpServer() {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

    // The command lines received (message text left out), once the client is gone.
    std::vector<std::string> commands() {
        if (thread_.joinable()) {
            thread_.join();
        }
        return commands_;
    }

private:
    void serveOne() {
        boost::system::error_code error;
        tcp::socket socket = acceptor_.accept(error);
        if (error) {
            return;
        }
        const auto reply = [&socket](const std::string& text) {
            boost::system::error_code ignored;
            net::write(socket, net::buffer(text), ignored);
        };
        reply("220 fake ESMTP\r\n");
        std::string buffer;
        bool inData = false;
        bool awaitingCredentials = false;
        for (;;) {
            const std::size_t end =
                net::read_until(socket, net::dynamic_buffer(buffer), "\r\n", error);
            if (error) {
                return;
            }
            const std::string line = buffer.substr(0, end - 2);
            buffer.erase(0, end);
            if (inData) {
                if (line == ".") {
                    inData = false;
                    reply("250 queued\r\n");
                }
                continue;
            }
            if (awaitingCredentials) {
                awaitingCredentials = false;
                reply("235 accepted\r\n");
                continue;
            }
            commands_.push_back(line);
            const std::string verb = line.substr(0, 4);
            if (verb == "EHLO") {
                reply("250-fake\r\n250 AUTH PLAIN\r\n");
            } else if (line == "AUTH PLAIN") {
                awaitingCredentials = true; // they come on the next line
                reply("334 \r\n");
            } else if (verb == "AUTH") {
                reply("235 accepted\r\n");
            } else if (verb == "DATA") {
                inData = true;
                reply("354 go on\r\n");
            } else if (verb == "QUIT") {
                reply("221 bye\r\n");
                return;
            } else {
                reply("250 ok\r\n");
            }
        }
    }

    net::io_context io_;
    tcp::acceptor acceptor_;
    std::thread thread_;
    std::vector<std::string> commands_;
};

bool anyStartsWith(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const auto& line : lines) {
        if (line.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(SmtpMail, APasswordIsSentOnlyOverTlsUnlessPlainIsAllowed) {
    log::setQuiet(true);
    struct Case {
        const char* what;
        std::string credentials;
        bool allowPlain;
        bool sent;
        bool authenticated;
    };
    const std::vector<Case> cases = {
        {"password, plain not allowed", "mailer:secret@", false, false, false},
        {"password, plain allowed", "mailer:secret@", true, true, true},
        {"no password", "", false, true, false},
    };
    for (const Case& c : cases) {
        PlainSmtpServer server;
        Config config;
        config.smtpUrl = "smtp://" + c.credentials + "127.0.0.1:" + std::to_string(server.port());
        config.smtpAllowPlain = c.allowPlain;
        const auto mailer = makeMailer(config);
        const bool sent = mailer->send({"ann@example.com", "Your code", "123456", ""});
        const auto commands = server.commands();
        EXPECT_EQ(sent, c.sent) << c.what;
        EXPECT_EQ(anyStartsWith(commands, "AUTH"), c.authenticated) << c.what;
        if (!c.sent) {
            EXPECT_FALSE(anyStartsWith(commands, "MAIL")) << c.what;
        }
    }
}

TEST(SmtpMail, OnlyAUrlWithAPasswordNeedsTls) {
    EXPECT_TRUE(smtpUrlHasPassword("smtp://user:secret@mail.example.com:587"));
    EXPECT_TRUE(smtpUrlHasPassword("smtps://user:p%40ss@mail.example.com"));
    EXPECT_FALSE(smtpUrlHasPassword("smtp://user@mail.example.com"));
    EXPECT_FALSE(smtpUrlHasPassword("smtp://mail.example.com:25/a:b@c"));
    EXPECT_FALSE(smtpUrlHasPassword("smtp://mail.example.com"));
}
