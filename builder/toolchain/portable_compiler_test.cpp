#include "builder/toolchain/portable_compiler.hpp"

#include "builder/active_cancel.hpp"
#include "builder/disc/sha256.hpp"
#include "builder/failure.hpp"
#include "builder/port/text_encoding.hpp"
#include "builder/port/user_folders.hpp"
#include "builder/toolchain/portable_platform.hpp"
#include "tests/support/toolchain/loopback_server.hpp"
#include "tests/support/toolchain/portable_standins.hpp"
#include "tests/support/toolchain/test_support.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dm::builder {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::ArchiveEntry;

std::string readBytes(const fs::path& file) {
    // Binary mode keeps line ends as they are on disk, so digests and comparisons see the real
    // bytes. A file that cannot be opened reads as an empty string, so comparing it with non-empty
    // expected content fails the test instead of throwing.
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives the digest as hex text, the form in which the archive table holds it.
std::string digestOf(const std::string& bytes) {
    Sha256 sha;
    sha.update(bytes.data(), bytes.size());
    return sha.hexDigest();
}

fs::path withSuffix(const fs::path& path, const char* suffix) {
    fs::path result = path;
    // Appends to the whole name and adds no separator: "ninja-win.zip" with ".part" becomes
    // "ninja-win.zip.part", where replace_extension would give "ninja-win.part".
    result += suffix;
    return result;
}

/// Sets environment variables for one test and puts the old values back.
class VariableScope {
public:
    ~VariableScope() {
        // Restores in reverse order because one name may be set twice. If A was "x" and is set to
        // "y" and then "z", the saved values are "x", "y"; going backwards puts back "y" first and
        // "x" last. A variable that did not exist before is handed back as null.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            testing::setVariable(it->first, it->second ? it->second->c_str() : nullptr);
        }
    }
    void set(const std::string& name, const char* value) {
        // The old value is copied into a string before the change, since the pointer from getenv
        // may stop being valid once the environment is modified.
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        testing::setVariable(name, value);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

/// The published table pointed at a loopback server that serves stand-in
/// archives with the right layout, and an empty cache folder.
class PortableCompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        source_.archives = portable::publishedArchives();
        // One second without progress counts as a stall here, which keeps the stalled-download
        // case short.
        source_.stallLimit = std::chrono::milliseconds(1000);
        for (std::size_t i = 0; i < source_.archives.size(); ++i) {
            // Only the host is replaced; the file name, path and display name stay those of the
            // published table, so the log lines and messages can be checked against them.
            source_.archives[i].host = server_.address();
            serveArchive(i, testing::standinEntries(i));
        }
    }

    /// Serves a stand-in archive for entry `index` and makes its digest the
    /// expected one.
    void serveArchive(std::size_t index, const std::vector<ArchiveEntry>& entries) {
        // Works on the table entry itself, so a later provision() expects the new digest. An
        // archive kept from an earlier run then no longer matches and is downloaded again.
        PortableArchive& archive = source_.archives[index];
        const fs::path file = temp_ / "served" / archive.fileName;
        fs::create_directories(file.parent_path());
        testing::writeArchive(file, entries);
        // The digest is taken from the bytes read back from disk, which are the same bytes the
        // server sends.
        served_[index] = readBytes(file);
        archive.sha256 = digestOf(served_[index]);
        server_.serve(archive.path, served_[index]);
    }

    PortableCompilerPaths provision() {
        // Clearing both here lets a test that provisions twice check the second run alone.
        log_.clear();
        runs_ = 0;
        return provisionPortableCompiler(folder_, collect_, runner_, source_);
    }

    // Runs provision() and turns its outcome into text, so a test can compare the message
    // directly. A run that succeeds gives "no failure", which differs from the messages the tests
    // expect.
    std::string failure() {
        try {
            provision();
        } catch (const std::exception& failure) {
            return failure.what();
        }
        return "no failure";
    }

    std::string downloadLine(std::size_t index) const {
        const PortableArchive& archive = source_.archives[index];
        // Uses the server's address, not the entry's host, so it fits only entries whose host is
        // still the one set in SetUp().
        return "downloading " + archive.displayName + testing::expectedSizeTexts()[index] + " from " +
               server_.address() + archive.path;
    }

    std::vector<std::string> extractLines() const {
        // Fixed texts in table order; they must change together with the versions in the published
        // table.
        return {"extracting Zig 0.13.0", "extracting CMake 3.30.5", "extracting Ninja 1.12.1"};
    }

    std::string readyLine() const { return "portable compiler ready: " + port::pathUtf8(folder_); }

    // Counts by the path the table holds now, over the life of the server. A test that provisions
    // more than once has to compare with an earlier count or expect the total.
    int requests(std::size_t index) const { return server_.requests(source_.archives[index].path); }

    // Kept archives lie beside the compiler folder, not in it, so deleting or rebuilding that
    // folder leaves them in place.
    fs::path downloaded(std::size_t index) const { return downloads_ / source_.archives[index].fileName; }

    // Declared first because the folder paths below are built from it, and members are initialised
    // in declaration order; for the same reason it is destroyed after them.
    testing::TempFolder temp_;
    testing::LoopbackServer server_;
    testing::UnpackerScope unpacker_;
    PortableSource source_;
    // The bytes serveArchive() last put up for each entry. Tests that call server_.serve()
    // directly do not update them.
    std::string served_[3];
    fs::path folder_ = temp_ / "cache" / "compilador" / portableVersionLabel;
    // Derived from folder_, so it has to be declared after it.
    fs::path downloads_ = withSuffix(folder_, ".downloads");
    std::vector<std::string> log_;
    int runs_ = 0;
    LineCallback collect_ = [this](const std::string& line) { log_.push_back(line); };
    // Starts the real child process but counts it first. The child's output lines go to the same
    // log as the provisioning messages, so an unpacker that prints something would break the exact
    // log comparisons.
    CommandRunner runner_ = [this](const std::vector<std::wstring>& arguments) {
        ++runs_;
        return runProcess(arguments, nullptr, {}, collect_, nullptr);
    };
};

