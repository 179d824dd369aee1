#pragma once

#include <utility>

#include "platform/vst3/FUnknown.h"

namespace vst3 {

// Holds one reference to an interface and releases it on destruction.
template <typename Interface> class IPtr
{
public:
    IPtr() = default;
    // Takes over a reference the caller already owns.
    static IPtr Adopt(Interface* pointer)
    {
        IPtr result;
        result.pointer = pointer;
        return result;
    }
    // Adds a reference of its own.
    static IPtr Share(Interface* pointer)
    {
        if (pointer != nullptr)
            pointer->addRef();
        return Adopt(pointer);
    }
    // Queries `from` for Interface; empty when the object does not offer it.
    template <typename Other> static IPtr Query(Other* from)
    {
        void* object = nullptr;
        if (from == nullptr || from->queryInterface(Interface::iid, &object) != kResultOk)
            return {};
        return Adopt(static_cast<Interface*>(object));
    }

    IPtr(const IPtr& other) : pointer(other.pointer)
    {
        if (pointer != nullptr)
            pointer->addRef();
    }
    IPtr(IPtr&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    IPtr& operator=(IPtr other) noexcept
    {
        std::swap(pointer, other.pointer);
        return *this;
    }
    ~IPtr()
    {
        if (pointer != nullptr)
            pointer->release();
    }

    Interface* get() const { return pointer; }
    Interface* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }

private:
    Interface* pointer = nullptr;
};

} // namespace vst3
