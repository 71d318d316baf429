#include "module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <unordered_map>

#include "call_scope.h"
#include "host_error.h"

#ifndef PAK_MODULE_DIR
#define PAK_MODULE_DIR ""
#endif

namespace pak {

namespace {

std::atomic<bool> strict{false};

// The folder this library was loaded from: installed, the modules lie beside it.
std::string ownFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&moduleSearchPath), &info) == 0 || info.dli_fname == nullptr) return {};
    std::error_code error;
    const std::filesystem::path self = std::filesystem::canonical(info.dli_fname, error);
    return error ? std::string() : self.parent_path().string();
}

bool isFile(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted, while a directory is
    // not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string findModule(const std::string& nameOrPath) {
    if (nameOrPath.find('/') != std::string::npos) {
        if (!isFile(nameOrPath)) ql::raise("pak:load:fileNotFound", "Module file '" + nameOrPath + "' does not exist.");
        return nameOrPath;
    }
    std::string searched;
    for (const std::string& dir : moduleSearchPath()) {
        const std::string candidate = dir + "/" + nameOrPath + ".so";
        // The first folder that has the file wins, so the order of moduleSearchPath() decides
        // between equal names.
        if (isFile(candidate)) return candidate;
        searched += (searched.empty() ? "" : ", ") + dir;
    }
    ql::raise("pak:load:moduleNotFound", "Module '" + nameOrPath + "' was not found in: " + searched + ".");
}

// Hands an output back to the caller, outside any call scope.
ArrayPtr takeOutput(ql::CallScope& scope, qlArray* slot) {
    if (slot == nullptr) return nullptr;
    // An array put in two slots is released for the first and no longer owned for the second,
    // which therefore gets a copy.
    if (!scope.owns(slot)) slot = qlDuplicateArray(slot);  // e.g. an input put back: the caller keeps its own
    // A copy made just above is recorded in the current scope too, so it also needs releasing.
    scope.release(slot);
    return ArrayPtr(slot);
}

}  // namespace

void setStrictMode(bool on) { strict = on; }
bool strictMode() { return strict; }

std::vector<std::string> moduleSearchPath() {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("PAK_MODULE_PATH")) {
        std::string list = env;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) dirs.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    // Installed, beside the runtime; in a build tree that folder holds no modules and the
    // build's module folder follows.
    static const std::string installed = ownFolder();
    if (!installed.empty()) dirs.push_back(installed);
    if (*PAK_MODULE_DIR != '\0' && installed != PAK_MODULE_DIR) dirs.emplace_back(PAK_MODULE_DIR);
    return dirs;
}

std::shared_ptr<Module> Module::load(const std::string& nameOrPath) {
    const std::string path = findModule(nameOrPath);
    return load(path, path);
}

std::shared_ptr<Module> Module::load(const std::string& path, const std::string& file) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        ql::raise("pak:load:cannotOpen", "Cannot load module '" + path + "': " + (why ? why : "unknown error") + ".");
    }
    auto entry = reinterpret_cast<EntryPoint>(::dlsym(handle, "pakFunction"));
    if (entry == nullptr) {
        ::dlclose(handle);
        ql::raise("pak:load:noEntryPoint", "Module '" + path + "' has no pakFunction entry point.");
    }
    return std::make_shared<Module>(path, file, handle, entry);
}

