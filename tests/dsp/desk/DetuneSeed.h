#pragma once

#include <cstdlib>

// A seed after which the next rand() value r has r % 20 == remainder: the
// desk channel draws its detune from that value when it is made.
inline unsigned SeedForRemainder(int remainder)
{
    for (unsigned seed = 1;; ++seed)
    {
        std::srand(seed);
        if (std::rand() % 20 == remainder)
            return seed;
    }
}

// A desk channel's detune for a value of rand().
inline double DeskDetune(int randValue)
{
    return (randValue % 20 - 9) / 100.0;
}
