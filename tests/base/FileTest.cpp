/*
 * Exercises vbs::File against the real file system: a FileTest sets files up in its own temporary
 * folder, drives a File, then looks at the result by name through separate helpers. Expected
 * failures run through Failure(), which turns a thrown FileException into a value whose code,
 * system error and file name are compared. Tests that care about syncing or cutting call Record()
 * first; from then on the replaced fdatasync and ftruncate write to the shared gCalls and fail if
 * asked to. Tables drive the cases for open flags, errno mapping and failed wipe steps.
 */
#include "base/File.h"

#include "base/DateTime.h"
#include "ScopedCurrentFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <ctime>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using vbs::File;
using vbs::FileException;
using vbs::FileString;

// This program puts its own fdatasync and ftruncate in front of the C
// library's: while a test records, each call is logged with the inode of the
// descriptor it got, and a failure can be asked for; otherwise the real
// function does the work.
namespace {

// The two vectors grow in step: inodes[i] belongs to calls[i], so whoever adds to one must add to
// the other. A fresh CallLog means not recording and no failure asked for, so assigning one is a
// full reset.
struct CallLog {
    bool recording = false;
    std::vector<std::string> calls;
    std::vector<ino_t> inodes;
    int failSync = 0;      // errno for fdatasync to fail with; 0: no failure
    int failTruncate = 0;  // the same for ftruncate
};

// There is no lock around this log. The tests that record do so from one thread; the two-thread
// test leaves recording off, so its calls change nothing here.
CallLog gCalls;

// RTLD_NEXT searches the objects loaded after the one holding this code, so it finds the C
// library's function. A default lookup could find the replacement below, which would then call
// itself without end. The cast is unchecked: F has to match the real signature.
template <typename F>
F RealFunction(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Returns true when the caller must fail, with errno already set. With recording on and failSync
// at EIO, a call is logged, errno becomes EIO and fdatasync answers -1 without reaching the real
// function. With recording off, failure is ignored.
bool LogCall(const char* name, int fd, int failure)
{
    if (!gCalls.recording)
        return false;
    struct stat status {};
    gCalls.calls.push_back(name);
    // An inode can be compared with what stat gives for a name, which a descriptor number cannot.
    // That is how a test tells which file a call reached, even after a rename.
    gCalls.inodes.push_back(::fstat(fd, &status) == 0 ? status.st_ino : 0);
    if (!failure)
        return false;
    // Set last, because push_back and fstat above may change errno themselves.
    errno = failure;
    return true;
}

}  // namespace

// C linkage outside the unnamed namespace gives this definition the library function's own symbol
// name. Inside that namespace it would have internal linkage and replace nothing.
extern "C" int fdatasync(int fd)
{
    // Looked up once, on the first call; the initialization of a local static is thread-safe.
    static const auto real = RealFunction<int (*)(int)>("fdatasync");
    return LogCall("fdatasync", fd, gCalls.failSync) ? -1 : real(fd);
}

extern "C" int ftruncate(int fd, off_t length)
{
    static const auto real = RealFunction<int (*)(int, off_t)>("ftruncate");
    // A requested failure skips the real call, so the file keeps its length. WipeFailureTable
    // relies on that when it reads the bytes afterwards.
    return LogCall("ftruncate", fd, gCalls.failTruncate) ? -1 : real(fd, length);
}

namespace {

constexpr std::uint32_t R = File::kRead;
constexpr std::uint32_t W = File::kWrite;
constexpr std::uint32_t T = File::kTruncate;
constexpr std::uint32_t A = File::kAppend;
constexpr std::uint32_t C = File::kCreate;

// Marks a table entry whose name is a folder.
const char* const kFolder = "<folder>";

class FileTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return mDir.File(name); }
    bool Exists(const std::string& name) const { return testsupport::FileExists(Path(name)); }
    std::string Contents(const std::string& name) const { return testsupport::ReadFile(Path(name)); }
    void Put(const std::string& name, const std::string& bytes) const { testsupport::WriteFile(Path(name), bytes); }

    // Makes one read from the current position, of at most 4096 bytes, so longer contents would
    // come back cut. Passing false allows a short read, and the resize drops the unused rest.
    static std::string ReadAll(File& file)
    {
        std::string text(4096, '\0');
        text.resize(file.Read(&text[0], text.size(), false));
        return text;
    }

    // Runs even when a failed ASSERT has left the test early, so neither recording nor a requested
    // failure leaks into the next test.
    ~FileTest() override { gCalls = CallLog(); }

    // Starts logging fdatasync and ftruncate calls.
    static void Record() { gCalls = CallLog(); gCalls.recording = true; }
    // Goes by name, so after a rename it has to be asked for the new one: Inode("moved") gives the
    // number that the open descriptor still refers to.
    ino_t Inode(const std::string& name) const
    {
        struct stat status {};
        return ::stat(Path(name).c_str(), &status) == 0 ? status.st_ino : 0;
    }

    testsupport::TempDir mDir;
};