// No lock: the modules keep all their state per call, so calls from any number of threads run
// at once. Everything a call accounts for (its scope, the allocation seam) belongs to the
// calling thread; strict mode is read once, so a change during the call does not split it.
CallResult Module::call(int numOutputs, const std::vector<const qlArray*>& inputs) {
    const bool strictCall = strict.load();
    CallResult result;
    if (numOutputs > MAX_OUTPUTS) {
        result.identifier = "pak:call:tooManyOutputs";
        result.message = "A call fills at most " + std::to_string(MAX_OUTPUTS) + " output slots, not " +
                         std::to_string(numOutputs) + ".";
        return result;
    }
    std::vector<qlArray*> slots(static_cast<size_t>(numOutputs > 1 ? numOutputs : 1), nullptr);
    std::vector<const qlArray*> args(inputs);
    ql::CallScope scope;
    try {
        entry_(numOutputs, slots.data(), static_cast<int>(args.size()), args.data());
        result.unfreedBlocks = scope.blockCount();
        result.unfreedBytes = scope.blockBytes();
        if (strictCall && result.unfreedBlocks != 0) {
            ql::raise("pak:strict:unfreedMemory", "The module left " + std::to_string(result.unfreedBlocks) +
                                                      " block(s) of " + std::to_string(result.unfreedBytes) +
                                                      " bytes unfreed.");
        }
        for (qlArray* slot : slots) result.outputs.push_back(takeOutput(scope, slot));
        result.ok = true;
    } catch (const ql::HostError& e) {
        result.identifier = e.identifier();
        result.message = e.what();
    } catch (const std::bad_alloc&) {
        result.identifier = "pak:call:outOfMemory";
        result.message = "Out of memory.";
    } catch (const std::exception& e) {
        result.identifier = "pak:call:internalError";
        result.message = e.what();
    } catch (...) {
        // Whatever a module throws, the call ends as an error rather than taking the host down.
        result.identifier = "pak:call:internalError";
        result.message = "The module raised an unknown exception.";
    }
    if (!result.ok) result.outputs.clear();  // the scope reclaims whatever the call made
    return result;
}

namespace {

// Every library loaded, by its canonical file, so every name of one library shares one object.
// Objects are never destroyed: a library stays loaded for the whole process.
std::mutex loadMutex;
std::map<std::string, std::shared_ptr<Module>>& loadedByFile() {
    static auto* files = new std::map<std::string, std::shared_ptr<Module>>;
    return *files;
}

std::shared_ptr<Module> loadOnce(const std::string& nameOrPath) {
    const std::string path = findModule(nameOrPath);
    std::error_code ignored;
    const std::filesystem::path canonical = std::filesystem::canonical(path, ignored);
    std::lock_guard<std::mutex> lock(loadMutex);
    const std::string file = canonical.empty() ? path : canonical.string();
    auto& entry = loadedByFile()[file];
    if (!entry) entry = Module::load(path, file);
    return entry;
}

// What a name was resolved to, and under which search path: a bare name is looked up again
// when PAK_MODULE_PATH changes. Each thread keeps its own table, so a call after the first
// touches neither the file system nor a shared lock.
struct ResolvedName {
    std::string searchPath;
    std::shared_ptr<Module> module;
};

const char* searchPathSetting(const std::string& nameOrPath) {
    if (nameOrPath.find('/') != std::string::npos) return "";
    const char* env = std::getenv("PAK_MODULE_PATH");
    return env != nullptr ? env : "";
}

}  // namespace

// A name is resolved on the file system the first time a thread uses it; afterwards the loaded
// library is called directly. A library loaded once is kept: its code stays mapped even when
// its file is removed or replaced, so calls keep working with what was loaded. A file that is
// missing is noticed whenever a name is resolved (the first use of a name on a thread, or after
// the search path changed): the name then fails with the not-found error.
Module& loadedModule(const std::string& nameOrPath) {
    thread_local std::unordered_map<std::string, ResolvedName> resolved;
    const char* searchPath = searchPathSetting(nameOrPath);
    auto found = resolved.find(nameOrPath);
    if (found != resolved.end() && found->second.searchPath == searchPath) return *found->second.module;
    ResolvedName& entry = resolved[nameOrPath];
    entry = ResolvedName{searchPath, loadOnce(nameOrPath)};
    return *entry.module;
}

std::shared_ptr<Module> module(const std::string& nameOrPath) {
    Module& m = loadedModule(nameOrPath);
    std::lock_guard<std::mutex> lock(loadMutex);
    return loadedByFile().at(m.file());
}

}  // namespace pak
