/*
 * Runs a callable once and returns its wall-clock duration in seconds, timed with the steady
 * clock.
 */
#pragma once

#include <chrono>

// Wall-clock seconds that work() takes.
template <class Work>
double Seconds(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