// Runs `action` and returns the FileException it throws (code -1 when it
// throws none).
template <typename Action>
FileException Failure(Action action)
{
    // Only FileException is caught. Anything else travels on to GoogleTest, which fails the test.
    try {
        action();
    } catch (const FileException& e) {
        return e;
    }
    return FileException(-1);
}

// ---- Opening by flags ---------------------------------------------------

struct OpenCase {
    // Becomes part of the test's name, so it must be unique in the table and made of characters
    // GoogleTest accepts there.
    const char* label;
    std::uint32_t flags;
    const char* before;   // contents before; nullptr: missing; kFolder: a folder
    std::int64_t code;    // 0: the open succeeds
    // Compared only when code is not 0. A 0 here beside a code means that the exception carries no
    // system error.
    std::int64_t systemError;
    // An empty string differs from nullptr: it demands that a read takes place and gives nothing.
    const char* read;     // what a read right after opening gives (nullptr: not read)
    const char* write;    // written after the read (nullptr: nothing)
    const char* after;    // contents after closing (nullptr: no file)
};

class OpenTable : public FileTest, public ::testing::WithParamInterface<OpenCase> {};

// Each row runs as open, read, write, close, compare. ReadCreateExisting starts with "abc", reads
// it, which leaves the position at the end, then writes "d" and must end with "abcd".
TEST_P(OpenTable, BuildsTheModeFromTheFlags)
{
    const OpenCase& c = GetParam();
    const std::string name = Path("f");
    // Compares pointers, not text, so a row has to use kFolder itself; an equal string elsewhere
    // need not match.
    if (c.before == kFolder)
        ASSERT_EQ(::mkdir(name.c_str(), 0777), 0);
    else if (c.before)
        Put("f", c.before);

    File file{FileString(name)};
    const FileException e = Failure([&] { file.Open(c.flags); });
    // The table writes success as 0, while Failure() reports it as -1, hence the translation.
    // ASSERT stops here because the branches below depend on how the open went.
    ASSERT_EQ(e.GetCode(), c.code ? c.code : -1) << e.what();
    if (c.code) {
        EXPECT_EQ(e.GetSystemError(), c.systemError);
        // A failed open keeps its FileImpl, though not open, whereas Close after a successful open
        // drops it. Callers may therefore find GetImpl() set on a file that is not open.
        ASSERT_NE(file.GetImpl(), nullptr);
        EXPECT_FALSE(file.GetImpl()->IsOpen());
    } else {
        if (c.read) {
            EXPECT_EQ(ReadAll(file), c.read);
        }
        if (c.write)
            file.Write(c.write, std::char_traits<char>::length(c.write));
        file.Close();
        EXPECT_EQ(file.GetImpl(), nullptr);
    }
    if (c.before == kFolder)
        return;
    if (c.after)
        EXPECT_EQ(Contents("f"), c.after);
    else
        EXPECT_FALSE(Exists("f"));
}

// Flags act in combination, so a bit cannot be judged alone. W by itself empties or creates, but R
// | W keeps the contents and answers 1001 for a missing file unless C is added. A by itself
// creates a missing file, while C | A refuses it with 1003.
INSTANTIATE_TEST_SUITE_P(Flags, OpenTable, ::testing::Values(
    OpenCase{"ReadExisting", R, "abc", 0, 0, "abc", nullptr, "abc"},
    OpenCase{"ReadTooExisting", File::kReadToo, "abc", 0, 0, "abc", nullptr, "abc"},
    OpenCase{"ReadMissing", R, nullptr, 1001, ENOENT, nullptr, nullptr, nullptr},
    OpenCase{"WriteEmpties", W, "abc", 0, 0, nullptr, "x", "x"},
    OpenCase{"WriteCreates", W, nullptr, 0, 0, nullptr, "x", "x"},
    OpenCase{"CreateAloneEmpties", C, "abc", 0, 0, nullptr, "x", "x"},
    OpenCase{"TruncateAloneEmpties", T, "abc", 0, 0, nullptr, nullptr, ""},
    OpenCase{"AppendExisting", A, "abc", 0, 0, nullptr, "d", "abcd"},
    OpenCase{"AppendCreates", A, nullptr, 0, 0, nullptr, "d", "d"},
    OpenCase{"ReadWriteKeeps", R | W, "abc", 0, 0, "abc", nullptr, "abc"},
    OpenCase{"ReadWriteMissing", R | W, nullptr, 1001, ENOENT, nullptr, nullptr, nullptr},
    OpenCase{"ReadWriteCreateMissing", R | W | C, nullptr, 0, 0, "", "new", "new"},
    OpenCase{"ReadCreateExisting", R | C, "abc", 0, 0, "abc", "d", "abcd"},
    OpenCase{"ReadCreateMissing", R | C, nullptr, 0, 0, "", "d", "d"},
    OpenCase{"ReadTruncate", R | T, "abc", 0, 0, "", "d", "d"},
    OpenCase{"ReadAppend", R | A, "abc", 0, 0, "abc", "d", "abcd"},
    OpenCase{"CreateAppendExisting", C | A, "abc", 0, 0, nullptr, "d", "abcd"},
    OpenCase{"CreateAppendMissing", C | A, nullptr, 1003, 0, nullptr, nullptr, nullptr},
    OpenCase{"NoAccessBit", 0, "abc", 1003, 0, nullptr, nullptr, "abc"},
    OpenCase{"TruncateAndAppend", T | A, "abc", 1003, 0, nullptr, nullptr, "abc"},
    OpenCase{"MustExistMissing", File::kMustExist | R, nullptr, 1001, 0, nullptr, nullptr, nullptr},
    OpenCase{"MustExistFolder", File::kMustExist | R, kFolder, 1001, 0, nullptr, nullptr, nullptr},
    OpenCase{"MustExistExisting", File::kMustExist | R, "abc", 0, 0, "abc", nullptr, "abc"},
    OpenCase{"MustNotExistExisting", File::kMustNotExist | W, "abc", 1029, 0, nullptr, nullptr, "abc"},
    OpenCase{"MustNotExistMissing", File::kMustNotExist | W, nullptr, 0, 0, nullptr, "x", "x"},
    OpenCase{"MustNotExistFolder", File::kMustNotExist | W, kFolder, 1003, EISDIR, nullptr, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.label); });

