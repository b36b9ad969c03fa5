// The hub's requests: stock quotes, the streamed analysis of a camera picture,
// product comparisons by picture, name or link, and stock comparisons.
#include "core/log.h"
#include "http/router.h"
#include "hub/stock_quotes.h"
#include "routes/ai_support.h"
#include "routes/handler_support.h"
#include "routes/route_groups.h"

namespace zandel::service {

namespace {

constexpr long kQuoteTimeoutSeconds = 10;

// Answers with an empty StockInfo list when no source is set or the fetch fails, so the page gets
// the same shape in each case; only the log tells the cases apart.
Response getStockInfo(const Request&, Services& services) {
    const std::string source = services.config.extraOr("ZANDEL_STOCK_QUOTE_URL", "");
    if (source.empty()) {
        log::info("get_stock_info: no quote source is set (ZANDEL_STOCK_QUOTE_URL), so the "
                  "stock list is empty");
        return jsonResponse({{"StockInfo", nlohmann::json::array()}});
    }
    QuoteFetch fetched = fetchQuotes(source, kQuoteTimeoutSeconds);
    if (!fetched.quotes) {
        log::warn("get_stock_info: the stock list is empty because " + fetched.why);
        return jsonResponse({{"StockInfo", nlohmann::json::array()}});
    }
    return jsonResponse({{"StockInfo", std::move(*fetched.quotes)}});
}

// The checks that can refuse come first: account, picture, then a configured model. Once the
// stream has begun, its status can't be changed, so a later failure is reported as text inside the
// stream.
Response cameraCalculate(const Request& request, Services& services) {
    auto account = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&account)) {
        return *refused;
    }
    auto picture = pictureFromForm(request);
    if (auto* refused = std::get_if<Response>(&picture)) {
        return *refused;
    }
    if (!llmClientFor(services).configured()) {
        return noModelRefusal("camera/calculate");
    }
    std::vector<LlmMessage> messages = {
        {"system",
         "You analyse a photo of a math problem, or of something that can be described with "
         "math. Explain what you see and solve or model it step by step. Write Markdown; put "
         "formulas in TeX between $ signs.",
         {}},
        {"user", "Analyse this picture.", {std::get<LlmImage>(std::move(picture))}}};
    // The stream callback may run after this handler returns, so it owns copies of the id and the
    // messages, while services is held by reference and must outlive the stream.
    const std::string accountId = std::get<Account>(account).id;
    Response response = asyncStreamResponse(
        "text/plain; charset=utf-8", [&services, accountId, messages = std::move(messages)](
                                         std::shared_ptr<AsyncStream> stream) {
            relayModelStream(
                services, messages, stream,
                [](std::string_view delta) { return std::string(delta); },
                [&services, accountId](const LlmResult& result, AsyncStream& out) {
                    // A cancelled answer gets neither a log line nor an error text. Other failures
                    // append a Markdown paragraph, which follows any text already sent.
                    if (!result.ok() && result.failure != LlmFailure::Cancelled) {
                        log::warn("camera/calculate: the language model failed: " + result.detail);
                        out.write(result.failure == LlmFailure::TimedOut
                                      ? "\n\n**Error:** The language model did not answer in time."
                                      : "\n\n**Error:** The language model could not finish the "
                                        "answer.");
                    }
                    // Usage is tied to text, not to success: an answer that breaks off halfway is
                    // still recorded as 1.0, one that fails before its first text is not.
                    if (!result.text.empty()) {
                        services.credits->record(accountId, "camera/calculate", 1.0);
                    }
                    out.finish();
                });
        });
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

// Shared by the picture and text comparisons, so their entries look the same to the page. The
// bound of 8 leaves room above the five that the prompt asks for. Prices are text, so it is the
// prompt, not the schema, that asks for digits only.
nlohmann::json alternativesSchema() {
    return listSchema(objectSchema({{"AlternativeName", textSchema()},
                                    {"AlternativePrice", textSchema()},
                                    {"Explanation", textSchema()},
                                    {"Link", textSchema()}}),
                      0, 8);
}

// Sent alone for names and links; compareByPicture appends its own sentences to it. The field it
// names and its limit of five have to agree with alternativesSchema.
const char* const kComparePrompt =
    "You help shoppers find better-priced alternatives to a product. List up to five "
    "alternatives with an estimated price in US dollars (digits only, no currency sign) and a "
    "one-sentence explanation. Give a store link only when you are sure it exists; otherwise "
    "leave Link empty. Answer with JSON only.";

// The picture is already read when this is called, so there is no refusal path here, unlike in
// compareByText.
StructuredAsk compareByPicture(LlmImage picture) {
    StructuredAsk ask;
    ask.messages = {{"system",
                     std::string(kComparePrompt) +
                         " First name the product in the photo and estimate its price "
                         "(digits only); ProductLink is a store link for it or empty.",
                     {}},
                    {"user",
                     "Which product is this, and what are cheaper alternatives?",
                     {std::move(picture)}}};
    ask.schemaName = "product_comparison";
    ask.schema = objectSchema({{"ProductDetected", textSchema()},
                               {"PresumptivePrice", textSchema()},
                               {"ProductLink", textSchema()},
                               {"Alternatives", alternativesSchema()}});
    // The whole value goes to the page, so the member names in the schema above are also the names
    // in the response.
    ask.answer = [](const nlohmann::json& value) -> std::optional<Response> {
        return jsonResponse(value);
    };
    return ask;
}

// A name or link comparison: the body's `member` text describes the product, and
// `describe` introduces it to the model.
AskFromRequest compareByText(const char* member, const char* describe) {
    // The returned function runs for each request, after compareByText itself has returned. It
    // holds bare pointers, so both arguments must be string literals or live as long as the route.
    return [member, describe](const Request& request) -> std::variant<StructuredAsk, Response> {
        const auto body = jsonObjectBody(request);
        const auto text = body ? textMember(*body, member) : std::nullopt;
        // A body that isn't a JSON object, a missing member and a blank text all end here with the
        // same 400.
        if (!text || isBlank(*text)) {
            return refusal(400, std::string("The body needs a non-empty ") + member + " text.");
        }
        // The limit counts bytes, not characters: 4096 passes and 4097 is refused, so a text of
        // three-byte characters is refused from 1366 characters on.
        if (text->size() > 4096) {
            return refusal(413, std::string("The ") + member + " is too long.");
        }
        StructuredAsk ask;
        // A link is given to the model as text; the service does not fetch it.
        ask.messages = {{"system", kComparePrompt, {}}, {"user", describe + *text, {}}};
        ask.schemaName = "product_alternatives";
        ask.schema = objectSchema({{"Alternatives", alternativesSchema()}});
        // Reading a const JSON value with [] needs the key to exist, so this relies on an answer
        // that fits the schema above.
        ask.answer = [](const nlohmann::json& value) -> std::optional<Response> {
            return jsonResponse({{"Alternatives", value["Alternatives"]}});
        };
        return ask;
    };
}

// A ticker as the pages send it: 1 to 12 of A-Z, 0-9, ".", "-", "^".
bool isTicker(const std::string& text) {
    if (text.empty() || text.size() > 12) {
        return false;
    }
    for (char c : text) {
        // Lower-case letters pass too. Spaces, line breaks and "$" do not, so a ticker can't add
        // lines to the prompt, and the "$" in the answer's keys appears once.
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '^';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

nlohmann::json prosConsSchema() {
    return objectSchema(
        {{"Pros", listSchema(textSchema(), 0, 8)}, {"Cons", listSchema(textSchema(), 0, 8)}});
}

std::variant<StructuredAsk, Response> compareStocks(const Request& request) {
    const auto body = jsonObjectBody(request);
    const auto base = body ? textMember(*body, "stock_to_compare") : std::nullopt;
    const auto other = body ? textMember(*body, "interested_stock") : std::nullopt;
    // The presence tests must stay on the left: they keep isTicker from being handed an empty
    // optional.
    if (!base || !other || !isTicker(*base) || !isTicker(*other)) {
        return refusal(400, "The body needs the tickers stock_to_compare and interested_stock.");
    }
    StructuredAsk ask;
    ask.messages = {
        {"system",
         "You compare two stocks for a general, educational overview (not advice). Give each "
         "stock's strengths (Pros) and weaknesses (Cons) as short lines, then which of the two "
         "tickers you prefer short term and long term, each with a one-paragraph reason. "
         "Answer with JSON only.",
         {}},
        {"user", "First stock: " + *base + "\nSecond stock: " + *other, {}}};
    ask.schemaName = "stock_comparison";
    ask.schema = objectSchema({{"FirstStock", prosConsSchema()},
                               {"SecondStock", prosConsSchema()},
                               {"RecommendedShortTerm", textSchema()},
                               {"ReasonForShortTermRecommendation", textSchema()},
                               {"RecommendedLongTerm", textSchema()},
                               {"ReasonForLongTermRecommendation", textSchema()}});
    // The tickers are copied in because the callback runs once the model has answered, when this
    // function's locals are gone. They keep the spelling the page sent: "abc" gives the key
    // "$abc_COMPARISON".
    ask.answer = [base = *base,
                  other = *other](const nlohmann::json& value) -> std::optional<Response> {
        nlohmann::json answer = {
            {"RecommendedShortTerm", value["RecommendedShortTerm"]},
            {"ReasonForShortTermRecommendation", value["ReasonForShortTermRecommendation"]},
            {"RecommendedLongTerm", value["RecommendedLongTerm"]},
            {"ReasonForLongTermRecommendation", value["ReasonForLongTermRecommendation"]}};
        // The page finds each stock's entry under "$" + ticker + "_COMPARISON".
        answer["$" + other + "_COMPARISON"] = value["SecondStock"];
        // Written last, so when both tickers are the same, the single shared key holds FirstStock.
        answer["$" + base + "_COMPARISON"] = value["FirstStock"];
        return jsonResponse(answer);
    };
    return ask;
}

} // namespace

// compareByText and fromPicture are called once here, and what they return serves the requests.
// The first argument of structuredRoute repeats the path after /api/vizora/. cameraCalculate is
// registered directly because it streams plain text rather than a JSON answer.
void registerHubRoutes(Router& router) {
    router.add("GET", "/api/vizora/get_stock_info", getStockInfo);
    router.add("POST", "/api/vizora/camera/calculate", cameraCalculate);
    router.add("POST", "/api/vizora/image/compare_product",
               structuredRoute("image/compare_product", fromPicture(compareByPicture)));
    router.add("POST", "/api/vizora/name/compare_product",
               structuredRoute("name/compare_product", compareByText("name", "The product: ")));
    router.add("POST", "/api/vizora/link/compare_product",
               structuredRoute("link/compare_product",
                               compareByText("link", "The product's store page address: ")));
    router.add("POST", "/api/vizora/compare_stocks",
               structuredRoute("compare_stocks", compareStocks));
}

} // namespace zandel::service
