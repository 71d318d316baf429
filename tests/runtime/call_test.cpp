// A module call: outputs, reclaiming on error, freeing non-outputs, strict mode, loading errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <thread>

#include "call_scope.h"
#include "module_test.h"
#include "pak.h"

namespace {

// Drives the probe module through pak::call and checks what the caller gets back and what stays
// allocated. The probe helper sends a command word as the first input, the module acts on it, and
// the tests compare live block and array counts from before and after the call. Strict mode, the
// allocation budget and PAK_MODULE_PATH outlive a single call, so a test that changes one puts it
// back before any assertion that could return early.
const std::string PROBE = std::string(PROBE_DIR) + "/probe_module.so";

pak::CallResult probe(const std::string& command, int numOutputs = 1, const qlArray* extra = nullptr) {
    // The inputs vector holds bare pointers, so text has to stay in scope until the call returns.
    pak::ArrayPtr text = pak::makeString(command);
    std::vector<const qlArray*> inputs{text.get()};
    if (extra != nullptr) inputs.push_back(extra);
    return pak::call(PROBE, inputs, numOutputs);
}

TEST(Call, OutputsReachTheCallerAndWorkMemoryIsGone) {
    const int64_t blocks = ql::liveBlockCount();
    pak::CallResult r = probe("output", 2);
    ASSERT_TRUE(succeeded(r));
    ASSERT_EQ(r.outputs.size(), 2u);
    // Index 5 is the last of the 2 x 3 elements, the one the module sets.
    EXPECT_EQ(pak::values<double>(r.output(0))[5], 7.0);
    EXPECT_TRUE(qlIsLogical(r.output(1)));
    EXPECT_EQ(r.unfreedBlocks, 0u);
    // The outputs are still alive here, so this count covers work blocks and not array storage.
    EXPECT_EQ(ql::liveBlockCount(), blocks);
}

TEST(Call, ZeroOutputsStillHaveTheFirstSlot) {
    pak::CallResult r = probe("output", 0);
    ASSERT_TRUE(succeeded(r));
    // The module writes outputs[0] without looking at the requested count, so that slot must exist
    // even when 0 outputs are asked for.
    ASSERT_EQ(r.outputs.size(), 1u);
    EXPECT_NE(r.output(0), nullptr);
}

TEST(Call, MoreOutputSlotsThanAnyModuleFillsAreRefusedBeforeTheCall) {
    const int64_t blocks = ql::liveBlockCount();
    EXPECT_TRUE(succeeded(probe("output", pak::MAX_OUTPUTS)));
    for (int numOutputs : {pak::MAX_OUTPUTS + 1, 1 << 30}) {
        pak::CallResult r = probe("output", numOutputs);
        EXPECT_EQ(r.identifier, "pak:call:tooManyOutputs");
        EXPECT_TRUE(r.outputs.empty());
    }
    EXPECT_EQ(ql::liveBlockCount(), blocks);
}

TEST(Call, ArraysLeftOutOfTheSlotsAreFreed) {
    const int64_t arrays = ql::liveArrayCount();
    // The module creates three arrays and puts only the last one in a slot.
    pak::CallResult r = probe("extra");
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(ql::liveArrayCount(), arrays + 1);  // only the output lives on
    r.outputs.clear();
    EXPECT_EQ(ql::liveArrayCount(), arrays);
}

TEST(Call, AnErrorReclaimsEverythingAndDiscardsOutputs) {
    const int64_t blocks = ql::liveBlockCount();
    const int64_t arrays = ql::liveArrayCount();
    pak::CallResult r = probe("error");
    EXPECT_TRUE(failedWith(r, "Probe:failed", "Failed after 2 blocks with arrays."));
    // The module had already filled outputs[0] when it raised the error, yet that array must not
    // reach the caller.
    EXPECT_TRUE(r.outputs.empty());
    EXPECT_EQ(ql::liveBlockCount(), blocks);
    EXPECT_EQ(ql::liveArrayCount(), arrays);
}

TEST(Call, StrictModeReportsUnfreedBlocks) {
    const int64_t blocks = ql::liveBlockCount();
    pak::CallResult strict = probe("leak");
    // The two blocks are 10 bytes and 4 * 8 = 32 bytes, 42 together.
    EXPECT_TRUE(failedWith(strict, "pak:strict:unfreedMemory", "The module left 2 block(s) of 42 bytes unfreed."));
    EXPECT_EQ(ql::liveBlockCount(), blocks);

    pak::setStrictMode(false);
    pak::CallResult lenient = probe("leak");
    // Strict mode goes back on before the assertions, because a failing ASSERT returns at once and
    // would leave it off for later tests.
    pak::setStrictMode(true);
    ASSERT_TRUE(succeeded(lenient));
    EXPECT_EQ(lenient.unfreedBlocks, 2u);
    EXPECT_EQ(lenient.unfreedBytes, 42u);
    EXPECT_EQ(ql::liveBlockCount(), blocks);  // reclaimed all the same
}

TEST(Call, StrictModeRefusesASingleUnfreedBlock) {
    const int64_t blocks = ql::liveBlockCount();
    EXPECT_TRUE(
        failedWith(probe("leakOne"), "pak:strict:unfreedMemory", "The module left 1 block(s) of 1 bytes unfreed."));
    EXPECT_EQ(ql::liveBlockCount(), blocks);
}

// The allocator running dry in the middle of a call ends that call with the host's error and
// gives back everything the call took; the next call has its memory again.
TEST(Call, RunningOutOfMemoryInsideACallEndsOnlyThatCall) {
    const int64_t blocks = ql::liveBlockCount();
    const int64_t arrays = ql::liveArrayCount();
    // The budget must be finite, since the module allocates in an endless loop and stops only when
    // refused. It is lifted with -1 right after the call, so that the checks and the later call
    // are not starved.
    ql::failAllocationsAfter(50);
    pak::CallResult r = probe("exhaust");
    ql::failAllocationsAfter(-1);
    EXPECT_TRUE(failedWithId(r, "ql:array:outOfMemory"));
    EXPECT_EQ(ql::liveBlockCount(), blocks);
    EXPECT_EQ(ql::liveArrayCount(), arrays);
    EXPECT_TRUE(succeeded(probe("output")));
}

TEST(Call, AnInputPutBackIsHandedOverAsACopy) {
    pak::ArrayPtr input = pak::makeArray<int16_t>({1, 3}, {1, 2, 3});
    pak::CallResult r = probe("echo", 1, input.get());
    ASSERT_TRUE(succeeded(r));
    // The caller still owns input and r owns its outputs, so one shared array would be freed
    // twice.
    EXPECT_NE(r.output(0), input.get());
    EXPECT_EQ(pak::values<int16_t>(r.output(0)), (std::vector<int16_t>{1, 2, 3}));
}

TEST(Call, FailuresInsideTheModuleBecomeErrors) {
    EXPECT_TRUE(failedWithId(probe("huge"), "ql:array:tooLarge"));
    EXPECT_TRUE(failedWith(probe("throw"), "pak:call:internalError", "plain exception"));
    const int64_t blocks = ql::liveBlockCount();
    // A thrown int carries no text, unlike the std::logic_error above, so the host supplies a
    // fixed message.
    EXPECT_TRUE(failedWith(probe("throwNumber"), "pak:call:internalError", "The module raised an unknown exception."));
    EXPECT_EQ(ql::liveBlockCount(), blocks);
    EXPECT_TRUE(failedWith(probe("nonsense"), "Probe:unknownCommand", "Unknown command 'nonsense'."));
}

TEST(Call, CallsIntoOneModuleFromManyThreads) {
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Even rounds ask for an error and count 0, odd rounds succeed and count 1. Each
            // thread adds 100 of its 200 rounds, so four threads reach 400.
            for (int i = 0; i < 200; ++i) good += probe(i % 2 ? "output" : "error").ok ? 1 : 0;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 400);
}

