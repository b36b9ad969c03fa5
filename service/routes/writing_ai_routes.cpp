// Language-model help for documents and the writing tools: sentence and paragraph
// suggestions, a photo turned into a note, rewriting and graded proofreading.
#include "http/router.h"
#include "routes/ai_support.h"
#include "routes/route_groups.h"

namespace zandel::service {

namespace {

// How much of a document or essay goes to the model.
constexpr std::size_t kTextBytes = 48 * 1024;

// The texts of a checked list answer, empty ones dropped; nullopt when none is left.
std::optional<Response> textListAnswer(const nlohmann::json& value, const char* member) {
    // A JSON array keeps the order of the model's suggestions; only the empty ones disappear, so
    // ["a", "", "b"] becomes ["a", "b"].
    nlohmann::json texts = nlohmann::json::array();
    for (const auto& text : value[member]) {
        if (!text.get<std::string>().empty()) {
            texts.push_back(text);
        }
    }
    if (texts.empty()) {
        return std::nullopt;
    }
    // The doubled braces make an object with one member, e.g. {"PossiblePhrases": ["a", "b"]}; the
    // list keeps the name it had in the model's answer.
    return jsonResponse({{member, std::move(texts)}});
}

// A missing title or text counts as empty here rather than refusing the request, so suggestions
// also work in a new, untitled document. The text is cut to kTextBytes.
std::string documentContext(const nlohmann::json& body) {
    const std::string title = textMember(body, "Title").value_or("");
    const std::string text = textMember(body, "EntireText").value_or("");
    return "Document title: " + title + "\n\nWhole document:\n" + clipUtf8(text, kTextBytes);
}

// A suggestion route: the body's `part` text (with the document around it) goes to the
// model, which answers with a list of texts under `listMember`.
struct SuggestionRoute {
    // The members are filled by position in the two constants below, so a new or moved member must
    // change both. The pointers refer to string literals, which live as long as the program, so
    // copies of a route stay valid.
    const char* part;        // the body member with the text to continue, e.g. "CurrentSentence"
    std::size_t partBytes;   // how much of it goes to the model
    const char* partHeading; // what the prompt calls it
    const char* prompt;      // the system prompt
    const char* schemaName;
    const char* listMember; // the answer's list, e.g. "PossiblePhrases"
};

// The phrases are inserted after the sentence, not in place of it, so the prompt asks for the
// addition alone.
const SuggestionRoute kSentenceCompletions = {
    "CurrentSentence",
    4096,
    "Current sentence",
    "You help a writer continue a sentence. Offer three short phrases (a few words each) that "
    "could be inserted right after the current sentence's text, in the document's language and "
    "tone. Answer with JSON only.",
    "sentence_completions",
    "PossiblePhrases"};

// Unlike a sentence completion, each answer replaces the writer's whole paragraph. That is why the
// prompt insists on keeping the existing words, and why the part may be four times as long: 16384
// bytes against 4096.
const SuggestionRoute kParagraphCompletions = {
    "CurrentParagraph",
    16 * 1024,
    "Current paragraph",
    "You help a writer with one paragraph of a document. Offer up to three versions of the "
    "current paragraph, each completing or improving it; each version replaces the whole "
    "paragraph, so keep what the writer already wrote. Use the document's language. Answer "
    "with JSON only.",
    "paragraph_completions",
    "PossibleCompletions"};

// Both suggestion routes share this code and differ only in the SuggestionRoute given. The closure
// holds its own copy of the route, so it does not depend on the reference after this call returns.
AskFromRequest suggestions(const SuggestionRoute& route) {
    return [route](const Request& request) -> std::variant<StructuredAsk, Response> {
        const auto body = jsonObjectBody(request);
        const auto part = body ? textMember(*body, route.part) : std::nullopt;
        // Only a missing part is refused; an empty one goes on to the model. `body` is known to be
        // set after this test, because `part` comes from it, so dereferencing it below is sound.
        if (!part) {
            return refusal(400,
                           std::string("The body needs ") + route.part + ", EntireText and Title.");
        }
        StructuredAsk ask;
        // The part is repeated after the whole document under its own heading, which tells the
        // model where to continue even when the clipped document no longer reaches that place.
        ask.messages = {{"system", route.prompt, {}},
                        {"user",
                         documentContext(*body) + "\n\n" + route.partHeading + ":\n" +
                             clipUtf8(*part, route.partBytes),
                         {}}};
        ask.schemaName = route.schemaName;
        // The schema and the answer function take the list's name from the same member, so they
        // cannot disagree. One to five texts leave room around the three that the prompts mention.
        ask.schema = objectSchema({{route.listMember, listSchema(textSchema(), 1, 5)}});
        // Captures just the name's pointer, because the answer function is called after this
        // closure's call has ended. No return type is needed: textListAnswer already returns an
        // optional.
        ask.answer = [listMember = route.listMember](const nlohmann::json& value) {
            return textListAnswer(value, listMember);
        };
        return ask;
    };
}

// Takes the picture by value so it can be moved into the user message, where it travels beside the
// text.
StructuredAsk photoDocument(LlmImage picture) {
    StructuredAsk ask;
    ask.messages = {
        {"system",
         "You turn a photo (of notes, a page, a whiteboard or a scene) into a document. Give it a "
         "short title and write its content as Markdown notes: transcribe any text faithfully, "
         "otherwise describe what matters. Answer with JSON only.",
         {}},
        {"user", "Make a document from this photo.", {std::move(picture)}}};
    ask.schemaName = "photo_document";
    ask.schema = objectSchema({{"Title", textSchema()}, {"Notes", textSchema()}});
    ask.answer = [](const nlohmann::json& value) -> std::optional<Response> {
        // Only the title decides whether the answer is usable; a document with a title and empty
        // notes is still returned.
        if (value["Title"].get<std::string>().empty()) {
            return std::nullopt;
        }
        // The inner braces make "Data" a list holding one object: {"Data": [{"Title": "…",
        // "Notes": "…"}]}. Removing a pair would change the shape the client receives.
        return jsonResponse({{"Data", {{{"Title", value["Title"]}, {"Notes", value["Notes"]}}}}});
    };
    return ask;
}

// Reads the essay of a rewrite or proofreading body (or refuses) and makes the
// question about it with `make`.
AskFromRequest fromEssay(StructuredAsk (*make)(const std::string& essay)) {
    return [make](const Request& request) -> std::variant<StructuredAsk, Response> {
        const auto body = jsonObjectBody(request);
        const auto essay = body ? textMember(*body, "essay") : std::nullopt;
        // A body that is no JSON object, a missing essay and one of only blanks all get this same
        // refusal.
        if (!essay || isBlank(*essay)) {
            return refusal(400, "The body needs a non-empty essay text.");
        }
        // Refused rather than clipped as in documentContext: the answer stands for the whole text,
        // so a cut essay would come back without its end. The limit is 49152 bytes, and a text of
        // exactly that size passes.
        if (essay->size() > kTextBytes) {
            return refusal(413, "The text is too long to rewrite or proofread at once.");
        }
        return make(*essay);
    };
}

// The essay is the entire user message, with the instructions kept in the system message.
StructuredAsk rewrite(const std::string& essay) {
    StructuredAsk ask;
    ask.messages = {
        {"system",
         "You rewrite texts: keep the meaning, the language and the facts, improve flow, clarity "
         "and structure. Write the rewritten text in Markdown. Answer with JSON only.",
         {}},
        {"user", essay, {}}};
    ask.schemaName = "rewrite";
    ask.schema = objectSchema({{"EntireNewEssay", textSchema()}});
    ask.answer = [](const nlohmann::json& value) -> std::optional<Response> {
        if (value["EntireNewEssay"].get<std::string>().empty()) {
            return std::nullopt;
        }
        return jsonResponse({{"EntireNewEssay", value["EntireNewEssay"]}});
    };
    return ask;
}

StructuredAsk proofreading(const std::string& essay) {
    StructuredAsk ask;
    ask.messages = {
        {"system",
         "You proofread texts. Grade the text in these categories, in this order: Grammar, "
         "Spelling, Punctuation, Clarity, Style, Structure. For each give a grade (a letter from "
         "A to F) and an explanation in Markdown that quotes the problems found and how to fix "
         "them. Answer with JSON only.",
         {}},
        {"user", essay, {}}};
    ask.schemaName = "proofreading";
    const nlohmann::json categorySchema = objectSchema(
        {{"Name", textSchema()}, {"Grade", textSchema()}, {"ExplanationOfGrade", textSchema()}});
    // The prompt asks for six categories; the schema accepts 1 to 12, so a missing or additional
    // one does not spoil the answer.
    ask.schema = objectSchema({{"Categories", listSchema(categorySchema, 1, 12)}});
    ask.answer = [](const nlohmann::json& value) -> std::optional<Response> {
        // A plain json object sorts its members by name: Grammar, Spelling, Clarity would be
        // stored as Clarity, Grammar, Spelling. `order` therefore records the model's sequence
        // separately.
        nlohmann::json answer = nlohmann::json::object();
        nlohmann::json order = nlohmann::json::array();
        for (const auto& category : value["Categories"]) {
            const std::string name = category["Name"].get<std::string>();
            // A category is shown once; a name that would clash with the order list is dropped.
            if (name.empty() || name == "ordered_keys" || answer.contains(name)) {
                continue;
            }
            order.push_back(name);
            answer[name] = {{"Grade", category["Grade"]},
                            {"ExplanationOfGrade", category["ExplanationOfGrade"]}};
        }
        // Each kept category adds to both `order` and `answer`, so an empty `order` means there is
        // nothing to show.
        if (order.empty()) {
            return std::nullopt;
        }
        // The client gets each category under its name plus this list, e.g. {"Grammar": {…},
        // "ordered_keys": ["Grammar"]}.
        answer["ordered_keys"] = std::move(order);
        return jsonResponse(answer);
    };
    return ask;
}

} // namespace

// The suggestion and essay routes read their JSON bodies through the closures above, while the
// upload route leaves getting the picture to fromPicture and supplies only the question about it.
void registerWritingAiRoutes(Router& router) {
    router.add("POST", "/api/generate_sentence_completions",
               structuredRoute("generate_sentence_completions", suggestions(kSentenceCompletions)));
    router.add(
        "POST", "/api/generate_paragraph_completions",
        structuredRoute("generate_paragraph_completions", suggestions(kParagraphCompletions)));
    router.add("POST", "/api/handle_uploads",
               structuredRoute("handle_uploads", fromPicture(photoDocument)));
    router.add("POST", "/api/quick_rewrite_jr",
               structuredRoute("quick_rewrite_jr", fromEssay(rewrite)));
    router.add("POST", "/api/quick_proof", structuredRoute("quick_proof", fromEssay(proofreading)));
}

} // namespace zandel::service
