#include "http/response.h"

namespace zandel::service {

Response jsonResponse(const nlohmann::json& value, unsigned status) {
    Response response;
    response.status = status;
    response.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return response;
}

Response refusal(unsigned status, std::string_view message) {
    return jsonResponse({{"Message", std::string(message)}}, status);
}

Response streamResponse(std::string contentType, StreamProducer producer) {
    Response response;
    response.contentType = std::move(contentType);
    response.stream = std::move(producer);
    return response;
}

} // namespace zandel::service