// Calls into one module are not serialised: four calls wait inside the module for each other,
// which only works when all four are in at once.
TEST(Call, CallsIntoOneModuleRunAtTheSameTime) {
    const pak::ArrayPtr count = pak::makeScalar(4);
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t) threads.emplace_back([&] { good += succeeded(probe("meet", 1, count.get())) ? 1 : 0; });
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 4);
}

// The allocation seam belongs to the thread that set it: a call on another thread at the same
// time keeps its memory, and the seam still ends the call it was set for.
TEST(Call, FailingAllocationsOnOneThreadLeaveOtherThreadsAlone) {
    const int64_t blocks = ql::liveBlockCount();
    const pak::ArrayPtr text = pak::makeString("output");
    ql::failAllocationsAfter(0);
    pak::CallResult other;
    std::thread elsewhere([&] { other = pak::call(PROBE, {text.get()}); });
    elsewhere.join();
    pak::CallResult here = pak::call(PROBE, {text.get()});
    ql::failAllocationsAfter(-1);
    EXPECT_TRUE(succeeded(other));
    EXPECT_TRUE(failedWithId(here, "ql:array:outOfMemory"));
    other.outputs.clear();
    EXPECT_EQ(ql::liveBlockCount(), blocks);
}

TEST(Loading, ClearErrorsForMissingFilesAndEntryPoints) {
    EXPECT_TRUE(failedWith(pak::call("/nowhere/missing.so", {}), "pak:load:fileNotFound",
                           "Module file '/nowhere/missing.so' does not exist."));
    // A bare name is looked up as a module rather than opened as a file, and failing to find it
    // has its own identifier.
    EXPECT_TRUE(failedWithId(pak::call("noSuchModule", {}), "pak:load:moduleNotFound"));
    const std::string noEntry = std::string(PROBE_DIR) + "/no_entry_module.so";
    EXPECT_TRUE(failedWith(pak::call(noEntry, {}), "pak:load:noEntryPoint",
                           "Module '" + noEntry + "' has no pakFunction entry point."));
}

