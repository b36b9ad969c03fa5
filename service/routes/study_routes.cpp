// Study sets: a multiple-choice quiz or a flashcard deck on a topic, at a level.
#include "http/router.h"
#include "routes/ai_support.h"
#include "routes/route_groups.h"

namespace zandel::service {

namespace {

// Turns a topic and a level into a question for the language model, and the model's JSON into a
// quiz or a deck of cards. Each route pairs the shared body check with one builder; the check
// either refuses the request or hands the builder a StudyRequest. The builder returns prompt,
// schema and an answer function together, and that function runs later, on the model's value. It
// drops unusable or repeated entries and gives nullopt when nothing is left, so an empty set is
// never sent as a result.
struct StudyRequest {
    std::string topic;
    std::string level;
};

// Reads the topic and level of a study body (or refuses) and makes the question
// about them with `make`.
AskFromRequest fromStudyRequest(StructuredAsk (*make)(const StudyRequest& study)) {
    // The return type is spelled out because the branches return different types. `make` is a
    // plain function pointer captured by value, so the closure can outlive this call.
    return [make](const Request& request) -> std::variant<StructuredAsk, Response> {
        const auto body = jsonObjectBody(request);
        // Without a JSON object both members stay nullopt, so an unreadable body and a missing
        // member end in the same 400. Only the topic must be non-blank; an empty level passes.
        const auto topic = body ? textMember(*body, "topic") : std::nullopt;
        const auto level = body ? textMember(*body, "level") : std::nullopt;
        if (!topic || !level || isBlank(*topic)) {
            return refusal(400, "The body needs a topic and a level.");
        }
        // Sizes are bytes, not characters: a topic of exactly 1000 bytes passes, while 600
        // two-byte letters make 1200 and are refused.
        if (topic->size() > 1000 || level->size() > 100) {
            return refusal(413, "The topic or level is too long.");
        }
        return make(StudyRequest{*topic, *level});
    };
}

std::string studyPrompt(const StudyRequest& study, const char* what) {
    return std::string("Make ") + what + " about the topic \"" + study.topic +
           "\" for a learner whose level is \"" + study.level + "\".";
}

StructuredAsk quiz(const StudyRequest& study) {
    StructuredAsk ask;
    ask.messages = {{"system",
                     "You write multiple-choice quizzes. Each question has three to five "
                     "answers, exactly one of them right; RightAnswer repeats the right answer's "
                     "text exactly. Questions are all different. Answer with JSON only.",
                     {}},
                    {"user", studyPrompt(study, "a quiz of 5 to 10 questions"), {}}};
    ask.schemaName = "quiz";
    const nlohmann::json questionSchema =
        objectSchema({{"Question", textSchema()},
                      {"Answers", listSchema(textSchema(), 2, std::nullopt)},
                      {"RightAnswer", textSchema()}});
    // The bounds are wider than the 5 to 10 questions the prompt asks for, so a slightly short or
    // long quiz is still usable.
    ask.schema = objectSchema({{"Questions", listSchema(questionSchema, 1, 20)}});
    // Members are read without checking that they exist, which is undefined on a const JSON value
    // lacking them; the value must already match the schema above.
    ask.answer = [](const nlohmann::json& value) -> std::optional<Response> {
        // The page plays the questions in the order their members stand.
        nlohmann::ordered_json questions = nlohmann::ordered_json::object();
        for (const auto& item : value["Questions"]) {
            const std::string question = item["Question"].get<std::string>();
            const std::string right = item["RightAnswer"].get<std::string>();
            bool rightListed = false;
            for (const auto& answer : item["Answers"]) {
                // The match is exact, byte for byte: with answers "Paris" and "Rome", a
                // RightAnswer of "paris" leaves the question out.
                rightListed = rightListed || answer.get<std::string>() == right;
            }
            // A question that could never be answered right, or a repeated one, is left out.
            if (question.empty() || !rightListed || questions.contains(question)) {
                continue;
            }
            nlohmann::ordered_json entry = nlohmann::ordered_json::object();
            entry["answers"] = nlohmann::ordered_json::array();
            for (const auto& answer : item["Answers"]) {
                entry["answers"].push_back(answer.get<std::string>());
            }
            entry["right_answer"] = right;
            // The question text is the key, so a repeat would overwrite the earlier entry; the
            // `contains` test above keeps the first one instead.
            questions[question] = std::move(entry);
        }
        if (questions.empty()) {
            return std::nullopt;
        }
        nlohmann::ordered_json answer = nlohmann::ordered_json::object();
        // Indexing creates the inner object on the way, giving {"Quiz": {"questions": {"2+2?":
        // {"answers": ["3", "4"], "right_answer": "4"}}}}.
        answer["Quiz"]["questions"] = std::move(questions);
        return orderedJsonResponse(answer);
    };
    return ask;
}

StructuredAsk flashcards(const StudyRequest& study) {
    StructuredAsk ask;
    ask.messages = {{"system",
                     "You write flashcards: a short term on the front, a clear definition on the "
                     "back. Terms are all different. Answer with JSON only.",
                     {}},
                    {"user", studyPrompt(study, "a deck of 8 to 15 flashcards"), {}}};
    ask.schemaName = "flashcards";
    const nlohmann::json cardSchema =
        objectSchema({{"Term", textSchema()}, {"Definition", textSchema()}});
    ask.schema = objectSchema({{"Cards", listSchema(cardSchema, 1, 40)}});
    ask.answer = [](const nlohmann::json& value) -> std::optional<Response> {
        // Ordered, so the cards keep the model's order; a plain json object would sort them by
        // term.
        nlohmann::ordered_json cards = nlohmann::ordered_json::object();
        for (const auto& card : value["Cards"]) {
            const std::string term = card["Term"].get<std::string>();
            // For a repeated term the first definition stays. An empty definition does not drop
            // its card.
            if (term.empty() || cards.contains(term)) {
                continue;
            }
            cards[term] = card["Definition"].get<std::string>();
        }
        if (cards.empty()) {
            return std::nullopt;
        }
        nlohmann::ordered_json answer = nlohmann::ordered_json::object();
        answer["Flashcards"] = std::move(cards);
        return orderedJsonResponse(answer);
    };
    return ask;
}

} // namespace

void registerStudyRoutes(Router& router) {
    router.add("POST", "/api/generate_quiz",
               structuredRoute("generate_quiz", fromStudyRequest(quiz)));
    router.add("POST", "/api/generate_flashcards",
               structuredRoute("generate_flashcards", fromStudyRequest(flashcards)));
}

} // namespace zandel::service
