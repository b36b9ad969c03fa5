/*
 * Splits a multipart/form-data body into its parts in one forward pass. The caller first takes the
 * boundary from the content type with multipartBoundary, then hands it with the body to
 * parseMultipart, and may look up a field in the result with findPart. Both header parsing steps
 * share parameterValue. Part data is copied out of the body, so the parts stay valid after the
 * body is gone.
 */
#include "http/multipart.h"

#include "core/text.h"

namespace zandel::service {

namespace {

// The value of `key="…"` or `key=…` in a header's parameter list
// ("form-data; name=\"json_data\"; filename=\"a;b.png\"").
std::string parameterValue(std::string_view header, std::string_view key) {
    // The text before the first semicolon, such as "form-data", is skipped. From there `i` stands
    // on a semicolon at the start of each round, or is npos when no parameter is left.
    std::size_t i = header.find(';');
    while (i != std::string_view::npos && i < header.size()) {
        ++i; // past ';'
        while (i < header.size() && (header[i] == ' ' || header[i] == '\t')) {
            ++i;
        }
        const std::size_t equals = header.find('=', i);
        if (equals == std::string_view::npos) {
            return {};
        }
        const std::string name = asciiLower(trimSpaces(header.substr(i, equals - i)));
        std::string value;
        i = equals + 1;
        if (i < header.size() && header[i] == '"') {
            for (++i; i < header.size() && header[i] != '"'; ++i) {
                // A backslash makes the next character literal, so \" adds a quote to the value
                // instead of ending it.
                if (header[i] == '\\' && i + 1 < header.size()) {
                    ++i;
                }
                value.push_back(header[i]);
            }
            // The search resumes after the closing quote, so the semicolon in filename="a;b.png"
            // stays part of the value and does not start a new parameter.
            i = header.find(';', i);
        } else {
            const std::size_t end = header.find(';', i);
            value = std::string(trimSpaces(header.substr(
                i, end == std::string_view::npos ? std::string_view::npos : end - i)));
            i = end;
        }
        // The name was lowercased above, so `key` must be given in lower case to match.
        if (name == key) {
            return value;
        }
    }
    return {};
}

} // namespace

std::optional<std::string> multipartBoundary(std::string_view contentType) {
    const std::string lower = asciiLower(contentType);
    if (lower.rfind("multipart/form-data", 0) != 0) {
        return std::nullopt;
    }
    // Read from the original text, not from `lower`: boundaries are case-sensitive and must match
    // the body byte for byte.
    std::string boundary = parameterValue(contentType, "boundary");
    if (boundary.empty() || boundary.size() > 70) {
        return std::nullopt;
    }
    return boundary;
}

std::optional<std::vector<FormPart>> parseMultipart(std::string_view body,
                                                    std::string_view boundary) {
    const std::string delimiter = "--" + std::string(boundary);
    std::vector<FormPart> parts;
    std::size_t position = body.find(delimiter);
    if (position == std::string_view::npos) {
        return std::nullopt;
    }
    position += delimiter.size();
    // The line break before a delimiter belongs to the delimiter, not to the data: with boundary
    // X, "abc\r\n--X" yields "abc". The first delimiter is searched without it because the body
    // may start with one.
    const std::string nextDelimiter = "\r\n" + delimiter;
    while (true) {
        // `position` is just past a delimiter and at most body.size(), so substr cannot throw. A
        // body cut off here gives a shorter string, matches neither check and is rejected.
        if (body.substr(position, 2) == "--") {
            return parts; // closing delimiter
        }
        if (body.substr(position, 2) != "\r\n") {
            return std::nullopt;
        }
        position += 2;
        const std::size_t headEnd = body.find("\r\n\r\n", position);
        if (headEnd == std::string_view::npos) {
            return std::nullopt;
        }
        FormPart part;
        std::string_view head = body.substr(position, headEnd - position);
        while (!head.empty()) {
            std::size_t lineEnd = head.find("\r\n");
            std::string_view line = head.substr(0, lineEnd);
            head =
                lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
            const std::size_t colon = line.find(':');
            // A line without a colon is skipped and does not fail the whole body.
            if (colon == std::string_view::npos) {
                continue;
            }
            const std::string name = asciiLower(trimSpaces(line.substr(0, colon)));
            std::string_view value = trimSpaces(line.substr(colon + 1));
            if (name == "content-disposition") {
                part.name = parameterValue(value, "name");
                part.fileName = parameterValue(value, "filename");
            } else if (name == "content-type") {
                part.contentType = std::string(value);
            }
        }
        const std::size_t dataStart = headEnd + 4;
        const std::size_t dataEnd = body.find(nextDelimiter, dataStart);
        if (dataEnd == std::string_view::npos) {
            return std::nullopt;
        }
        part.data = std::string(body.substr(dataStart, dataEnd - dataStart));
        parts.push_back(std::move(part));
        position = dataEnd + nextDelimiter.size();
    }
}

// The pointer refers into `parts`, so it is valid only while that vector lives unchanged; null
// means no part has the name.
const FormPart* findPart(const std::vector<FormPart>& parts, std::string_view name) {
    for (const FormPart& part : parts) {
        if (part.name == name) {
            return &part;
        }
    }
    return nullptr;
}

} // namespace zandel::service
