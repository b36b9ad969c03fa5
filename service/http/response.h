#pragma once
// What a handler answers: a whole body, or a stream the server sends chunk by chunk.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zandel::service {

// Given to a stream producer. write() blocks until the chunk is sent and returns
// false once the client is gone (the producer should then stop).
class ResponseStream {
public:
    virtual ~ResponseStream() = default;
    virtual bool write(std::string_view chunk) = 0;
};

// Runs on a worker thread after the status and headers are sent.
using StreamProducer = std::function<void(ResponseStream&)>;

struct Response {
    unsigned status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    StreamProducer stream; // when set, `body` is ignored and the answer is chunked
};

// 200 (or `status`) with the JSON text of `value`.
Response jsonResponse(const nlohmann::json& value, unsigned status = 200);

// A refusal: the status with {"Message": text}. The text is shown to users, so it
// never contains a secret.
Response refusal(unsigned status, std::string_view message);

// A streamed answer with the given content type.
Response streamResponse(std::string contentType, StreamProducer producer);

} // namespace zandel::service