// The code depends on the flags: a plain open of an empty name is a failed open, 1003, but with
// kMustExist the answer is the missing file's 1001.
TEST_F(FileTest, EmptyNameIsRefused)
{
    File file;
    FileException e = Failure([&] { file.Open(R); });
    EXPECT_EQ(e.GetCode(), 1003);
    EXPECT_EQ(e.GetFileName(), "");
    EXPECT_EQ(e.GetSystemError(), 0);
    e = Failure([&] { file.Open(File::kMustExist | R); });
    EXPECT_EQ(e.GetCode(), 1001);
}

// A failure inside the open names the absolute form of the file.
TEST_F(FileTest, OpenFailureNamesTheAbsolutePath)
{
    testsupport::ScopedCurrentFolder enter(mDir.Path());
    File file(FileString("missing.txt"));
    const FileException e = Failure([&] { file.Open(R); });
    EXPECT_EQ(e.GetCode(), 1001);
    // The system reports the current folder with links resolved, while mDir.Path() may lead
    // through a link. RealPath puts the expected text into the same form.
    EXPECT_EQ(e.GetFileName(), testsupport::RealPath(mDir.Path()) + "/missing.txt");
}

// A relative name without a current folder is refused, not opened by a
// path that only looks absolute.
TEST_F(FileTest, RelativeNameWithoutCurrentFolderIsRefused)
{
    ASSERT_EQ(::mkdir(Path("gone").c_str(), 0777), 0);
    // The folder must be entered before it is removed. The process then stands in a folder that
    // has no path any more, so asking for the current folder fails with ENOENT. That gives 1002
    // here, not the 1001 that the errno table pairs with ENOENT.
    testsupport::ScopedCurrentFolder enter(Path("gone"));
    ASSERT_EQ(::rmdir(Path("gone").c_str()), 0);
    File file(FileString("new.txt"));
    const FileException e = Failure([&] { file.Open(W); });
    EXPECT_EQ(e.GetCode(), 1002);
    EXPECT_EQ(e.GetSystemError(), ENOENT);
}

TEST_F(FileTest, NotAFolderOnTheWayIs1002)
{
    // A plain file in the place of a folder stops the path lookup with ENOTDIR.
    Put("plain", "x");
    File file(FileString(Path("plain/inner.txt")));
    const FileException e = Failure([&] { file.Open(R); });
    EXPECT_EQ(e.GetCode(), 1002);
    EXPECT_EQ(e.GetSystemError(), ENOTDIR);
}

// The code of a failure that made no system call never comes from an errno
// that an earlier call left.
TEST_F(FileTest, StaleErrnoDoesNotChooseTheCode)
{
    Put("f", "abc");
    File file(FileString(Path("f")));
    for (const std::uint32_t flags : {0u, T | A}) {
        // Set afresh before each open. If the refusal consulted errno, EMFILE would turn the
        // expected 1003 into 1012.
        errno = EMFILE;
        const FileException e = Failure([&] { file.Open(flags); });
        EXPECT_EQ(e.GetCode(), 1003);
        EXPECT_EQ(e.GetSystemError(), 0);
    }
    file.Open(R);
    file.Close();
    // Has to follow Close, whose own calls may change errno. The file is no longer open, so Write
    // fails before any system call; a stale ENOENT would show up as 1001 instead of 1010.
    errno = ENOENT;
    const FileException e = Failure([&] { file.Write("x", 1); });
    EXPECT_EQ(e.GetCode(), 1010);
    EXPECT_EQ(e.GetSystemError(), 0);
}

TEST_F(FileTest, NoDescriptorLeftIs1012)
{
    Put("f", "abc");
    File file(FileString(Path("f")));
    // Opened before the limit drops, as the source for the copies below.
    std::vector<int> held{::open("/dev/null", O_RDONLY)};
    ASSERT_GE(held.front(), 0);
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process
    // may raise the soft one again at the end.
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // dup takes the lowest free number, so the loop fills the gaps below 64 and ends when none is
    // left.
    for (int fd; (fd = ::dup(held.front())) >= 0;)
        held.push_back(fd);
    // The exception is kept as a value, so descriptors and limit can be given back before anything
    // is checked. A failed check in between would leave the rest of the program short of
    // descriptors.
    const FileException e = Failure([&] { file.Open(R); });
    for (const int fd : held)
        ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(e.GetCode(), 1012);
    EXPECT_EQ(e.GetSystemError(), EMFILE);
}