// A file that exists but is no shared library is named in the error with the loader's reason.
TEST(Loading, AFileThatIsNoLibraryCannotBeOpened) {
    // mkdtemp overwrites the trailing X characters in place, so this must be a writable array.
    char folder[] = "/tmp/pak-load-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/broken.so";
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not an ELF file\n", f);
    std::fclose(f);
    const pak::CallResult r = pak::call(path, {});
    EXPECT_TRUE(failedWithId(r, "pak:load:cannotOpen"));
    // rfind with position 0 matches only at the start of the message. What follows is the loader's
    // own wording, which varies by system.
    EXPECT_EQ(r.message.rfind("Cannot load module '" + path + "': ", 0), 0u) << r.message;
    // The file goes first because rmdir removes only empty folders.
    std::remove(path.c_str());
    ::rmdir(folder);
}

// The search path is a colon-separated list: every folder is searched in order and empty
// entries (leading, doubled, trailing colons) are skipped rather than read as the current folder.
TEST(Loading, TheSearchPathTakesSeveralFoldersAndSkipsEmptyEntries) {
    const char* saved = std::getenv("PAK_MODULE_PATH");
    // The value is copied because setenv may invalidate the pointer from getenv. The pointer
    // itself is used later only to tell an unset variable from an empty one.
    const std::string previous = saved != nullptr ? saved : "";
    const std::string list = std::string(":/nowhere::") + PROBE_DIR + ":/also/nowhere:";
    ::setenv("PAK_MODULE_PATH", list.c_str(), 1);
    const std::vector<std::string> dirs = pak::moduleSearchPath();
    // The temporary input array lives until the end of this full expression, which covers the
    // whole call.
    const pak::CallResult r = pak::call("probe_module", {pak::makeString("output").get()});
    if (saved != nullptr) ::setenv("PAK_MODULE_PATH", previous.c_str(), 1);
    else ::unsetenv("PAK_MODULE_PATH");

    // The size is asserted before indexing, and as a minimum, so folders after the listed three
    // are allowed.
    ASSERT_GE(dirs.size(), 3u);
    EXPECT_EQ(dirs[0], "/nowhere");
    EXPECT_EQ(dirs[1], PROBE_DIR);
    EXPECT_EQ(dirs[2], "/also/nowhere");
    for (const std::string& d : dirs) EXPECT_FALSE(d.empty());
    EXPECT_TRUE(succeeded(r));
}

