// The Linux calls of the thread tests: a process's threads, and a child that shares its parent's memory, as lv2lint runs plug-ins.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace ambrel::test
{
/** The names of the calling process's threads, one for each (from /proc/self/task). */
std::vector<std::string> threadNames();

/** How a child made by runInSharedMemoryChild ended. */
struct ChildOutcome
{
    bool started = false;
    bool ended = false;                   // false: still there at the time-out, and killed
    int status = 0;                       // waitpid's, once it ended
    std::vector<std::string> threadsLeft; // the child's threads at the time-out

    bool succeeded() const;
    std::string description() const;
};

/** Runs `body` in a child made with clone (CLONE_VM | SIGCHLD), as lv2lint runs each plug-in:
    it shares this process's memory and its thread-local storage, and it ends only once every
    thread in it has ended. Its exit status is what `body` returns. The parent waits for it at
    most `timeout`, and then names its threads and kills it.

    While the child runs, the parent only polls for its end, so the child may use this
    process's memory (the heap included) as its own. */
ChildOutcome runInSharedMemoryChild (const std::function<int()>& body, std::chrono::seconds timeout);
} // namespace ambrel::test
