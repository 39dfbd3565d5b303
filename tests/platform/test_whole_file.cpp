/*
 * Checks that a save goes through a temporary beside the target and takes the target's name only
 * on commit. The helpers create a WholeFile, write the bytes and commit; the tests then look at
 * what is left on disk: contents, modes, links and temporaries. Relative names land in the test's
 * TempDir, so it has to be set up before the first file is made.
 */
#include "platform/whole_file.h"

#include "platform/dos.h"
#include "support/headless.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a match with non-empty text also shows
// that the file exists.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on.
void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// lstat reports on a link itself instead of its target; the mask drops the file type and keeps the
// permission bits.
unsigned mode_of(const char* path) {
    struct stat st {};
    EXPECT_EQ(lstat(path, &st), 0) << path;
    return st.st_mode & 07777;
}

// True only when create, the full write and commit all succeed. A short write skips commit, so the
// WholeFile is destroyed uncommitted.
bool write_whole(const char* target, const std::string& bytes) {
    auto whole = platform::WholeFile::create(target);
    if (!whole) return false;
    return whole->file().write(bytes.data(), 1, bytes.size()) == bytes.size() && whole->commit();
}

// Only the last component changes. The temporary stays in the target's directory, where a rename
// can replace the target in one step.
TEST(WholeFile, TheTemporaryIsAHiddenNameBesideTheTarget) {
    EXPECT_EQ(platform::WholeFile::temporary_name("plan.ch"), ".plan.ch.tmp");
    EXPECT_EQ(platform::WholeFile::temporary_name("sub/dir/TAVO.CFG"), "sub/dir/.TAVO.CFG.tmp");
    EXPECT_EQ(platform::WholeFile::temporary_name("/TAVO.HDX"), "/.TAVO.HDX.tmp");
}

// Whatever another user has put at the temporary's name is never written
// through: the save goes to a file of its own and the planted thing is gone.
TEST(WholeFile, NothingPlantedAtTheTemporaryNameIsWrittenThrough) {
    test::TempDir dir;
    spit("notes.txt", "the victim's notes");
    struct Planted {
        const char* what;
        void (*plant)();
    };
    const Planted cases[] = {
        {"a link to a file", [] { fs::create_symlink("notes.txt", ".plan.ch.tmp"); }},
        {"a link to nothing", [] { fs::create_symlink("created-by-save", ".plan.ch.tmp"); }},
        {"a hard link", [] { fs::create_hard_link("notes.txt", ".plan.ch.tmp"); }},
        {"a temporary a killed save left", [] { spit(".plan.ch.tmp", "half a sa"); }},
    };
    for (const Planted& c : cases) {
        // Clears the last round's result, so that "new plan" below can only come from this save.
        fs::remove("plan.ch");
        c.plant();
        EXPECT_TRUE(write_whole("plan.ch", "new plan")) << c.what;
        EXPECT_EQ(slurp("notes.txt"), "the victim's notes") << c.what;
        // Opening the temporary through the dangling link would have created this file.
        EXPECT_FALSE(fs::exists("created-by-save")) << c.what;
        EXPECT_FALSE(fs::is_symlink("plan.ch")) << c.what;
        EXPECT_EQ(slurp("plan.ch"), "new plan") << c.what;
        // symlink_status does not follow links, so a dangling link left behind still counts as
        // existing.
        EXPECT_FALSE(fs::exists(fs::symlink_status(".plan.ch.tmp"))) << c.what;
    }
}

TEST(WholeFile, ATemporaryThatCannotBeClearedRefusesTheSave) {
    test::TempDir dir;
    spit("plan.ch", "old plan");
    // A directory with something in it can be neither unlinked nor removed with rmdir, so the name
    // stays taken.
    fs::create_directory(".plan.ch.tmp");
    spit(".plan.ch.tmp/inside", "x");
    EXPECT_FALSE(platform::WholeFile::create("plan.ch"));
    EXPECT_EQ(slurp("plan.ch"), "old plan");
    EXPECT_EQ(slurp(".plan.ch.tmp/inside"), "x");
}

TEST(WholeFile, PermissionsOfTheReplacedFileAreKeptANewOneFollowsTheUmask) {
    test::TempDir dir;
    // The umask belongs to the whole process, so it is fixed for the test and put back at the end.
    // With 022 a new file asked for as 0666 comes out as 0644.
    const mode_t old_mask = umask(022);
    spit("private.ch", "old");
    chmod("private.ch", 0600);
    EXPECT_TRUE(write_whole("private.ch", "new"));
    EXPECT_EQ(mode_of("private.ch"), 0600u);
    EXPECT_TRUE(write_whole("fresh.ch", "new"));
    EXPECT_EQ(mode_of("fresh.ch"), 0644u);
    umask(old_mask);
}

TEST(WholeFile, AFileNotCommittedLeavesTheOldOneAndNoTemporary) {
    test::TempDir dir;
    spit("plan.ch", "old plan");
    {
        // The inner block ends the object's life without a commit, and its destruction has to
        // remove the temporary.
        auto whole = platform::WholeFile::create("plan.ch");
        ASSERT_TRUE(whole);
        whole->file().write("half", 1, 4);
    }
    EXPECT_EQ(slurp("plan.ch"), "old plan");
    EXPECT_FALSE(fs::exists(".plan.ch.tmp"));
}

