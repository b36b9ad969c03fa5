/*
 * Accepts one loopback connection at a time and answers request after request on it with the same
 * JSON body until a read or write fails, then waits for the next connection. The constructor
 * starts the serving thread once the port is known; the destructor sets the stop flag, makes one
 * more connection so that the blocked accept returns, and joins. A client must therefore have
 * closed its connection before the server is destroyed.
 */
#include "service_floor_server.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace zandel::bench {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

FloorServer::FloorServer() : acceptor_(io_, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)) {
    port_ = acceptor_.local_endpoint().port();
    thread_ = std::thread([this] { serve(); });
}

FloorServer::~FloorServer() {
    // The bench has closed its connection; a last connection wakes the accept.
    stopping_ = true;
    beast::error_code ignored;
    tcp::socket waker(io_);
    waker.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_), ignored);
    thread_.join();
}

void FloorServer::serve() {
    const std::string answer =
        R"({"UserInfo":{"AccountID":"0123456789abcdef0123456789abcdef","Username":"Bench",)"
        R"("Email":"probe@example.com"}})";
    while (true) {
        tcp::socket socket(io_);
        beast::error_code error;
        acceptor_.accept(socket, error);
        if (stopping_ || error) {
            return;
        }
        socket.set_option(tcp::no_delay(true), error);
        // Kept across the requests of a connection, since a read may take in bytes of the next
        // one.
        beast::flat_buffer buffer;
        while (!error) {
            http::request<http::string_body> request;
            http::read(socket, buffer, request, error);
            if (error) {
                break;
            }
            http::response<http::string_body> response(http::status::ok, request.version());
            response.set(http::field::content_type, "application/json");
            response.keep_alive(request.keep_alive());
            response.body() = answer;
            response.prepare_payload();
            http::write(socket, response, error);
        }
        socket.close(error);
    }
}

} // namespace zandel::bench
