// The soak's length and seed, as the command line set them.
#pragma once

#include <cstdint>

/** What the command line asked of the soak (see SoakMain.cpp). */
namespace ambrel::test::soak
{
inline double programmeSeconds = 300.0; // five minutes in the test command
inline std::int64_t seed = 1;
} // namespace ambrel::test::soak
