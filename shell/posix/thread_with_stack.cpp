/*
 * Runs a callable on a POSIX thread created with the requested stack size and joins it, so the
 * caller blocks until the work is done.
 */
#include "thread_with_stack.h"

#include <pthread.h>

namespace zandel {

namespace {

void* threadEntry(void* work) {
    (*static_cast<const std::function<void()>*>(work))();
    return nullptr;
}

} // namespace

bool runOnThreadWithStack(const std::function<void()>& work, std::size_t stackSize) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_t thread;
    // A refused size skips creation. The thread borrows work by pointer, which the join below
    // keeps valid.
    const bool created = pthread_attr_setstacksize(&attributes, stackSize) == 0 &&
                         pthread_create(&thread, &attributes, threadEntry,
                                        const_cast<std::function<void()>*>(&work)) == 0;
    pthread_attr_destroy(&attributes);
    if (!created)
        return false;
    pthread_join(thread, nullptr);
    return true;
}

} // namespace zandel
