// Loading extension modules and calling their entry point inside an accounted call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host_interface.h"
#include "host_runtime.h"

namespace pak {

struct ArrayDeleter {
    void operator()(qlArray* a) const { qlDestroyArray(a); }
};
using ArrayPtr = std::unique_ptr<qlArray, ArrayDeleter>;

struct CallResult {
    bool ok = false;
    std::string identifier;  // of the error, when !ok
    std::string message;
    std::vector<ArrayPtr> outputs;  // one per slot; a slot the module left empty is null
    std::size_t unfreedBlocks = 0;  // blocks the module left on its normal path
    std::size_t unfreedBytes = 0;

    const qlArray* output(size_t i = 0) const { return i < outputs.size() ? outputs[i].get() : nullptr; }
};

// In strict mode a module that leaves host memory unfreed on its normal path fails the call
// with "pak:strict:unfreedMemory". Off by default; the tests turn it on.
void setStrictMode(bool on);
bool strictMode();

using EntryPoint = void (*)(int, qlArray*[], int, const qlArray*[]);

// Output slots a call may ask for: every module fills one, so more than this is a caller's
// mistake, refused before any slot is made ("pak:call:tooManyOutputs").
constexpr int MAX_OUTPUTS = 16;

class Module {
public:
    // A name is searched for as NAME.so in PAK_MODULE_PATH (colon-separated), then in the
    // folder of the runtime library itself (where an installed tree keeps its modules) and then
    // in the build's module folder; anything containing '/' is taken as a file path.
    static std::shared_ptr<Module> load(const std::string& nameOrPath);
    // Opens the library at `path`, known to the cache as `file` (its canonical name).
    static std::shared_ptr<Module> load(const std::string& path, const std::string& file);

    CallResult call(int numOutputs, const std::vector<const qlArray*>& inputs);
    const std::string& path() const { return path_; }
    const std::string& file() const { return file_; }

    Module(std::string path, std::string file, void* handle, EntryPoint entry)
        : path_(std::move(path)), file_(std::move(file)), handle_(handle), entry_(entry) {}
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

private:
    std::string path_;
    std::string file_;
    void* handle_;
    EntryPoint entry_;
};

// The module of that name, loaded once per process and kept loaded; after its first use on a
// thread a name is not looked up on the file system again unless PAK_MODULE_PATH changes.
std::shared_ptr<Module> module(const std::string& nameOrPath);
// The same without sharing ownership (no shared count touched), for calls by name.
Module& loadedModule(const std::string& nameOrPath);
std::vector<std::string> moduleSearchPath();

}  // namespace pak
