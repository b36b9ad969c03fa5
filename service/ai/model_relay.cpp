/*
 * Runs many model transfers at once on a single relay thread around one libcurl multi handle.
 * Other threads only append commands under the mutex and wake that thread, which applies them,
 * moves data, applies pauses and collects ended transfers. Delta receivers run on the relay
 * thread, so a slow one holds up the other transfers. Outcomes are posted to a separate finishing
 * thread, where the done callbacks run.
 */
#include "ai/model_relay.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <map>
#include <mutex>
#include <thread>

namespace zandel::service {

namespace {

struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// Shared between the map and the posted outcome, so a request outlives its removal from the map
// until its done callback has returned.
struct Running {
    std::unique_ptr<LlmTransfer> transfer;
    ModelRelay::Done done;
    // Structured requests check the answer against this schema when it ends.
    bool structured = false;
    std::string schemaName;
    nlohmann::json schema;
};

struct Command {
    enum class Kind { Start, Resume, Cancel } kind;
    ModelRelay::TransferId id = 0;
    std::shared_ptr<Running> start; // for Start
};

// The longest the relay thread sleeps, so silence limits are checked about once a second.
constexpr int kPollMilliseconds = 1000;

} // namespace

struct ModelRelay::Inner {
    // A multi handle may not be used from several threads at once; while the relay thread runs,
    // others call only curl_multi_wakeup, which is made for that.
    std::unique_ptr<CURLM, MultiDeleter> multi;
    // With one thread, done callbacks run one at a time in the order they were posted.
    boost::asio::thread_pool finishing{1};
    std::mutex mutex; // guards commands, nextId and stopping
    std::vector<Command> commands;
    TransferId nextId = 1;
    bool stopping = false;
    std::map<TransferId, std::shared_ptr<Running>> running; // relay thread only
    std::thread thread;

    TransferId newId() {
        std::lock_guard lock(mutex);
        return nextId++;
    }

    TransferId enqueueStart(TransferId id, std::shared_ptr<Running> start) {
        {
            std::lock_guard lock(mutex);
            commands.push_back({Command::Kind::Start, id, std::move(start)});
        }
        // Ends the relay thread's poll at once; otherwise the command could wait up to a second.
        curl_multi_wakeup(multi.get());
        return id;
    }

    void enqueue(Command::Kind kind, TransferId id) {
        {
            std::lock_guard lock(mutex);
            commands.push_back({kind, id, nullptr});
        }
        curl_multi_wakeup(multi.get());
    }

    // Hands the outcome to the finishing thread.
    void finish(const std::shared_ptr<Running>& done, LlmResult result) {
        // Parsing and checking happen on the calling thread; only the done callback moves to the
        // finishing thread.
        if (done->structured) {
            result = structuredAnswer(std::move(result), done->transfer->rawBody(),
                                      done->schemaName, done->schema);
        }
        boost::asio::post(finishing, [done, result = std::move(result)]() mutable {
            done->done(std::move(result));
        });
    }

    void end(TransferId id, CURLcode code, bool cancelled) {
        const auto found = running.find(id);
        // A cancel can arrive after its transfer has ended; it then does nothing, so done is not
        // called twice.
        if (found == running.end()) {
            return;
        }
        // Holds the request while its map entry is erased.
        std::shared_ptr<Running> done = found->second;
        running.erase(found);
        curl_multi_remove_handle(multi.get(), done->transfer->handle());
        LlmResult result = done->transfer->result(code);
        // Overrides whatever result() made of the code, but keeps the text received so far.
        if (cancelled) {
            result.failure = LlmFailure::Cancelled;
            result.detail = "the answer was no longer wanted";
        }
        finish(done, std::move(result));
    }

    // Returns false when the relay is stopping.
    bool applyCommands() {
        std::vector<Command> taken;
        bool stop = false;
        {
            std::lock_guard lock(mutex);
            // Commands are taken out under the lock and carried out without it. A receiver called
            // from here may itself call resume or cancel, which lock the same mutex.
            taken.swap(commands);
            stop = stopping;
        }
        for (Command& command : taken) {
            switch (command.kind) {
            case Command::Kind::Start: {
                CURL* handle = command.start->transfer->handle();
                // A start that cannot run still gets its done callback.
                if (handle == nullptr || stop) {
                    LlmResult result = command.start->transfer->result(CURLE_FAILED_INIT);
                    if (stop) {
                        result.failure = LlmFailure::Cancelled;
                        result.detail = "the service is stopping";
                    }
                    finish(command.start, std::move(result));
                    break;
                }
                // The id travels with the handle, so run() can match an ended transfer to its
                // entry.
                curl_easy_setopt(handle, CURLOPT_PRIVATE,
                                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(command.id)));
                running.emplace(command.id, command.start);
                curl_multi_add_handle(multi.get(), handle);
                break;
            }
            case Command::Kind::Resume: {
                const auto found = running.find(command.id);
                if (found != running.end()) {
                    // Cleared before unpausing, because data delivered at once must find the
                    // transfer running.
                    found->second->transfer->setPaused(false);
                    // May deliver data held back at once (on this thread).
                    curl_easy_pause(found->second->transfer->handle(), CURLPAUSE_CONT);
                }
                break;
            }
            case Command::Kind::Cancel:
                end(command.id, CURLE_ABORTED_BY_CALLBACK, true);
                break;
            }
        }
        return !stop;
    }