// Another writer of the same target that has taken the temporary's name
// meanwhile keeps it: the first writer's file is not renamed in.
TEST(WholeFile, ATemporaryTakenOverByAnotherWriterIsNotRenamedIn) {
    test::TempDir dir;
    spit("plan.ch", "old plan");
    auto first = platform::WholeFile::create("plan.ch");
    ASSERT_TRUE(first);
    first->file().write("first", 1, 5);
    // The second create puts its own file at .plan.ch.tmp, so the name no longer leads to the
    // first writer's file. A first commit that renamed by name alone would move the second
    // writer's file into place before that writer had committed.
    auto second = platform::WholeFile::create("plan.ch");
    ASSERT_TRUE(second);
    second->file().write("second", 1, 6);
    EXPECT_FALSE(first->commit());
    EXPECT_EQ(slurp("plan.ch"), "old plan");
    EXPECT_TRUE(second->commit());
    EXPECT_EQ(slurp("plan.ch"), "second");
}

bool write_through(const char* target, platform::AtLink at_link, const std::string& bytes) {
    // Cleared so that an errno read after a failure comes from this attempt and not from an
    // earlier call.
    errno = 0;
    auto whole = platform::WholeFile::create(target, "wb", at_link);
    if (!whole) return false;
    return whole->file().write(bytes.data(), 1, bytes.size()) == bytes.size() && whole->commit();
}

// A link followed has the file it leads to replaced whole, with the
// temporary beside that file, and stays a link; one not followed is
// replaced by the new file and its target is left as it was.
TEST(WholeFile, ALinkIsFollowedOnlyWhenTheWriterSaysSo) {
    test::TempDir dir;
    fs::create_directory("depot");
    const uid_t someone_else = 65534;
    const struct {
        const char* what;
        platform::AtLink at_link;
        uid_t link_owner;
        // The expected outcome: follow_own follows a link only if it belongs to the effective
        // user, while follow and replace ignore the owner.
        bool followed;
    } cases[] = {
        {"a name the user gave", platform::AtLink::follow, someone_else, true},
        {"the user's own link", platform::AtLink::follow_own, geteuid(), true},
        {"another user's link", platform::AtLink::follow_own, someone_else, false},
        {"a name the program chose", platform::AtLink::replace, geteuid(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spit("depot/plan.ch", "shared plan");
        chmod("depot/plan.ch", 0640);
        // Removes the link of the previous round and not the file it leads to, so the depot file
        // just written stays.
        fs::remove("plan.ch");
        fs::create_symlink("depot/plan.ch", "plan.ch");
        if (c.link_owner != geteuid()) {
            if (geteuid() != 0) GTEST_SKIP() << "giving a link away needs root";
            // lchown changes the owner of the link itself; chown would follow it and give the
            // depot file away.
            ASSERT_EQ(lchown("plan.ch", c.link_owner, c.link_owner), 0);
        }
        // The temporary goes beside the file that is replaced.
        platform::inject_failure(platform::FileOp::rename, EACCES, 1,
                                 c.followed ? "depot/.plan.ch.tmp" : "./.plan.ch.tmp");
        EXPECT_FALSE(write_through("./plan.ch", c.at_link, "new plan"));
        platform::clear_injected_failures();

        EXPECT_TRUE(write_through("./plan.ch", c.at_link, "new plan"));
        // Reading plan.ch gives "new plan" in either case, so the link and the depot file are what
        // tell following from replacing.
        EXPECT_EQ(fs::is_symlink("plan.ch"), c.followed);
        EXPECT_EQ(slurp("depot/plan.ch"), c.followed ? "new plan" : "shared plan");
        EXPECT_EQ(slurp("plan.ch"), "new plan");
        if (c.followed) {
            EXPECT_EQ(mode_of("depot/plan.ch"), 0640u);
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(".plan.ch.tmp")));
        EXPECT_FALSE(fs::exists(fs::symlink_status("depot/.plan.ch.tmp")));
    }
}

TEST(WholeFile, ALinkThatLeadsNowhereFailsWithTheReason) {
    test::TempDir dir;
    fs::create_directory("depot");
    fs::create_symlink("depot/gone.ch", "dangling.ch");
    // Two links that lead to each other, so resolving either one never reaches a file.
    fs::create_symlink("loop-b.ch", "loop-a.ch");
    fs::create_symlink("loop-a.ch", "loop-b.ch");
    fs::create_symlink("depot/plan.ch", "plan.ch");
    spit("depot/plan.ch", "shared plan");
    const struct {
        const char* name;
        int err;
    } cases[] = {
        {"dangling.ch", ENOENT},
        {"loop-a.ch", ELOOP},
        {"plan.ch", EACCES}, // the target's directory cannot be written
    };
    // Stands in for a directory without write permission, which would not stop root. It names one
    // path, so the other two cases fail for their own reasons.
    platform::inject_failure(platform::FileOp::open, EACCES, 1, "depot/.plan.ch.tmp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(write_through(c.name, platform::AtLink::follow, "new plan"));
        EXPECT_EQ(errno, c.err);
        EXPECT_TRUE(fs::is_symlink(c.name));
    }
    EXPECT_FALSE(fs::exists("depot/gone.ch"));
    EXPECT_EQ(slurp("depot/plan.ch"), "shared plan");
    // The exact listing shows that neither a temporary nor gone.ch was left in the depot.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator("depot"), {}),
              std::vector<fs::path>{"depot/plan.ch"});
}

} // namespace
