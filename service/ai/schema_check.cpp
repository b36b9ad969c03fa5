/*
 * Walks a JSON value and its schema side by side, depth first, and stops at the first mismatch.
 * The recursive check passes down a path that grows with each level, so the text it returns names
 * the exact spot. An empty string means the value fits; a non-empty one from a nested call is
 * handed straight up. Keywords the code does not look for have no effect.
 */
#include "ai/schema_check.h"

namespace zandel::service {

namespace {

// A type name that is not listed here matches nothing, so the value fails. "number" takes whole
// numbers as well, while "integer" goes by how the value is stored: 2 passes and a parsed 2.0 does
// not.
bool hasType(const nlohmann::json& value, const std::string& type) {
    if (type == "object")
        return value.is_object();
    if (type == "array")
        return value.is_array();
    if (type == "string")
        return value.is_string();
    if (type == "number")
        return value.is_number();
    if (type == "integer")
        return value.is_number_integer() || value.is_number_unsigned();
    if (type == "boolean")
        return value.is_boolean();
    if (type == "null")
        return value.is_null();
    return false;
}

std::string check(const nlohmann::json& value, const nlohmann::json& schema,
                  const std::string& at) {
    // A schema that is not an object sets no limits; "additionalProperties": true ends up here and
    // lets its member through.
    if (!schema.is_object()) {
        return "";
    }
    if (const auto type = schema.find("type"); type != schema.end()) {
        bool fits = false;
        if (type->is_string()) {
            fits = hasType(value, type->get<std::string>());
        } else if (type->is_array()) {
            // One matching name in the list is enough, and an empty list fits nothing.
            for (const auto& one : *type) {
                fits = fits || (one.is_string() && hasType(value, one.get<std::string>()));
            }
        }
        if (!fits) {
            return at + ": not of type " + type->dump();
        }
    }
    if (const auto allowed = schema.find("enum"); allowed != schema.end() && allowed->is_array()) {
        bool listed = false;
        for (const auto& one : *allowed) {
            // Numbers compare by value, so 1.0 matches a listed 1.
            listed = listed || one == value;
        }
        if (!listed) {
            return at + ": not one of " + allowed->dump();
        }
    }
    // The object and array keywords below are looked at only when the value is of that kind;
    // restricting the kind itself is the job of "type".
    if (value.is_object()) {
        if (const auto required = schema.find("required"); required != schema.end()) {
            for (const auto& name : *required) {
                if (name.is_string() && !value.contains(name.get<std::string>())) {
                    return at + ": missing " + name.get<std::string>();
                }
            }
        }
        const auto properties = schema.find("properties");
        const auto additional = schema.find("additionalProperties");
        for (const auto& [name, member] : value.items()) {
            const std::string memberAt = at + "." + name;
            // A member named in "properties" is checked against that schema alone.
            // "additionalProperties" covers the rest, and without it they pass unchecked.
            if (properties != schema.end() && properties->contains(name)) {
                if (auto why = check(member, (*properties)[name], memberAt); !why.empty()) {
                    return why;
                }
            } else if (additional != schema.end()) {
                if (additional->is_boolean() && !additional->get<bool>()) {
                    return memberAt + ": not expected";
                }
                if (auto why = check(member, *additional, memberAt); !why.empty()) {
                    return why;
                }
            }
        }
    }
    if (value.is_array()) {
        // Both bounds are inclusive: with "minItems" 2, two items pass and one fails.
        if (const auto least = schema.find("minItems"); least != schema.end() &&
                                                        least->is_number_unsigned() &&
                                                        value.size() < least->get<std::size_t>()) {
            return at + ": fewer than " + least->dump() + " items";
        }
        if (const auto most = schema.find("maxItems"); most != schema.end() &&
                                                       most->is_number_unsigned() &&
                                                       value.size() > most->get<std::size_t>()) {
            return at + ": more than " + most->dump() + " items";
        }
        if (const auto items = schema.find("items"); items != schema.end()) {
            for (std::size_t index = 0; index < value.size(); ++index) {
                // Indexes count from zero, so the third item of $.Quiz is reported as $.Quiz[2].
                const std::string itemAt = at + "[" + std::to_string(index) + "]";
                if (auto why = check(value[index], *items, itemAt); !why.empty()) {
                    return why;
                }
            }
        }
    }
    return "";
}

} // namespace

std::string schemaMismatch(const nlohmann::json& value, const nlohmann::json& schema) {
    return check(value, schema, "$");
}

} // namespace zandel::service
