/*
 * Wraps the system loader so a test can load a built plug-in module with immediate, local binding,
 * look up its entry points by name and close it when the wrapper is destroyed; copying is deleted
 * so each handle is closed exactly once. ChunkBytes builds byte buffers in the little-endian
 * layout of a state chunk, so tests can chain calls to make expected or malformed chunks.
 */
#pragma once

#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/DefaultStateDocument.h"

// A built plug-in module loaded as a host loads it, unloaded at the end.
class LoadedModule
{
public:
    explicit LoadedModule(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        // A failed load counts as a test failure showing the loader's message, but the object is
        // still built, holding a null handle that the destructor skips.
        EXPECT_NE(handle, nullptr) << dlerror();
    }
    ~LoadedModule()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    template <typename Function> Function Entry(const char* name) const
    {
        return reinterpret_cast<Function>(dlsym(handle, name));
    }
    void* Symbol(const char* name) const { return dlsym(handle, name); }

private:
    void* handle;
};

// Bytes a chunk is built from: little-endian words and texts.
struct ChunkBytes
{
    ChunkBytes& Word(uint32_t value)
    {
        // Lowest byte first: 0x01020304 is appended as 04 03 02 01.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
        return *this;
    }
    ChunkBytes& Text(const std::string& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    ChunkBytes& Byte(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    // [length][document]
    ChunkBytes& State(const std::string& document)
    {
        // A length word and then the document's bytes with no terminator, so a 2-character
        // document gives 6 bytes.
        return Word(static_cast<uint32_t>(document.size())).Text(document);
    }
    std::vector<uint8_t> bytes;
};