    void run() {
        while (applyCommands()) {
            int active = 0;
            curl_multi_perform(multi.get(), &active);
            // Pauses are applied here, outside the write callbacks, and include requests made
            // while a Resume command delivered data.
            for (auto& [id, one] : running) {
                if (one->transfer->takePauseRequest()) {
                    one->transfer->setPaused(true);
                    curl_easy_pause(one->transfer->handle(), CURLPAUSE_RECV);
                }
            }
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
                if (message->msg != CURLMSG_DONE) {
                    continue;
                }
                void* privateData = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &privateData);
                // Copied first, because removing the handle in end() invalidates the message.
                const CURLcode code = message->data.result;
                end(static_cast<TransferId>(reinterpret_cast<std::uintptr_t>(privateData)), code,
                    false);
            }
            // A wakeup sent before this call makes it return at once, so a command queued during
            // the round is not left waiting.
            curl_multi_poll(multi.get(), nullptr, 0, kPollMilliseconds, nullptr);
        }
        // Stopping: whatever still runs is given up.
        while (!running.empty()) {
            // end() erases the entry, so the loop takes the first one again each time.
            end(running.begin()->first, CURLE_ABORTED_BY_CALLBACK, true);
        }
    }
};

ModelRelay::ModelRelay() : inner_(std::make_unique<Inner>()) {
    initialiseCurlOnce();
    inner_->multi.reset(curl_multi_init());
    if (!inner_->multi) {
        throw std::runtime_error("the model relay could not start libcurl");
    }
    // Started last, because run() uses the multi handle immediately.
    inner_->thread = std::thread([inner = inner_.get()] { inner->run(); });
}

ModelRelay::~ModelRelay() {
    {
        std::lock_guard lock(inner_->mutex);
        inner_->stopping = true;
    }
    curl_multi_wakeup(inner_->multi.get());
    inner_->thread.join();
    // Starts that came in after the last round are given up too.
    inner_->applyCommands();
    // Must follow applyCommands, which may post more outcomes. Once it returns, the posted done
    // callbacks have run.
    inner_->finishing.join();
}

ModelRelay::TransferId ModelRelay::stream(const LlmSettings& settings,
                                          const std::vector<LlmMessage>& messages,
                                          DeltaReceiver delta, Done done) {
    const LlmClient client(settings);
    // The id is needed before queueing, because the receiver gets it with each delta and may use
    // it before this call has returned.
    const TransferId id = inner_->newId();
    auto start = std::make_shared<Running>();
    start->done = std::move(done);
    start->transfer = std::make_unique<LlmTransfer>(
        settings, client.requestText(messages, true, nullptr, ""), true,
        [delta = std::move(delta), id](std::string_view text) { return delta(text, id); });
    return inner_->enqueueStart(id, std::move(start));
}

ModelRelay::TransferId ModelRelay::structured(const LlmSettings& settings,
                                              const std::vector<LlmMessage>& messages,
                                              std::string schemaName, nlohmann::json schema,
                                              Done done) {
    const LlmClient client(settings);
    auto start = std::make_shared<Running>();
    start->done = std::move(done);
    start->structured = true;
    // The request text is built from the schema and its name before both are moved into the entry.
    start->transfer = std::make_unique<LlmTransfer>(
        settings, client.requestText(messages, false, &schema, schemaName), false);
    start->schemaName = std::move(schemaName);
    start->schema = std::move(schema);
    return inner_->enqueueStart(inner_->newId(), std::move(start));
}

void ModelRelay::resume(TransferId id) {
    inner_->enqueue(Command::Kind::Resume, id);
}

void ModelRelay::cancel(TransferId id) {
    // Only queues the request. If the transfer is still running when it is applied, done receives
    // Cancelled.
    inner_->enqueue(Command::Kind::Cancel, id);
}

} // namespace zandel::service