TEST_F(PortableCompilerTest, FirstUseDownloadsUnpacksAndWritesTheFolder) {
    const PortableCompilerPaths paths = provision();

    // The order matters: the three downloads are finished before the first extraction begins.
    std::vector<std::string> expected{downloadLine(0), downloadLine(1), downloadLine(2)};
    for (const std::string& line : extractLines()) expected.push_back(line);
    expected.push_back(readyLine());
    EXPECT_EQ(log_, expected);
    // One unpacker run for each archive; writing the wrappers and other files starts no child.
    EXPECT_EQ(runs_, 3);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests(i), 1) << i;
        EXPECT_EQ(readBytes(downloaded(i)), served_[i]) << "archives stay for a later rebuild";
        EXPECT_FALSE(fs::exists(withSuffix(downloaded(i), ".part")));
    }

    EXPECT_EQ(paths.cmake, folder_ / "cmake" / "bin" / portable::programName("cmake"));
    EXPECT_EQ(paths.ninja, folder_ / portable::programName("ninja"));
    EXPECT_EQ(paths.toolchainFile, folder_ / "dm-toolchain.cmake");
    EXPECT_TRUE(isPortableCompilerComplete(folder_));
    // Each archive's content lands in the layout, the rest of Zig included.
    for (std::size_t i = 0; i < 3; ++i) {
        for (const ArchiveEntry& entry : testing::standinEntries(i)) {
            // The Zig and CMake archives hold one top folder whose name is replaced, while Ninja's
            // files go straight into the compiler folder. With i == 0, "zig-a/lib/x" is cut at its
            // first slash to "/lib/x" and becomes "zig/lib/x".
            const std::string inFolder = i == 2 ? entry.path : std::string(i == 0 ? "zig" : "cmake") +
                                                                    entry.path.substr(entry.path.find('/'));
            EXPECT_EQ(readBytes(folder_ / inFolder), entry.bytes) << inFolder;
        }
    }
    for (const ArchiveEntry& file : testing::expectedWrittenFiles(server_.address())) {
        EXPECT_EQ(readBytes(folder_ / file.path), file.bytes) << file.path;
    }
    // The unpacking folders and the ".new" folder in which the result is built must be gone after
    // a success.
    EXPECT_FALSE(fs::exists(folder_ / "zig.x"));
    EXPECT_FALSE(fs::exists(folder_ / "cmake.x"));
    EXPECT_FALSE(fs::exists(withSuffix(folder_, ".new")));
}