TEST_F(FileTest, ModeBitsRefusalKeepsTheOperationsCode)
{
    // Root may open files whatever their mode, so the refusals expected below would not occur.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root passes the mode bits";
    Put("locked", "abc");
    ASSERT_EQ(::chmod(Path("locked").c_str(), 0), 0);
    File file(FileString(Path("locked")));
    for (const std::uint32_t flags : {R, W, R | W}) {
        const FileException e = Failure([&] { file.Open(flags); });
        EXPECT_EQ(e.GetCode(), 1003);
        EXPECT_EQ(e.GetSystemError(), EACCES);
    }
    ASSERT_EQ(::mkdir(Path("ro").c_str(), 0555), 0);
    File folder(FileString(Path("ro/sub")));
    // Mode 0555 lacks the write bit, so nothing can be made inside "ro". The same EACCES that gave
    // 1003 for an open gives 1004 here, since this errno has no code of its own and the
    // operation's code stands.
    const FileException e = Failure([&] { folder.CreateFolder(0); });
    EXPECT_EQ(e.GetCode(), 1004);
    EXPECT_EQ(e.GetSystemError(), EACCES);
}

struct ErrorCodeCase {
    std::int64_t systemError;
    // The code of the operation that failed. It is the answer when the errno has none of its own:
    // EACCES with 1010 gives 1010, whereas EMFILE with 1010 gives 1012.
    std::int64_t given;
    std::int64_t code;
};

class ErrorCodeTable : public ::testing::TestWithParam<ErrorCodeCase> {};

