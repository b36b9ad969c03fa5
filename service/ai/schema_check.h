#pragma once
// Checks a model's JSON answer against the JSON schema it was asked to follow.
// Understands the part of JSON Schema the service's schemas use: "type" (one name
// or a list), "properties", "required", "additionalProperties" (false or a schema),
// "items", "minItems", "maxItems" and "enum".
#include <nlohmann/json.hpp>

#include <string>

namespace zandel::service {

// "" when the value fits, else where and why it does not ("$.Quiz[2].answers: not an array").
std::string schemaMismatch(const nlohmann::json& value, const nlohmann::json& schema);

} // namespace zandel::service