TEST_F(PortableCompilerTest, WrappersRunZigFromTheirOwnFolderWithTheirArguments) {
    provision();
    // The stand-in Zig prints its arguments, each in brackets.
    const auto ar = testing::runWrapper(folder_ / "bin" / ("dm-ar" + std::string(portable::wrapperSuffix())));
    if (!ar) GTEST_SKIP() << "the stand-in Zig of this system is no program";
    // The argument "lib a.a" contains a space, so this also shows that the wrapper passes a quoted
    // argument on as one.
    EXPECT_EQ(*ar, "0: [zig][ar][lib a.a][b.o]\n");
    const auto ranlib = testing::runWrapper(folder_ / "bin" / ("dm-ranlib" + std::string(portable::wrapperSuffix())));
    EXPECT_EQ(*ranlib, "0: [zig][ranlib][lib a.a][b.o]\n");
}

TEST_F(PortableCompilerTest, CompleteFolderIsUsedWithoutChildOrDownload) {
    // The first call fills the folder; the log and run count checked below belong to the second.
    provision();
    const PortableCompilerPaths paths = provision();
    EXPECT_EQ(log_, std::vector<std::string>{"portable compiler: " + port::pathUtf8(folder_)});
    EXPECT_EQ(runs_, 0);
    // Still one request each, and that one comes from the first call, because the server's counts
    // are not reset.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(requests(i), 1) << i;
    EXPECT_EQ(paths.toolchainFile, folder_ / "dm-toolchain.cmake");
}

