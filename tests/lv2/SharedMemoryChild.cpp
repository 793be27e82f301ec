// A process's threads from /proc, and a child made with clone (CLONE_VM) waited for with a time-out.
#include "SharedMemoryChild.h"

#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace ambrel::test
{
namespace
{
    // The plug-in and the X libraries run on the child's stack, so it is a thread's usual size.
    constexpr size_t childStackBytes = 8u << 20;

    // `process` is the folder name under /proc, either "self" or a process ID in decimal. Threads
    // that share a name each add an entry, so the size of the result is the thread count. A folder
    // that cannot be opened gives an empty list, not an error.
    std::vector<std::string> threadNamesIn (const std::string& process)
    {
        std::vector<std::string> names;
        const auto tasks = "/proc/" + process + "/task";

        if (auto* folder = opendir (tasks.c_str()))
        {
            while (const auto* entry = readdir (folder))
            {
                if (entry->d_name[0] == '.')
                    continue;

                // A thread may end between the listing and this read. The name is then empty but
                // still added, so it counts as a thread.
                std::ifstream comm (tasks + "/" + entry->d_name + "/comm");
                std::string name;
                std::getline (comm, name);
                names.push_back (name);
            }

            closedir (folder);
        }

        return names;
    }

    // clone takes a plain function and one pointer, so the std::function travels by address and
    // must outlive the child. What this returns becomes the child's exit status.
    int runBody (void* body)
    {
        return (*static_cast<const std::function<int()>*> (body))();
    }

    /** The child's stack, mapped for it alone and unmapped once it has ended. */
    class ChildStack
    {
    public:
        ChildStack()
            : memory (mmap (nullptr, childStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0))
        {
        }
        ~ChildStack()
        {
            if (memory != MAP_FAILED)
                munmap (memory, childStackBytes);
        }

        bool valid() const { return memory != MAP_FAILED; }
        // clone wants the highest address, because the stack grows downwards from there.
        void* top() const { return static_cast<char*> (memory) + childStackBytes; }

    private:
        void* memory;
    };
} // namespace

std::vector<std::string> threadNames()
{
    return threadNamesIn ("self");
}

bool ChildOutcome::succeeded() const
{
    // `ended` has to be tested too: the initial status of 0 would read as a normal exit with
    // status 0.
    return ended && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

std::string ChildOutcome::description() const
{
    std::ostringstream text;

    if (! started)
        text << "no child could be made";
    else if (! ended)
    {
        text << "the child had not ended at the time-out; its threads then:";

        for (const auto& name : threadsLeft)
            text << " [" << name << "]";
    }
    else if (WIFSIGNALED (status))
        text << "the child was ended by signal " << WTERMSIG (status);
    else
        text << "the child exited with status " << WEXITSTATUS (status);

    return text.str();
}

ChildOutcome runInSharedMemoryChild (const std::function<int()>& body, std::chrono::seconds timeout)
{
    ChildOutcome outcome;
    // Unmapped on return, so each path below that has made a child reaps it before returning.
    const ChildStack stack;

    if (! stack.valid())
        return outcome;

    auto* bodyPointer = const_cast<std::function<int()>*> (&body);
    // Without CLONE_THREAD the child is a process with its own ID and its own /proc folder.
    // SIGCHLD as its exit signal lets a plain waitpid find it.
    const auto child = clone (runBody, stack.top(), CLONE_VM | SIGCHLD, bodyPointer);

    if (child < 0)
        return outcome;

    outcome.started = true;

    const auto deadline = std::chrono::steady_clock::now() + timeout;

    while (std::chrono::steady_clock::now() < deadline)
    {
        if (waitpid (child, &outcome.status, WNOHANG) == child)
        {
            outcome.ended = true;
            return outcome;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    // Read before the kill, since the child's /proc folder goes once it is reaped. The blocking
    // waitpid then makes sure that nothing runs on the stack when it is unmapped.
    outcome.threadsLeft = threadNamesIn (std::to_string (child));
    kill (child, SIGKILL);
    waitpid (child, nullptr, 0);
    return outcome;
}
} // namespace ambrel::test
