// The LV2 adapter's save while a run is under way on the audio thread, which the LV2 state interface allows a host.
#include "../Lv2AdapterHost.h"
#include "../TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <thread>

using namespace ambrel;

namespace
{
TEST (Lv2Save, EverySaveBeforeOrDuringARunHoldsThePortsTheHostWrote)
{
    test::Lv2AdapterHost host (512);
    host.control ("gain") = 5.0f;
    host.control ("mode") = 1.0f;

    // Before the run that applies the ports, as a host with its transport stopped saves;
    // then while it applies them and processes.
    std::vector<std::map<std::string, std::string>> saved { host.saveState() };
    std::atomic<bool> running { true };

    std::thread audio ([&]
                       {
                           host.run (1 << 20);
                           running.store (false); });

    while (running.load())
        saved.push_back (host.saveState());

    audio.join();
    std::cout << "[ figures  ] " << saved.size() - 1 << " saves while the run was under way" << std::endl;
    saved.push_back (host.saveState());

    for (size_t i = 0; i < saved.size(); ++i)
    {
        test::Lv2AdapterHost reopened;
        ASSERT_EQ (reopened.restoreState (saved[i]), LV2_STATE_SUCCESS) << "save " << i << " of " << saved.size();
        EXPECT_EQ (test::text (reopened.processor(), "gain"), "+5.0") << "save " << i << " of " << saved.size();
        EXPECT_EQ (test::text (reopened.processor(), "mode"), "Limit") << "save " << i << " of " << saved.size();
    }
}
} // namespace