// Pins down what makes a folder complete: the first line of VERSAO.txt equals the label, with a
// carriage return before the line feed tolerated but a trailing space not, and the zig, cmake,
// ninja and toolchain files exist. Wrappers, rules and read-me do not count.
TEST_F(PortableCompilerTest, CompletenessLooksAtTheVersionLineAndFourEntries) {
    provision();
    const std::string label = portableVersionLabel;
    struct Case {
        const char* name;
        std::string file;     ///< relative to F
        std::optional<std::string> bytes; ///< nothing: the file is removed
        bool complete;
    };
    const Case cases[] = {
        {"label and line feed", "VERSAO.txt", label + "\n", true},
        {"label without line end", "VERSAO.txt", label, true},
        {"label, carriage return, line feed", "VERSAO.txt", label + "\r\n", true},
        {"label and a second line", "VERSAO.txt", label + "\nnotes\n", true},
        {"another label", "VERSAO.txt", "zig-0.12.0-cmake-3.29.0-ninja-1.11.1\n", false},
        {"label with a space after it", "VERSAO.txt", label + " \n", false},
        {"empty version file", "VERSAO.txt", "", false},
        {"no version file", "VERSAO.txt", std::nullopt, false},
        {"no zig", "zig/" + portable::programName("zig"), std::nullopt, false},
        {"no cmake", "cmake/bin/" + portable::programName("cmake"), std::nullopt, false},
        {"no ninja", portable::programName("ninja"), std::nullopt, false},
        {"no toolchain file", "dm-toolchain.cmake", std::nullopt, false},
        {"no wrappers, rules or read-me", "bin", std::nullopt, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case works on its own copy, so the damage of one does not reach the next.
        testing::TempFolder copy;
        fs::copy(folder_, copy.path() / "F", fs::copy_options::recursive);
        const fs::path target = copy.path() / "F" / test.file;
        // remove_all takes both a file and the "bin" folder, and does not mind a missing path.
        // Cases with bytes write the file anew below.
        fs::remove_all(target);
        // Compares the text through std::string; two plain char pointers would compare addresses.
        if (test.name == std::string("no wrappers, rules or read-me")) {
            fs::remove(copy.path() / "F" / "dm-rules.cmake");
            fs::remove(copy.path() / "F" / "LEIA-ME.txt");
        }
        if (test.bytes) testing::writeFile(target, *test.bytes);
        EXPECT_EQ(isPortableCompilerComplete(copy.path() / "F"), test.complete);
    }
    // A folder that does not exist is simply incomplete, not an error.
    EXPECT_FALSE(isPortableCompilerComplete(temp_ / "nowhere"));
}

TEST_F(PortableCompilerTest, DamagedFolderIsRebuiltFromTheKeptArchives) {
    // The cases run in order on the same folder, and each provision() repairs the damage before
    // the next case starts. Only archives that are missing or fail their digest may be fetched
    // again.
    struct Case {
        const char* name;
        std::function<void()> damage;
        std::vector<std::size_t> downloadedAgain;
    };
    const Case cases[] = {
        {"another label in VERSAO.txt",
         [&] { testing::writeFile(folder_ / "VERSAO.txt", "zig-0.12.0-cmake-3.29.0-ninja-1.11.1\n"); }, {}},
        {"ninja deleted", [&] { fs::remove(folder_ / portable::programName("ninja")); }, {}},
        {"truncated CMake archive kept",
         [&] {
             // Removing the folder leaves the archives beside it. Half of archive 1 no longer
             // matches its digest, so that one alone is downloaded again.
             fs::remove_all(folder_);
             testing::writeFile(downloaded(1), served_[1].substr(0, served_[1].size() / 2));
         },
         {1}},
        {"all archives gone",
         [&] {
             // Without this the folder would still be complete, and the missing archives would not
             // be noticed.
             fs::remove(folder_ / "VERSAO.txt");
             fs::remove_all(downloads_);
         },
         {0, 1, 2}},
    };
    provision();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test.damage();
        // The server's counts keep growing from case to case, so only the difference belongs to
        // this one.
        int before[3] = {requests(0), requests(1), requests(2)};
        EXPECT_FALSE(isPortableCompilerComplete(folder_));
        provision();
        std::vector<std::string> expected;
        for (const std::size_t i : test.downloadedAgain) expected.push_back(downloadLine(i));
        for (const std::string& line : extractLines()) expected.push_back(line);
        expected.push_back(readyLine());
        EXPECT_EQ(log_, expected);
        for (std::size_t i = 0; i < 3; ++i) {
            const bool again = std::find(test.downloadedAgain.begin(), test.downloadedAgain.end(), i) !=
                               test.downloadedAgain.end();
            EXPECT_EQ(requests(i) - before[i], again ? 1 : 0) << i;
        }
        // In the truncated case this shows that the fresh download replaced the bad kept file.
        EXPECT_EQ(readBytes(downloaded(1)), served_[1]);
        EXPECT_TRUE(isPortableCompilerComplete(folder_));
    }
}

