#pragma once

#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

// A built plug-in module loaded as a host loads it, unloaded at the end.
class LoadedModule
{
public:
    explicit LoadedModule(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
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

// The state document of the plug-in with every parameter at its default.
inline const std::string kDefaultDocument =
    R"({"params":[{"name":"Mixer Enabled","value":1.0},{"name":"Tape Enabled","value":1.0},)"
    R"({"name":"Mixer Hiss","value":1.0},{"name":"Tape Hiss","value":1.0},{"name":"Input Gain","value":0.0},)"
    R"({"name":"High Shelf Gain","value":0.0},{"name":"Peak Gain","value":0.0},)"
    R"({"name":"Peak Frequency","value":1000.0},{"name":"Low Shelf Gain","value":0.0},)"
    R"({"name":"Tape Speed","value":0.0},{"name":"Tape Type","value":0.0},{"name":"Output Gain","value":0.0},)"
    R"({"name":"Oversampling","value":3.0},{"name":"Gain Compensation","value":1.0},)"
    R"({"name":"Routing","value":0.0},{"name":"Link","value":0.0}],"version":"1.0.1"})";

// Bytes a chunk is built from: little-endian words and texts.
struct ChunkBytes
{
    ChunkBytes& Word(uint32_t value)
    {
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
        return Word(static_cast<uint32_t>(document.size())).Text(document);
    }
    std::vector<uint8_t> bytes;
};
