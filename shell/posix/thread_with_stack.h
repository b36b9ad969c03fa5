// The context-building thread: a thread with a stack of a given size (POSIX
// threads; std::thread cannot set one).
#pragma once

#include <cstddef>
#include <functional>

namespace zandel {

constexpr std::size_t kContextThreadStackSize = 8 * 1024 * 1024;

// Runs `work` on a new thread with a stack of exactly `stackSize` bytes and
// waits for it. False when the thread cannot be created.
bool runOnThreadWithStack(const std::function<void()>& work,
                          std::size_t stackSize = kContextThreadStackSize);

} // namespace zandel