TEST_F(PortableCompilerTest, MismatchedDownloadLeavesNoPartAndKeepsTheOldArchive) {
    const char* const message = "the download of CMake 3.30.5 does not match its published SHA-256";
    struct Case {
        const char* name;
        std::function<void()> serve;
    };
    const Case cases[] = {
        {"truncated answer", [&] { server_.answer(source_.archives[1].path, Answer::truncated); }},
        {"other bytes", [&] { server_.serve(source_.archives[1].path, "not the published archive"); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The planted file fails its digest, which forces a download. It also shows that a kept
        // archive is replaced only after the new one has matched.
        testing::writeFile(downloaded(1), "an older, damaged archive");
        test.serve();
        EXPECT_EQ(failure(), message);
        EXPECT_FALSE(fs::exists(withSuffix(downloaded(1), ".part")));
        EXPECT_EQ(readBytes(downloaded(1)), "an older, damaged archive");
        EXPECT_EQ(readBytes(downloaded(0)), served_[0]) << "the archive before it is kept";
        // Archives are fetched in table order, so a failure at entry 1 ends the run before entry
        // 2.
        EXPECT_FALSE(fs::exists(downloaded(2))) << "nothing after it is fetched";
        EXPECT_FALSE(fs::exists(folder_));
    }
}

TEST_F(PortableCompilerTest, FailedDownloadLeavesNoPart) {
    const char* const message = "download failed: CMake 3.30.5 (check the internet connection)";
    struct Case {
        const char* name;
        std::function<void()> serve;
    };
    const Case cases[] = {
        {"connection closed mid-file", [&] { server_.answer(source_.archives[1].path, Answer::closeMidway); }},
        {"stalled mid-file", [&] { server_.answer(source_.archives[1].path, Answer::stall); }},
        {"not on the server", [&] { source_.archives[1].path = "/missing/cmake.zip"; }},
        {"no server", [&] { source_.archives[1].host = "http://127.0.0.1:1"; }},
    };
    // Two cases change the entry's path or host, so the loop puts this copy back before each case.
    const PortableArchive published = source_.archives[1];
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        source_.archives[1] = published;
        test.serve();
        EXPECT_EQ(failure(), message);
        EXPECT_FALSE(fs::exists(withSuffix(downloaded(1), ".part")));
        EXPECT_FALSE(fs::exists(downloaded(1)));
        EXPECT_FALSE(fs::exists(folder_));
        // The download is announced before it is tried, so its line is the last one logged. Only
        // the beginning is compared, because the address differs between the cases; rfind with
        // position 0 tests for a prefix.
        EXPECT_EQ(log_.back().rfind("downloading CMake 3.30.5", 0), 0u) << log_.back();
    }
}

TEST_F(PortableCompilerTest, ArchiveLayoutIsChecked) {
    struct Case {
        const char* name;
        std::vector<ArchiveEntry> zig;
        std::string message;
    };
    // The message names the unpacking folder inside ".new", so the layout is checked before
    // anything reaches the final folder.
    const std::string layout = "unexpected archive layout in " + port::pathUtf8(withSuffix(folder_, ".new") / "zig.x");
    const Case cases[] = {
        {"two top folders", {{"zig-a/zig", "a"}, {"zig-b/zig", "b"}}, layout},
        {"a folder and a file", {{"zig-a/zig", "a"}, {"README", "b"}}, layout},
        {"one file", {{"zig", "a"}}, layout},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Updates the expected digest too, so the archive passes the download check and the run
        // fails at its layout.
        serveArchive(0, test.zig);
        EXPECT_EQ(failure(), test.message);
        EXPECT_FALSE(fs::exists(folder_));
    }
}

TEST_F(PortableCompilerTest, UnpackerFailureNamesTheArchive) {
    const std::string bytes = "these bytes are no archive at all";
    // The digest is made to fit the useless bytes; otherwise the run would stop at the digest
    // check and not reach the unpacker.
    source_.archives[0].sha256 = digestOf(bytes);
    server_.serve(source_.archives[0].path, bytes);
    EXPECT_EQ(failure(), "cannot extract Zig 0.13.0");
    EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(PortableCompilerTest, MissingUnpacker) {
    if (!unpacker_.hide()) GTEST_SKIP() << "this system's own tar.exe cannot be hidden";
    EXPECT_EQ(failure(), testing::missingUnpackerMessage());
    // Three download lines and no "extracting" line: the unpacker is looked up between the two
    // stages, and the archives stay for the next attempt.
    EXPECT_EQ(log_.size(), 3u) << "the archives are fetched first";
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(readBytes(downloaded(i)), served_[i]);
    EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(PortableCompilerTest, OldFolderStaysUntilTheNewOneIsReady) {
    provision();
    // The foreign label makes the folder incomplete, so provisioning starts again; the bad layout
    // of the new archive 0 then stops it before the old folder is replaced.
    testing::writeFile(folder_ / "VERSAO.txt", "old\n");
    serveArchive(0, {{"zig-a/zig", "a"}, {"zig-b/zig", "b"}});
    fs::remove(downloaded(0));
    EXPECT_NE(failure().find("unexpected archive layout in "), std::string::npos);
    EXPECT_EQ(readBytes(folder_ / "VERSAO.txt"), "old\n");
    EXPECT_TRUE(fs::exists(folder_ / "dm-toolchain.cmake"));
}

TEST_F(PortableCompilerTest, WaitingForAnotherProvisioningEndsWhenCancelled) {
    std::promise<void> locked;
    std::promise<void> done;
    // The lock is held by another thread because a Windows mutex can be taken again by the thread
    // that already owns it, and then nothing would wait.
    std::thread holder([&] {
        const portable::ProvisionLock lock(folder_);
        locked.set_value();
        done.get_future().wait();
    });
    // Provisioning may start only once the lock is really held.
    locked.get_future().wait();
    std::atomic<bool> cancel{false};
    setActiveCancelFlag(&cancel);
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    const std::string message = failure();
    canceller.join();
    // The flag is a local variable, so the global pointer to it must be cleared before the test
    // returns. The holder is released only after failure() has come back, which shows that the
    // cancel ended the wait and not a freed lock.
    setActiveCancelFlag(nullptr);
    done.set_value();
    holder.join();
    EXPECT_EQ(message, "cancelled");
    // The lock is taken before the first message and the first request.
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(requests(0), 0);
}

TEST_F(PortableCompilerTest, TwoBuilderProcessesDownloadOnce) {
    VariableScope variables;
    // Children inherit these variables. With this cache root their compiler folder is the same as
    // folder_.
    variables.set("DM_BUILDER_CACHE", port::pathUtf8(temp_ / "cache").c_str());
    variables.set("DM_PORTABLE_MIRROR", server_.address().c_str());
    const std::string digests =
        source_.archives[0].sha256 + "," + source_.archives[1].sha256 + "," + source_.archives[2].sha256;
    variables.set("DM_TEST_PORTABLE_SHA256", digests.c_str());

    const std::wstring child = port::pathWide(testing::helperProgram("portable_child"));
    // Runs one child on its own thread and returns its output as a future. The promise is
    // fulfilled when the child prints "started", and must outlive that thread; declaring the
    // promises before the futures ensures this, since a future from std::async waits for its task
    // when destroyed.
    auto start = [&](std::promise<void>& started) {
        return std::async(std::launch::async, [&child, &started] {
            std::string output;
            const LineCallback onLine = [&started](const std::string& line) {
                if (line == "started") started.set_value();
            };
            runProcess({child}, nullptr, {}, onLine, &output);
            return output;
        });
    };
    // The first child takes the lock and is held at its first download; the
    // second one starts meanwhile and is released only once it runs, so it
    // reaches the lock while the first still provisions.
    server_.hold();
    std::promise<void> firstStarted;
    std::promise<void> secondStarted;
    auto first = start(firstStarted);
    ASSERT_TRUE(server_.waitForRequest(source_.archives[0].path, 60000));
    auto second = start(secondStarted);
    secondStarted.get_future().wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server_.release();
    std::vector<std::string> outputs{first.get(), second.get()};
    // Drops carriage returns so that the expected texts hold whatever line ends the child writes.
    for (std::string& output : outputs) std::erase(output, '\r');

    const std::string ready = readyLine() + "\n";
    const std::string found = "portable compiler: " + port::pathUtf8(folder_) + "\n";
    EXPECT_NE(outputs[0].find(ready), std::string::npos) << outputs[0];
    // The whole output is compared: the second child found the finished folder and neither
    // downloaded nor unpacked.
    EXPECT_EQ(outputs[1], "started\n" + found);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(requests(i), 1) << i;
    EXPECT_TRUE(isPortableCompilerComplete(folder_));
}

TEST_F(PortableCompilerTest, CancelEndsAStalledDownload) {
    // Without the cancel check this download would wait out the hour.
    source_.stallLimit = std::chrono::hours(1);
    server_.answer(source_.archives[0].path, Answer::stall);
    std::atomic<bool> cancel{false};
    setActiveCancelFlag(&cancel);
    std::thread canceller([&] {
        // Waits for the request to arrive, so the cancel hits a download under way and not the
        // steps before it.
        server_.waitForRequest(source_.archives[0].path, 60000);
        cancel = true;
    });
    const std::string message = failure();
    canceller.join();
    setActiveCancelFlag(nullptr);
    // The pipeline reports any failure of a cancelled run as "cancelled".
    EXPECT_EQ(message, "download failed: Zig 0.13.0 (check the internet connection)");
    EXPECT_FALSE(fs::exists(withSuffix(downloaded(0), ".part")));
}

TEST(PortableCompilerFolder, FollowsTheCacheVariables) {
    VariableScope variables;
    testing::TempFolder temp;
    variables.set("DM_BUILDER_CACHE", port::pathUtf8(temp / "my cache").c_str());
    EXPECT_EQ(portableCompilerFolder(), temp / "my cache" / "compilador" / portableVersionLabel);

    variables.set("DM_BUILDER_CACHE", nullptr);
    // The root depends on the system the test runs on; where there is none, this check is left
    // out.
    const fs::path root = userCacheRoot();
    if (!root.empty()) {
        EXPECT_EQ(portableCompilerFolder(), root / "DuskmereRecomp" / "compilador" / portableVersionLabel);
    }
    // With the override already removed, taking away these variables as well leaves no cache root,
    // and the call has to throw.
    for (const char* name : {"LOCALAPPDATA", "XDG_CACHE_HOME", "HOME"}) variables.set(name, nullptr);
    try {
        portableCompilerFolder();
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.what(), userCacheRootMissing());
    }
}

TEST(PortableCompilerSource, MirrorReplacesEveryHostButNoDigest) {
    struct Case {
        const char* mirror;
        const char* host;  ///< nullptr: refused
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://mirror.example/dm/", "https://mirror.example/dm"},
        {"ftp://mirror.example", nullptr},
        {"file:///tmp/archives", nullptr},
        {"https://mirror.example/a b", nullptr},
        {"mirror.example", nullptr},
    };
    const std::vector<PortableArchive> published = portable::publishedArchives();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mirror);
        // Lives for one pass of the loop, so the variable is back to its old value before the next
        // case and before the check without a mirror below.
        VariableScope variables;
        variables.set("DM_PORTABLE_MIRROR", test.mirror);
        if (test.host == nullptr) {
            try {
                portableSource();
                ADD_FAILURE() << "no failure";
            } catch (const Failure& failure) {
                EXPECT_EQ(failure.what(),
                          "DM_PORTABLE_MIRROR must be an http:// or https:// address: " + std::string(test.mirror));
            }
            continue;
        }
        const PortableSource source = portableSource();
        ASSERT_EQ(source.archives.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(source.archives[i].address(), test.host + published[i].path);
            EXPECT_EQ(source.archives[i].sha256, published[i].sha256);
        }
    }
    const PortableSource plain = portableSource();
    // Compares only the beginning, since the rest of the file name depends on the system.
    EXPECT_EQ(plain.archives[0].address().rfind("https://ziglang.org/download/0.13.0/zig-", 0), 0u);
    EXPECT_EQ(plain.archives[1].address().rfind("https://github.com/Kitware/CMake/releases/download/v3.30.5/", 0), 0u);
    EXPECT_EQ(plain.archives[2].address().rfind("https://github.com/ninja-build/ninja/releases/download/v1.12.1/", 0),
              0u);
    EXPECT_EQ(plain.stallLimit, std::chrono::seconds(60));
}

} // namespace
} // namespace dm::builder
