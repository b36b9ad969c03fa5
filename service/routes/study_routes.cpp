// Study sets: a multiple-choice quiz or a flashcard deck on a topic, at a level.
#include "http/router.h"
#include "routes/ai_support.h"
#include "routes/handler_support.h"
#include "routes/route_groups.h"

namespace zandel::service {

namespace {

struct StudyRequest {
    std::string accountId;
    std::string topic;
    std::string level;
};

std::variant<StudyRequest, Response> studyRequestOf(const Request& request, Services& services) {
    auto account = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&account)) {
        return *refused;
    }
    const auto body = request.json();
    const auto topic = body ? textMember(*body, "topic") : std::nullopt;
    const auto level = body ? textMember(*body, "level") : std::nullopt;
    if (!topic || !level || topic->find_first_not_of(" \t\r\n") == std::string::npos) {
        return refusal(400, "The body needs a topic and a level.");
    }
    if (topic->size() > 1000 || level->size() > 100) {
        return refusal(413, "The topic or level is too long.");
    }
    return StudyRequest{std::get<Account>(account).id, *topic, *level};
}

std::string studyPrompt(const StudyRequest& study, const char* what) {
    return std::string("Make ") + what + " about the topic \"" + study.topic +
           "\" for a learner whose level is \"" + study.level + "\".";
}

Response generateQuiz(const Request& request, Services& services) {
    auto study = studyRequestOf(request, services);
    if (auto* refused = std::get_if<Response>(&study)) {
        return *refused;
    }
    const StudyRequest& asked = std::get<StudyRequest>(study);
    StructuredAsk ask;
    ask.feature = "generate_quiz";
    ask.accountId = asked.accountId;
    ask.messages = {{"system",
                     "You write multiple-choice quizzes. Each question has three to five "
                     "answers, exactly one of them right; RightAnswer repeats the right answer's "
                     "text exactly. Questions are all different. Answer with JSON only.",
                     {}},
                    {"user", studyPrompt(asked, "a quiz of 5 to 10 questions"), {}}};
    ask.schemaName = "quiz";
    ask.schema = {
        {"type", "object"},
        {"additionalProperties", false},
        {"required", {"Questions"}},
        {"properties",
         {{"Questions",
           {{"type", "array"},
            {"minItems", 1},
            {"maxItems", 20},
            {"items",
             {{"type", "object"},
              {"additionalProperties", false},
              {"required", {"Question", "Answers", "RightAnswer"}},
              {"properties",
               {{"Question", {{"type", "string"}}},
                {"Answers", {{"type", "array"}, {"minItems", 2}, {"items", {{"type", "string"}}}}},
                {"RightAnswer", {{"type", "string"}}}}}}}}}}}};
    ask.answer = [](const nlohmann::json& value) -> std::optional<Response> {
        // The page plays the questions in the order their members stand.
        nlohmann::ordered_json questions = nlohmann::ordered_json::object();
        for (const auto& item : value["Questions"]) {
            const std::string question = item["Question"].get<std::string>();
            const std::string right = item["RightAnswer"].get<std::string>();
            bool rightListed = false;
            for (const auto& answer : item["Answers"]) {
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
            questions[question] = std::move(entry);
        }
        if (questions.empty()) {
            return std::nullopt;
        }
        nlohmann::ordered_json answer = nlohmann::ordered_json::object();
        answer["Quiz"]["questions"] = std::move(questions);
        return orderedJsonResponse(answer);
    };
    return askStructured(services, ask);
}

Response generateFlashcards(const Request& request, Services& services) {
    auto study = studyRequestOf(request, services);
    if (auto* refused = std::get_if<Response>(&study)) {
        return *refused;
    }
    const StudyRequest& asked = std::get<StudyRequest>(study);
    StructuredAsk ask;
    ask.feature = "generate_flashcards";
    ask.accountId = asked.accountId;
    ask.messages = {{"system",
                     "You write flashcards: a short term on the front, a clear definition on the "
                     "back. Terms are all different. Answer with JSON only.",
                     {}},
                    {"user", studyPrompt(asked, "a deck of 8 to 15 flashcards"), {}}};
    ask.schemaName = "flashcards";
    ask.schema = {
        {"type", "object"},
        {"additionalProperties", false},
        {"required", {"Cards"}},
        {"properties",
         {{"Cards",
           {{"type", "array"},
            {"minItems", 1},
            {"maxItems", 40},
            {"items",
             {{"type", "object"},
              {"additionalProperties", false},
              {"required", {"Term", "Definition"}},
              {"properties",
               {{"Term", {{"type", "string"}}}, {"Definition", {{"type", "string"}}}}}}}}}}}};
    ask.answer = [](const nlohmann::json& value) -> std::optional<Response> {
        nlohmann::ordered_json cards = nlohmann::ordered_json::object();
        for (const auto& card : value["Cards"]) {
            const std::string term = card["Term"].get<std::string>();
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
    return askStructured(services, ask);
}

} // namespace

void registerStudyRoutes(Router& router) {
    router.add("POST", "/api/generate_quiz", generateQuiz);
    router.add("POST", "/api/generate_flashcards", generateFlashcards);
}

} // namespace zandel::service