// One library is loaded once, whatever name reaches it.
TEST(Loading, OneModuleObjectPerLibraryHoweverItIsNamed) {
    const pak::Module* byPath = pak::module(PROBE).get();
    EXPECT_EQ(pak::module(std::string(PROBE_DIR) + "/./probe_module.so").get(), byPath);
    // This spelling reaches the same file only while the probe folder is itself named probe.
    EXPECT_EQ(pak::module(std::string(PROBE_DIR) + "/../probe/probe_module.so").get(), byPath);

    const char* saved = std::getenv("PAK_MODULE_PATH");
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("PAK_MODULE_PATH", PROBE_DIR, 1);
    // The bare name goes through the search path and must still end at the object already loaded
    // by path.
    const pak::Module* byName = pak::module("probe_module").get();
    if (saved != nullptr) ::setenv("PAK_MODULE_PATH", previous.c_str(), 1);
    else ::unsetenv("PAK_MODULE_PATH");
    EXPECT_EQ(byName, byPath);
}

TEST(Errors, TheErrorCallFormatsAndThrows) {
    try {
        pakErrMsgIdAndTxt("Images:test:id", "%s has %d items", "list", 3);
    } catch (const ql::HostError& e) {
        EXPECT_EQ(e.identifier(), "Images:test:id");
        EXPECT_STREQ(e.what(), "list has 3 items");
        // Returning here means that reaching the end of the test proves nothing was thrown.
        return;
    }
    ADD_FAILURE() << "did not throw";
}

}  // namespace

namespace {

class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/pak-cache-XXXXXX";
        if (::mkdtemp(name) != nullptr) path_ = name;
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class SearchPath {
public:
    explicit SearchPath(const std::string& value) {
        const char* saved = std::getenv("PAK_MODULE_PATH");
        hadValue_ = saved != nullptr;
        if (hadValue_) previous_ = saved;
        ::setenv("PAK_MODULE_PATH", value.c_str(), 1);
    }
    ~SearchPath() {
        if (hadValue_) ::setenv("PAK_MODULE_PATH", previous_.c_str(), 1);
        else ::unsetenv("PAK_MODULE_PATH");
    }

private:
    bool hadValue_ = false;
    std::string previous_;
};

// A module once loaded is called without looking at its file again: removing the file leaves
// the loaded library working. A name met for the first time is still looked up and not found.
TEST(Loading, ALoadedModuleOutlivesItsFile) {
    TempFolder folder;
    const std::string copy = folder.path() + "/probe_copy.so";
    std::filesystem::copy_file(PROBE, copy);
    const pak::ArrayPtr text = pak::makeString("output");
    ASSERT_TRUE(succeeded(pak::call(copy, {text.get()})));
    std::filesystem::remove(copy);
    EXPECT_TRUE(succeeded(pak::call(copy, {text.get()})));
    EXPECT_TRUE(failedWithId(pak::call(folder.path() + "/other.so", {text.get()}), "pak:load:fileNotFound"));
}

// A name is resolved again when the search path changes, so the same name can reach another
// library (here one without an entry point) or none.
TEST(Loading, ANameIsLookedUpAgainWhenTheSearchPathChanges) {
    TempFolder first, second;
    std::filesystem::copy_file(PROBE, first.path() + "/renamed.so");
    std::filesystem::copy_file(std::string(PROBE_DIR) + "/no_entry_module.so", second.path() + "/renamed.so");
    const pak::ArrayPtr text = pak::makeString("output");
    {
        SearchPath path(first.path());
        EXPECT_TRUE(succeeded(pak::call("renamed", {text.get()})));
        EXPECT_TRUE(succeeded(pak::call("renamed", {text.get()})));
    }
    {
        SearchPath path(second.path());
        EXPECT_TRUE(failedWithId(pak::call("renamed", {text.get()}), "pak:load:noEntryPoint"));
    }
    {
        SearchPath path("/nowhere");
        EXPECT_TRUE(failedWithId(pak::call("renamed", {text.get()}), "pak:load:moduleNotFound"));
    }
}

}  // namespace