TEST_P(ErrorCodeTable, MapsTheSystemError)
{
    EXPECT_EQ(vbs::FileErrorCode(GetParam().systemError, GetParam().given), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Errno, ErrorCodeTable, ::testing::Values(
    ErrorCodeCase{ENOENT, 1003, 1001}, ErrorCodeCase{ENOTDIR, 1009, 1002},
    ErrorCodeCase{ENFILE, 1003, 1012}, ErrorCodeCase{EMFILE, 1010, 1012},
    ErrorCodeCase{EPERM, 1010, 1013}, ErrorCodeCase{ENOMEM, 1009, 1014},
    ErrorCodeCase{EEXIST, 1003, 1029}, ErrorCodeCase{EACCES, 1003, 1003},
    ErrorCodeCase{EACCES, 1010, 1010}, ErrorCodeCase{EISDIR, 1009, 1009},
    ErrorCodeCase{0, 1003, 1003}),
    ([](const auto& info) {
        // Matched to the rows by position, so a row inserted in the middle needs its name at the
        // same place. EACCES occurs twice and needs two names, as test names must differ. A
        // twelfth row without a name would be called "Case11".
        static const char* const kNames[] = {"ENOENT", "ENOTDIR", "ENFILE", "EMFILE", "EPERM", "ENOMEM",
            "EEXIST", "EACCES_Reading", "EACCES_Writing", "EISDIR", "NoError"};
        return info.index < std::size(kNames) ? std::string(kNames[info.index])
                                               : "Case" + std::to_string(info.index);
    }));

// ---- Creating -----------------------------------------------------------

TEST_F(FileTest, CreateEmptiesOrRefusesExistingFiles)
{
    Put("f", "abc");
    File file(FileString(Path("f")));
    file.Create(0);
    EXPECT_EQ(file.GetSize(), 0u);
    file.Write("xy", 2);
    // The write left the position at 2, the end of the file; without going back the read would
    // give nothing.
    file.Rewind();
    EXPECT_EQ(ReadAll(file), "xy");
    file.Close();
    EXPECT_EQ(Contents("f"), "xy");

    // The refusal must come before anything is emptied, which the unchanged "xy" below shows.
    const FileException e = Failure([&] { file.Create(File::kMustNotExist); });
    EXPECT_EQ(e.GetCode(), 1029);
    EXPECT_EQ(Contents("f"), "xy");

    File fresh(FileString(Path("g")));
    fresh.Create(File::kMustNotExist);
    fresh.Close();
    EXPECT_EQ(Contents("g"), "");
}

TEST_F(FileTest, CreateFolders)
{
    File folder(FileString(Path("d")));
    folder.Create(File::kFolder);
    EXPECT_TRUE(FileString(Path("d")).IsFolder());
    ASSERT_NE(folder.GetImpl(), nullptr);
    EXPECT_FALSE(folder.GetImpl()->IsOpen());

    // Without kWholePath an existing folder is an error. It keeps the folder code 1004, although
    // EEXIST on an open becomes 1029.
    FileException e = Failure([&] { folder.Create(File::kFolder); });
    EXPECT_EQ(e.GetCode(), 1004);
    EXPECT_EQ(e.GetSystemError(), EEXIST);
    EXPECT_EQ(e.GetFileName(), Path("d"));

    File deep(FileString(Path("a/b/c")));
    // Neither "a" nor "a/b" exists yet, and a plain CreateFolder makes only the last part, so the
    // system answers ENOENT. kWholePath makes the missing parents too.
    e = Failure([&] { deep.CreateFolder(0); });
    EXPECT_EQ(e.GetCode(), 1004);
    EXPECT_EQ(e.GetSystemError(), ENOENT);
    deep.CreateFolder(File::kWholePath);
    EXPECT_TRUE(FileString(Path("a/b/c")).IsFolder());
    deep.CreateFolder(File::kWholePath);  // existing: nothing to do
    File viaCreate(FileString(Path("x/y")));
    viaCreate.Create(File::kFolder | File::kWholePath);
    EXPECT_TRUE(FileString(Path("x/y")).IsFolder());
}

// ---- Reading and writing ------------------------------------------------

TEST_F(FileTest, ReadExactAndShort)
{
    Put("ten", "0123456789");
    File file(FileString(Path("ten")));
    char buffer[20];

    FileException e = Failure([&] { file.Read(buffer, 1, false); });
    EXPECT_EQ(e.GetCode(), 1009);
    EXPECT_EQ(e.GetFileName(), Path("ten"));

    file.Open(R);
    // With true, fewer bytes than asked for is a failure: the file has 10 of the 20. With false
    // the same request returns 10, and then 0 at the end.
    e = Failure([&] { file.Read(buffer, 20, true); });
    EXPECT_EQ(e.GetCode(), 1009);
    // The failed read may have moved the position, so the next one starts from a known place.
    file.Rewind();
    EXPECT_EQ(file.Read(buffer, 20, false), 10u);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(file.Read(buffer, 20, false), 0u);
    // Asking for nothing succeeds even at the end of the file with an exact count demanded, since
    // no byte is missing.
    EXPECT_EQ(file.Read(buffer, 0, true), 0u);
    file.Rewind();
    EXPECT_EQ(file.Read(buffer, 4, true), 4u);
    // The position carries over from the previous read: after 4 bytes, the next 6 are "456789".
    EXPECT_EQ(file.Read(buffer, 6, true), 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
}

// The two opened files get EBADF from the system, as their descriptors lack the access asked for.
// A File that was never opened gives the same code, 1010 for a write, and still has to carry its
// name.
TEST_F(FileTest, AccessTheModeLacksIsReportedWithTheFilesName)
{
    Put("f", "abc");
    File reader(FileString(Path("f")));
    reader.Open(R);
    FileException e = Failure([&] { reader.Write("x", 1); });
    EXPECT_EQ(e.GetCode(), 1010);
    EXPECT_EQ(e.GetSystemError(), EBADF);
    EXPECT_EQ(e.GetFileName(), Path("f"));

    File writer(FileString(Path("g")));
    writer.Open(W);
    char c;
    e = Failure([&] { writer.Read(&c, 1, false); });
    EXPECT_EQ(e.GetCode(), 1009);
    EXPECT_EQ(e.GetSystemError(), EBADF);
    EXPECT_EQ(e.GetFileName(), Path("g"));

    File none(FileString(Path("h")));
    e = Failure([&] { none.Write("x", 1); });
    EXPECT_EQ(e.GetCode(), 1010);
    EXPECT_EQ(e.GetFileName(), Path("h"));
}

TEST_F(FileTest, WritesInPiecesArriveWhole)
{
    std::string data;
    for (int i = 0; i < 2500; ++i)
        data += static_cast<char>('a' + i % 26);
    for (const std::uint32_t flags : {W, W | File::kSync}) {
        File file(FileString(Path("big")));
        // Both rounds use the same name. W empties what the first round left, so the size is 2501
        // each time and does not add up.
        file.Open(flags);
        file.Write(data.data(), data.size());
        file.Write(data.data(), 1);
        EXPECT_EQ(file.GetSize(), 2501u);
        file.Close();
        EXPECT_EQ(Contents("big"), data + "a");
    }
}

TEST_F(FileTest, PositionsAndSizes)
{
    Put("f", "0123456789");
    File file(FileString(Path("f")));
    file.Open(R | W);
    // Valid only while the file stays open, because Close drops the implementation.
    vbs::FileImpl& impl = *file.GetImpl();
    EXPECT_EQ(file.GetSize(), 10u);
    EXPECT_EQ(impl.GetPosition(), 0);
    file.SeekEnd();
    EXPECT_EQ(impl.GetPosition(), 10);
    file.Write("ab", 2);
    EXPECT_EQ(file.GetSize(), 12u);
    EXPECT_EQ(impl.GetPosition(), 12);
    // Reading one byte at 3 gives '3' and moves to 4. GetSize in between must leave the position
    // alone, or the check for 4 would fail.
    impl.Seek(3);
    char c;
    file.Read(&c, 1, true);
    EXPECT_EQ(c, '3');
    EXPECT_EQ(file.GetSize(), 12u);
    EXPECT_EQ(impl.GetPosition(), 4);
    file.Rewind();
    EXPECT_EQ(impl.GetPosition(), 0);

    // Never opened, so each of the four calls must throw. Only the throw is checked, not its code;
    // -1 would mean that nothing was thrown.
    File none(FileString(Path("f")));
    for (const auto& action : std::vector<std::function<void()>>{
             [&] { none.GetSize(); }, [&] { none.Rewind(); }, [&] { none.SeekEnd(); }, [&] { none.Flush(); }})
        EXPECT_NE(Failure(action).GetCode(), -1);
}

TEST_F(FileTest, SizeIsSixtyFourBits)
{
    // 5 * 2^30 is 5368709120, above the 4294967296 that 32 bits can count; cut to 32 bits it would
    // read as 1073741824. Stretching an empty file leaves a hole, so hardly any disk space is
    // used.
    const std::uint64_t size = 5ull << 30;
    Put("sparse", "");
    ASSERT_EQ(::truncate(Path("sparse").c_str(), static_cast<off_t>(size)), 0);
    File file(FileString(Path("sparse")));
    file.Open(R);
    EXPECT_EQ(file.GetSize(), size);
}

TEST_F(FileTest, TimesRoundTrip)
{
    Put("f", "x");
    File file(FileString(Path("f")));
    file.Open(R);
    const std::uint32_t accessed = 100000000;   // 2003
    const std::uint32_t modified = 500000000;   // 2015
    file.GetImpl()->SetTimes(0, accessed, modified);
    std::uint32_t changed = 0, gotAccessed = 0, gotModified = 0;
    file.GetImpl()->GetTimes(changed, gotAccessed, gotModified);
    EXPECT_EQ(gotAccessed, accessed);
    EXPECT_EQ(gotModified, modified);
    std::uint32_t now = 0;
    vbs::GetTime32(now);
    // The 0 handed to SetTimes does not come back as the changed time. What is read must be no
    // later than now and less than 600 seconds old.
    EXPECT_LE(changed, now);
    EXPECT_GT(changed + 600, now);

    // The file is still open, yet both calls fail once the name is gone: times go by name, unlike
    // the cut and the sync tested below.
    ASSERT_EQ(::unlink(Path("f").c_str()), 0);
    FileException e = Failure([&] { file.GetImpl()->GetTimes(changed, gotAccessed, gotModified); });
    EXPECT_EQ(e.GetCode(), 1001);
    EXPECT_EQ(e.GetSystemError(), ENOENT);
    e = Failure([&] { file.GetImpl()->SetTimes(0, accessed, modified); });
    EXPECT_EQ(e.GetCode(), 1001);
}

// ---- Truncating and syncing act on the open file --------------------------

TEST_F(FileTest, TruncateAtPositionCutsTheOpenFile)
{
    Put("f", "0123456789");
    File file(FileString(Path("f")));
    file.Open(R | W);
    file.GetImpl()->Seek(4);
    // Renamed meanwhile: the cut still reaches the open file, and nothing
    // new appears under the old name.
    ASSERT_EQ(std::rename(Path("f").c_str(), Path("moved").c_str()), 0);
    file.GetImpl()->TruncateAtPosition();
    // The cut at 4 leaves "0123" and the position at the new end, so "X" follows directly without
    // a gap.
    EXPECT_EQ(file.GetImpl()->GetPosition(), 4);
    file.Write("X", 1);
    file.Close();
    EXPECT_EQ(Contents("moved"), "0123X");
    EXPECT_FALSE(Exists("f"));
}

TEST_F(FileTest, TruncateAtPositionReportsFailures)
{
    Put("f", "0123456789");
    File file(FileString(Path("f")));
    file.Open(R);
    file.GetImpl()->Seek(4);
    FileException e = Failure([&] { file.GetImpl()->TruncateAtPosition(); });
    EXPECT_EQ(e.GetCode(), 1010);
    // No exact errno is expected: POSIX allows EBADF or EINVAL for ftruncate on a descriptor not
    // open for writing.
    EXPECT_NE(e.GetSystemError(), 0);
    file.Close();
    EXPECT_EQ(Contents("f"), "0123456789");

    File unopened(FileString(Path("f")));
    // Flags 0 are refused, but the attempt leaves a FileImpl that is not open. Without it
    // GetImpl() would be null in the next call.
    EXPECT_THROW(unopened.Open(0), FileException);
    e = Failure([&] { unopened.GetImpl()->TruncateAtPosition(); });
    EXPECT_EQ(e.GetCode(), 1010);
}

TEST_F(FileTest, SyncedWritesGoToTheOpenFile)
{
    File file(FileString(Path("f")));
    file.Open(W | File::kSync);
    ASSERT_EQ(std::rename(Path("f").c_str(), Path("moved").c_str()), 0);
    file.Write("abc", 3);
    file.Flush();
    EXPECT_EQ(Contents("moved"), "abc");
    file.Close();
    EXPECT_FALSE(Exists("f"));

    // Devices without a sync pass.
    File null(FileString("/dev/null"));
    // Linux answers fdatasync on /dev/null with EINVAL. Neither the write nor the flush may turn
    // that into an exception.
    null.Open(W | File::kSync);
    null.Write("abc", 3);
    null.Flush();
}

// The sync after a write and the cut reach the descriptor of the open file,
// not a second one opened by name.
TEST_F(FileTest, SyncAndTruncateUseTheOpenDescriptor)
{
    File file(FileString(Path("f")));
    file.Open(R | W | C | File::kSync);
    ASSERT_EQ(std::rename(Path("f").c_str(), Path("moved").c_str()), 0);
    // Started only after the open and the rename, so the log holds just what follows: one
    // fdatasync for the kSync write, one ftruncate for the cut. Both must carry the inode now
    // named "moved".
    Record();
    file.Write("abcdef", 6);
    file.GetImpl()->Seek(2);
    file.GetImpl()->TruncateAtPosition();
    EXPECT_EQ(gCalls.calls, (std::vector<std::string>{"fdatasync", "ftruncate"}));
    EXPECT_EQ(gCalls.inodes, (std::vector<ino_t>{Inode("moved"), Inode("moved")}));
    file.Close();
    EXPECT_EQ(Contents("moved"), "ab");
}

TEST_F(FileTest, SyncFailuresAreReported)
{
    File file(FileString(Path("f")));
    file.Open(W | File::kSync);
    Record();
    // Must come after Record(), which replaces the whole log and would wipe the request.
    gCalls.failSync = EIO;
    FileException e = Failure([&] { file.Write("x", 1); });
    EXPECT_EQ(e.GetCode(), 1010);
    EXPECT_EQ(e.GetSystemError(), EIO);
    EXPECT_EQ(e.GetFileName(), Path("f"));
    e = Failure([&] { file.Flush(); });
    EXPECT_EQ(e.GetCode(), 1010);
    EXPECT_EQ(e.GetSystemError(), EIO);
}

// One file written from two threads: every write lands whole, never mixed
// with the pieces of the other thread's write.
TEST_F(FileTest, WritesFromTwoThreadsStayWhole)
{
    constexpr std::size_t kLength = 3500;
    constexpr int kRounds = 300;
    File file(FileString(Path("shared")));
    file.Open(W);
    // Both threads use the same File, and with it one position. The joins below have to come
    // before Close, since the threads hold a reference to the file.
    auto writer = [&file](char c) {
        const std::string block(kLength, c);
        for (int i = 0; i < kRounds; ++i)
            file.Write(block.data(), block.size());
    };
    std::thread first(writer, 'a');
    std::thread second(writer, 'b');
    first.join();
    second.join();
    file.Close();
    const std::string contents = Contents("shared");
    // 2 * 300 * 3500 is 2100000 bytes. Writes landing on top of each other would make the file
    // shorter; the loop then finds blocks that mix the two letters. The order of the blocks is
    // left open.
    ASSERT_EQ(contents.size(), 2 * kRounds * kLength);
    for (std::size_t start = 0; start < contents.size(); start += kLength)
        ASSERT_EQ(contents.substr(start, kLength), std::string(kLength, contents[start])) << "at " << start;
}

// ---- Wiping -------------------------------------------------------------

// Records what Wipe writes.
class RecordingFile : public File {
public:
    using File::File;
    // Sees the pieces because Wipe writes through the virtual Write. It notes a piece before
    // passing it on, so one whose write fails is counted too.
    void Write(const void* buffer, std::uint64_t length) override
    {
        const char* bytes = static_cast<const char*>(buffer);
        pieces.push_back(length);
        if (gCalls.recording) {
            gCalls.calls.push_back("write");
            // There is no descriptor at hand here; the 0 keeps inodes in step with calls.
            gCalls.inodes.push_back(0);
        }
        // Once false it stays false, so a single piece with another byte in it spoils the result.
        allZero = allZero && std::all_of(bytes, bytes + length, [](char c) { return c == 0; });
        File::Write(buffer, length);
    }
    std::vector<std::uint64_t> pieces;
    bool allZero = true;
};

TEST_F(FileTest, WipeOverwritesThenEmpties)
{
    Put("big", std::string(100000, 'S'));
    RecordingFile file{FileString(Path("big"))};
    EXPECT_TRUE(file.Wipe());
    // 100000 bytes go out as one full piece of 61440 and a rest of 38560. A short file gets one
    // piece of its own length, as with the 6 below, and an empty one gets none.
    EXPECT_EQ(file.pieces, (std::vector<std::uint64_t>{61440, 38560}));
    EXPECT_TRUE(file.allZero);
    EXPECT_EQ(file.GetImpl(), nullptr);
    EXPECT_TRUE(Exists("big"));
    EXPECT_EQ(Contents("big"), "");

    Put("small", "secret");
    RecordingFile small{FileString(Path("small"))};
    EXPECT_TRUE(small.Wipe());
    EXPECT_EQ(small.pieces, (std::vector<std::uint64_t>{6}));
    Put("empty", "");
    RecordingFile empty{FileString(Path("empty"))};
    EXPECT_TRUE(empty.Wipe());
    EXPECT_TRUE(empty.pieces.empty());
    EXPECT_EQ(Contents("empty"), "");
}

// The zeros are synced to the disk before the file is cut, on the open
// file.
TEST_F(FileTest, WipeSyncsTheZerosBeforeCutting)
{
    Put("big", std::string(100000, 'S'));
    RecordingFile file{FileString(Path("big"))};
    // Taken before the wipe; the same number in the log shows that the sync and the cut reached
    // this very file.
    const ino_t inode = Inode("big");
    Record();
    EXPECT_TRUE(file.Wipe());
    // One sync serves both pieces. If the cut came first, the freed blocks might keep the old
    // contents, because the zeros would never have to reach the disk.
    EXPECT_EQ(gCalls.calls, (std::vector<std::string>{"write", "write", "fdatasync", "ftruncate"}));
    EXPECT_EQ(gCalls.inodes, (std::vector<ino_t>{0, 0, inode, inode}));
    EXPECT_EQ(Contents("big"), "");
}

struct WipeFailureCase {
    const char* label;
    int failSync;
    int failTruncate;
    // The calls expected in order, ending with the one that fails: nothing may follow it.
    std::vector<std::string> calls;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const WipeFailureCase& c, std::ostream* os) { *os << c.label; }

class WipeFailureTable : public FileTest, public ::testing::WithParamInterface<WipeFailureCase> {};

// A failed sync or cut is thrown, never answered as a wiped file; a failed
// sync leaves the file uncut.
TEST_P(WipeFailureTable, IsThrownWithTheSystemError)
{
    const WipeFailureCase& c = GetParam();
    Put("f", "secret");
    RecordingFile file{FileString(Path("f"))};
    Record();
    gCalls.failSync = c.failSync;
    gCalls.failTruncate = c.failTruncate;
    const FileException e = Failure([&] { file.Wipe(); });
    EXPECT_EQ(e.GetCode(), 1010);
    EXPECT_EQ(e.GetSystemError(), EIO);
    EXPECT_EQ(e.GetFileName(), Path("f"));
    EXPECT_EQ(gCalls.calls, c.calls);
    // Lifts the requested failure before the file is let go, so that the cleanup runs with the
    // real functions.
    gCalls = CallLog();
    file.ReleaseImpl();
    // The same for both rows: the zeros had been written over "secret" and no cut took place, so
    // six zero bytes remain.
    EXPECT_EQ(Contents("f"), std::string(6, '\0'));
}

INSTANTIATE_TEST_SUITE_P(Steps, WipeFailureTable, ::testing::Values(
    WipeFailureCase{"Sync", EIO, 0, {"write", "fdatasync"}},
    WipeFailureCase{"Truncate", 0, EIO, {"write", "fdatasync", "ftruncate"}}),
    [](const ::testing::TestParamInfo<WipeFailureCase>& info) { return std::string(info.param.label); });

// A missing file is an answer, not an error, and the attempt must not create it.
TEST_F(FileTest, WipeOfMissingFileIsFalse)
{
    File file(FileString(Path("missing")));
    EXPECT_FALSE(file.Wipe());
    EXPECT_FALSE(Exists("missing"));
}

// Failures of a wipe are thrown, never answered as a wiped file.
TEST_F(FileTest, WipeReportsFailures)
{
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    File fifo(FileString(Path("fifo")));
    FileException e = Failure([&] { fifo.Wipe(); });
    // A pipe has no position, so seeking in it fails with ESPIPE. The folder further down fails
    // earlier, at the open, hence 1003.
    EXPECT_EQ(e.GetCode(), 1009);
    EXPECT_EQ(e.GetSystemError(), ESPIPE);
    EXPECT_EQ(e.GetFileName(), Path("fifo"));

    ASSERT_EQ(::mkdir(Path("d").c_str(), 0777), 0);
    File folder(FileString(Path("d")));
    e = Failure([&] { folder.Wipe(); });
    EXPECT_EQ(e.GetCode(), 1003);
    EXPECT_EQ(e.GetSystemError(), EISDIR);
}

// ---- Name and lifecycle -------------------------------------------------

TEST_F(FileTest, NameAndImplementationLifecycle)
{
    File file;
    FileException e = Failure([&] { file.GetName(); });
    EXPECT_EQ(e.GetCode(), 1016);
    EXPECT_EQ(e.GetFileName(), "");
    file.SetName(Path("f").c_str());
    EXPECT_EQ(file.GetName(), Path("f"));

    // The open fails as "f" does not exist, and leaves an implementation that is not open. Close
    // does not remove such a one; ReleaseImpl does, and the next Open makes a new one.
    EXPECT_THROW(file.Open(R), FileException);
    ASSERT_NE(file.GetImpl(), nullptr);
    file.Close();  // not open: stays
    EXPECT_NE(file.GetImpl(), nullptr);
    file.ReleaseImpl();
    EXPECT_EQ(file.GetImpl(), nullptr);

    file.Open(W);
    EXPECT_TRUE(file.GetImpl()->IsOpen());
    file.Close();
    EXPECT_EQ(file.GetImpl(), nullptr);
    // A null name takes the File back to having none, so GetName throws as it did at the start.
    file.SetName(nullptr);
    EXPECT_THROW(file.GetName(), FileException);
}

}  // namespace
