#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

// A left and a right signal kept twice: once to run through two lanes as a
// pair, once to run through each lane alone, block by block, so the two
// outcomes can be compared.
struct PairedLanes
{
    PairedLanes(std::vector<double> leftSignal, std::vector<double> rightSignal)
        : left(std::move(leftSignal)), right(std::move(rightSignal)), aloneLeft(left), aloneRight(right)
    {
    }

    // Calls run(start, n) for each block length in turn; returns the frames
    // the blocks covered.
    template <class Run>
    int InBlocks(std::initializer_list<int> blocks, Run run)
    {
        int start = 0;
        for (int n : blocks)
        {
            run(start, n);
            start += n;
        }
        return start;
    }

    std::vector<double> left;
    std::vector<double> right;
    std::vector<double> aloneLeft;
    std::vector<double> aloneRight;
};
