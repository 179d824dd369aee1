#pragma once

// Counts heap calls (malloc, calloc, realloc, the aligned forms, free, and
// operator new and delete, which are routed through them) made on the calling
// thread while a CountedAllocations lives on it. The counting replaces the
// process's allocator entry points, so it also sees calls made inside a
// loaded plug-in module. Sanitizer builds keep their own allocator, and
// counting is then not available.
class CountedAllocations
{
public:
    static bool Available();

    CountedAllocations();
    ~CountedAllocations();
    CountedAllocations(const CountedAllocations&) = delete;
    CountedAllocations& operator=(const CountedAllocations&) = delete;

    // Heap calls on this thread since construction.
    long Count() const;

private:
    long start;
};
