// Task files under faults and load: several hosts serving one folder, hosts
// killed in the middle of a task, full file systems. Every output is checked
// with qpdf under the user password derived independently (openssl,
// testsupport) from the key file and the document's identifier.
#include "TestSupport.h"
#include "../base/ScopedCurrentFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <map>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

// The key that SetUp stores for the hosts and that IsWholeProtectedFile derives passwords from;
// both sides must use the same value or no output would open.
const char kKey[] = "a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90";

std::string TaskText(const std::string& input, const std::string& output)
{
    return "[VEXAMONT Control File]\nGuid={00000000-0000-1100-8000-0000C06B5161}\n"
           "Description=VEXA Plimo Pdf Task File\nVersion=1.00\nEncoding=UTF-8\n\n"
           "[Task]\nState=Request\nMajorVersion=11\nMinorVersion=15\n\n"
           "[Parameter]\ni=" + input + "\no=" + output + "\ncomp=7\nperm=PRINT_HIGH\n";
}

// The value of the first line "key=..." of a task file; "<none>" without one.
std::string KeyOf(const std::string& text, const std::string& key)
{
    // The key has to stand at the start of a line, so a search for "Error" does not stop at
    // "LastError=". Sections are not looked at: the first such line counts, whichever topic it is
    // in.
    const std::string start = key + "=";
    std::size_t pos = text.compare(0, start.size(), start) == 0 ? 0 : text.find("\n" + start);
    if (pos == std::string::npos)
        return "<none>";
    // Skips the key, and the newline too when the match began with one. In
    // "[Task]\nState=Request\n" the match is at 6, the value starts at 6 + 6 + 1 = 13 and ends
    // before the newline at 20.
    pos += pos == 0 ? start.size() : start.size() + 1;
    const std::size_t end = text.find_first_of("\r\n", pos);
    return text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
}

// The tests compare this list as a whole, so their expected names must be in the order it returns,
// such as "Task1.vbc" before "in".
std::vector<std::string> Names(const std::string& folder) { return testsupport::FolderNames(folder); }

// Reads the waiting events of the inotify descriptor `watch` and counts
// them per file name (names that begin with "." left out).
void CountEvents(int watch, std::map<std::string, int>& counts)
{
    // Aligned for inotify_event because the events are read in place through a cast pointer.
    alignas(inotify_event) char buffer[64 * 1024];
    // The descriptor must be non-blocking: once the queue is empty, read fails with EAGAIN and the
    // loop ends. On a blocking one it would wait for the next event.
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(p);
            // An event about the watched folder itself carries no name and has len 0, so its name
            // must not be read.
            if (event->len > 0 && event->name[0] != '.')
                ++counts[event->name];
            // Events vary in size: len counts the name together with the zero bytes that pad it,
            // so the step lands on the next header.
            p += sizeof(inotify_event) + event->len;
        }
    }
}

// A PDF of `pages` pages of text with an /ID of its own, written by qpdf
// (object streams compressed, as real files are).
void MakePdf(const std::string& path, int serial, int pages)
{
    // One content stream a page. The leading is 12 and the ' operator moves down a line before it
    // shows its text, so the 50 lines run from 728 down to 140 and stay on the page.
    std::vector<std::string> contents;
    for (int i = 0; i < pages; ++i) {
        std::string content = "BT /F1 10 Tf 72 740 Td 12 TL\n";
        for (int line = 0; line < 50; ++line)
            content += "(File " + std::to_string(serial) + " page " + std::to_string(i) + " line " +
                       std::to_string(line) + " of a longer text that fills the page) '\n";
        contents.push_back(content + "ET");
    }
    // 32 hex digits and the closing zero. The serial goes in twice, plain and multiplied with
    // unsigned wrap-around; serial 1 with 60 pages gives 46415554 00000001 9e3779b1 0000003c.
    // Documents with different serials thus have different identifiers, and an output made from
    // the wrong input does not open under the expected password.
    char id[33];
    std::snprintf(id, sizeof id, "%08x%08x%08x%08x", 0x46415554u, static_cast<unsigned>(serial),
                  static_cast<unsigned>(serial) * 2654435761u, static_cast<unsigned>(pages));
    const std::string raw = path + ".raw";
    WriteFile(raw, testsupport::PagesPdfText(contents, "%PDF-1.5\n", std::string(" /ID [<") + id + "> <" + id + ">]"));
    RunCommand({"qpdf", "--object-streams=generate", "--compress-streams=y", raw, path});
    std::remove(raw.c_str());
}

// Whether `output` is a whole protected file that opens under the user
// password derived for `input`.
bool IsWholeProtectedFile(const std::string& output, const std::string& input)
{
    // The identifier is taken from the input, not from the output under test, so the expected
    // password does not depend on what the host wrote.
    const std::string password = testsupport::DerivedPassword(kKey, "user", testsupport::PdfFileId(input));
    const testsupport::CommandResult check = RunCommand({"qpdf", "--password=" + password, "--check", output});
    // Both calls are needed. The check shows that the file is complete and readable with the
    // password, but it would also pass for a file with no encryption; the second call, given no
    // password, succeeds just when one is required.
    return check.exitCode == 0 && RunCommand({"qpdf", "--requires-password", output}).exitCode == 0;
}

// One acrohost process started in the background.
class Host {
public:
    // `serve`: `acrohost serve FOLDER` until stopped; else `run` of a script
    // of `idle 7`, one scan.
    Host(const std::string& folder, const std::string& config, bool serve,
         const std::vector<std::string>& environment = {})
    {
        // The script lies in the configuration folder, outside the served one, so it does not show
        // up where a test lists the task folder.
        const std::string script = config + "/one-scan.txt";
        if (!serve)
            WriteFile(script, "idle 7\n");
        // From here the parent only keeps the process id. Everything after the return below runs
        // in the child, so the change of folder, environment and output does not touch the test
        // process.
        mPid = fork();
        if (mPid != 0)
            return;
        // `run` is given no folder on its command line, so the current folder is what leads it to
        // the tasks. Failures leave through _exit, which keeps the child from running the exit
        // handlers and flushing the buffers it copied from the test process.
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // putenv keeps the pointer instead of copying the text. The strings live in the child's
        // copy of memory until execl replaces it, so they last long enough.
        for (const std::string& entry : environment)
            putenv(const_cast<char*>(entry.c_str()));
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // execl does not search PATH, and the current folder has already changed, so the program
        // and plug-in paths must be absolute. The 300 seconds outlast the one-minute limit of
        // WaitFor, so a serving host does not run out of time during a wait.
        if (serve)
            execl(PLIMO_ACROHOST, PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR, "serve", folder.c_str(), "--seconds",
                  "300", static_cast<char*>(nullptr));
        else
            execl(PLIMO_ACROHOST, PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR, "run", script.c_str(),
                  static_cast<char*>(nullptr));
        // Reached only when execl failed; the parent then sees status 127.
        _exit(127);
    }
    // Also covers a test that leaves early through an ASSERT: no host stays behind to work in a
    // folder that is being removed. After Stop or Wait it does nothing.
    ~Host() { Stop(SIGKILL); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Sends the signal and waits; the exit status (128 + signal when killed).
    int Stop(int signal)
    {
        // Zero means already waited for, -1 that fork failed. Neither may reach kill, where 0
        // addresses the caller's process group and -1 every process it may signal.
        if (mPid <= 0)
            return mStatus;
        kill(mPid, signal);
        // A host that had already ended by itself is still there as a zombie, so the signal
        // changes nothing and its own exit status comes back.
        return Wait();
    }
    int Wait()
    {
        if (mPid <= 0)
            return mStatus;
        int status = 0;
        waitpid(mPid, &status, 0);
        // Forgetting the id makes a second Stop or Wait return the stored status, and keeps a
        // later signal from hitting an unrelated process that was given the same id.
        mPid = 0;
        // A host that dies of SIGTERM gives 128 + 15 = 143, so a test that expects 0 after
        // Stop(SIGTERM) asks the host to catch the signal and end in order.
        mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return mStatus;
    }

private:
    pid_t mPid = 0;
    // Stays -1 until a status has been collected, a value no exit status can have, so a failed
    // fork cannot pass for success.
    int mStatus = -1;
};

// Waits (up to a minute) until `done` answers true.
template <typename Done>
bool WaitFor(Done done)
{
    // Measured on the steady clock, so a change of the system time neither shortens nor lengthens
    // the wait. The condition is tried before the deadline is looked at, hence at least once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Gives each test a work folder with in and out below it, and apart from it a configuration folder
// with the key, so that listings of the work folder show tasks, documents and leftovers but no
// settings.
class TaskFaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tasks name their files by absolute paths built on this, because the hosts run in another
        // current folder than the test.
        mWork = testsupport::RealPath(mDir.Path());
        testsupport::WriteKeyFile(mConfig.Path(), kKey);
        mkdir(Path("in").c_str(), 0700);
        mkdir(Path("out").c_str(), 0700);
    }

    std::string Path(const std::string& name) const { return mWork + "/" + name; }

    TempDir mDir;
    TempDir mConfig;
    std::string mWork;
};

// The parameter is the number of hosts that serve the same folder at once.
class SeveralHostsTest : public TaskFaultsTest, public ::testing::WithParamInterface<int> {};

TEST_P(SeveralHostsTest, EachTaskIsCarriedOutExactlyOnce)
{
    const int hosts = GetParam();
    // Numbered from 100 so that every name has three digits: Task100.vbc to Task129.vbc.
    const int tasks = 30;
    for (int i = 0; i < tasks; ++i) {
        const std::string n = std::to_string(100 + i);
        MakePdf(Path("in/doc" + n + ".pdf"), i, 2);
        WriteFile(Path("Task" + n + ".vbc"), TaskText(Path("in/doc" + n + ".pdf"), Path("out/doc" + n + ".pdf")));
    }
    // Every save puts its file in place with one rename: count them.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch must be in place before the first host starts, or early saves would go uncounted.
    // IN_CREATE is watched too, so an output created directly under its final name counts as well.
    ASSERT_GE(inotify_add_watch(watch, Path("out").c_str(), IN_MOVED_TO | IN_CREATE), 0);
    std::map<std::string, int> placed;
    auto drain = [&] { CountEvents(watch, placed); };

    std::vector<std::unique_ptr<Host>> running;
    for (int h = 0; h < hosts; ++h)
        running.push_back(std::make_unique<Host>(mWork, mConfig.Path(), true));
    // Empties the event queue on every poll, so it does not pile up while the hosts work. "Error"
    // ends the wait too: a failed task is then reported by the checks below at once instead of
    // after a minute.
    auto allEnded = [&] {
        drain();
        for (int i = 0; i < tasks; ++i) {
            const std::string state = KeyOf(ReadFile(Path("Task" + std::to_string(100 + i) + ".vbc")), "State");
            if (state != "Finished" && state != "Error")
                return false;
        }
        return true;
    };
    EXPECT_TRUE(WaitFor(allEnded));
    for (auto& host : running)
        EXPECT_EQ(0, host->Stop(SIGTERM));
    // Once more after the hosts have ended, for saves made since the last poll; a second host that
    // repeated a task late would show here.
    drain();
    close(watch);

    for (int i = 0; i < tasks; ++i) {
        const std::string n = std::to_string(100 + i);
        const std::string text = ReadFile(Path("Task" + n + ".vbc"));
        EXPECT_EQ("Finished", KeyOf(text, "State")) << text;
        EXPECT_EQ("1", KeyOf(text, "NumberOfProcessedDocuments")) << text;
        // A count of 2 means that two hosts carried out the same task, which the finished file
        // alone would not reveal. A count of 0 means that no output was placed.
        EXPECT_EQ(1, placed["doc" + n + ".pdf"]) << "doc" << n << ".pdf was written that many times";
        EXPECT_TRUE(IsWholeProtectedFile(Path("out/doc" + n + ".pdf"), Path("in/doc" + n + ".pdf"))) << n;
    }
    // Thirty outputs and nothing else, so no temporary file was left beside them.
    EXPECT_EQ(static_cast<std::size_t>(tasks), Names(Path("out")).size());
}

// The generator ends the test names with the number of hosts, as in
// Hosts/SeveralHostsTest.EachTaskIsCarriedOutExactlyOnce/2.
INSTANTIATE_TEST_SUITE_P(Hosts, SeveralHostsTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

TEST_F(TaskFaultsTest, AHostKilledDuringATaskLeavesItToTheNextHostAsInterrupted)
{
    // Large enough that the task lasts a while and a kill can fall between two saves: 40 documents
    // of 40 pages are 1600 pages.
    const int documents = 40;
    for (int i = 0; i < documents; ++i)
        MakePdf(Path("in/doc" + std::to_string(100 + i) + ".pdf"), i, 40);
    const std::string text = TaskText(Path("in/*.pdf"), Path("out"));
    // How long the whole task takes here, for kills at moments within it.
    WriteFile(Path("Task1.vbc"), text);
    const auto start = std::chrono::steady_clock::now();
    {
        Host whole(mWork, mConfig.Path(), false);
        ASSERT_EQ(0, whole.Wait());
    }
    // Includes the start and end of the host, so it is somewhat longer than the work on the task
    // itself.
    const int taskMs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    ASSERT_EQ("Finished", KeyOf(ReadFile(Path("Task1.vbc")), "State"));

    int interrupted = 0;
    // A fresh seed lets every run kill at other moments; the trace below names the delay, so a
    // failure can be placed.
    std::random_device seed;
    std::mt19937 random(seed());
    for (int round = 0; round < 4; ++round) {
        // Outputs of the round before would otherwise be checked as if this round had saved them.
        testsupport::RemoveTree(Path("out"));
        mkdir(Path("out").c_str(), 0700);
        WriteFile(Path("Task1.vbc"), text);
        // Up to three quarters of the measured time, to make a kill within the task likely: with
        // 2000 ms the delay is between 0 and 1500 ms.
        const int delay = std::uniform_int_distribution<int>(0, taskMs * 3 / 4)(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed " + std::to_string(delay) + " ms after Accepted");
        {
            Host host(mWork, mConfig.Path(), true);
            // The delay counts from the moment the request is taken, not from the start of the
            // process, whose loading time varies.
            ASSERT_TRUE(WaitFor([&] { return KeyOf(ReadFile(Path("Task1.vbc")), "State") != "Request"; }));
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            // SIGKILL cannot be caught, so the host gets no chance to write an outcome or tidy up.
            host.Stop(SIGKILL);
        }
        const std::string before = ReadFile(Path("Task1.vbc"));
        if (KeyOf(before, "State") != "Accepted")
            continue;  // the task ended before the kill
        ++interrupted;
        // A single scan is enough: the next host must recognise the abandoned task the first time
        // it looks at the folder.
        Host next(mWork, mConfig.Path(), false);
        EXPECT_EQ(0, next.Wait());
        const std::string after = ReadFile(Path("Task1.vbc"));
        EXPECT_EQ("Error", KeyOf(after, "State")) << after;
        EXPECT_EQ("3500", KeyOf(after, "LastError")) << after;
        // Only what is known: no log was stored, and the saved outputs are whole.
        EXPECT_EQ("The task was accepted but did not end: it was interrupted, or its outcome could not be written. "
                  "The outputs it saved in their folders are whole files.",
                  KeyOf(after, "Error"))
            << after;
        // An output has the name of its input, which is how the input for the password is found.
        // The folder may also be empty here, when the kill came before the first save.
        for (const std::string& name : Names(Path("out")))
            EXPECT_TRUE(IsWholeProtectedFile(Path("out/" + name), Path("in/" + name))) << name << " is partial";
        EXPECT_EQ((std::vector<std::string>{"Task1.vbc", "in", "out"}), Names(mWork)) << "no temporary file";
        // A third host leaves the ended task as it is.
        Host third(mWork, mConfig.Path(), false);
        EXPECT_EQ(0, third.Wait());
        EXPECT_EQ(after, ReadFile(Path("Task1.vbc")));
    }
    RecordProperty("interrupted", interrupted);
    // The rounds are left to chance, so at least one of the four must have hit a running task;
    // otherwise none of the checks above ran.
    EXPECT_GT(interrupted, 0) << "every task ended before its host was killed";
}

// The names opened in `folder` while `run` runs (inotify), with their counts.
template <typename Run>
std::map<std::string, int> OpenedIn(const std::string& folder, Run run)
{
    std::map<std::string, int> opened;
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // `run` is not called when the watch fails; the caller gets a recorded failure and an empty
    // map.
    if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_OPEN) < 0) {
        ADD_FAILURE() << "no inotify watch on " << folder;
        return opened;
    }
    run();
    // Read only after `run` has returned, so `run` has to wait for the processes whose opens are
    // to be counted. Unlike CountEvents, this also counts names that begin with a dot.
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(p);
            if (event->len > 0)
                ++opened[event->name];
            p += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    return opened;
}

TEST_F(TaskFaultsTest, ATaskReadsTheKeyOnceAndNoSavedFileBack)
{
    for (int i = 0; i < 5; ++i)
        MakePdf(Path("in/doc" + std::to_string(i) + ".pdf"), i, 2);
    WriteFile(Path("Task1.vbc"), TaskText(Path("in/*.pdf"), Path("out")));
    std::map<std::string, int> outputs;
    // Two watches around one host: the outer one sees the folder of the key, the inner one the
    // output folder. The key must be opened once for all five documents, not once for each.
    const std::map<std::string, int> keys = OpenedIn(mConfig.File("PlimoPdf"), [&] {
        outputs = OpenedIn(Path("out"), [&] {
            Host host(mWork, mConfig.Path(), false);
            EXPECT_EQ(0, host.Wait());
        });
    });
    EXPECT_EQ("Finished", KeyOf(ReadFile(Path("Task1.vbc")), "State"));
    EXPECT_EQ(5u, Names(Path("out")).size());
    EXPECT_EQ((std::map<std::string, int>{{"password.key", 1}}), keys);
    // The saves' own files have no name ("#" and the inode) until they are complete.
    int unnamed = 0;
    // Takes the unnamed files out of the map and counts them; erase returns the next entry, so the
    // iterator stays valid. What remains was opened under a final name.
    for (auto it = outputs.begin(); it != outputs.end();)
        it = it->first[0] == '#' ? (++unnamed, outputs.erase(it)) : std::next(it);
    EXPECT_EQ((std::map<std::string, int>{}), outputs) << "a saved file was opened again";
    EXPECT_LE(unnamed, 5);
}

// A small file system of its own (tmpfs), unmounted at the end; the test is
// skipped where this process may not mount.
class SmallFileSystem {
public:
    // 256 KiB is small enough to fill in a moment. Mounting usually needs privileges, so a refusal
    // is kept in mMounted for the test to ask about rather than treated as a failure.
    explicit SmallFileSystem(const std::string& where) : mWhere(where)
    {
        mkdir(mWhere.c_str(), 0700);
        mMounted = mount("tmpfs", mWhere.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") == 0;
    }
    // MNT_DETACH takes the mount out of the tree even if some process still has a file open in it,
    // so the folder below can be removed.
    ~SmallFileSystem()
    {
        if (mMounted)
            umount2(mWhere.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mMounted; }
    // Fills it up but `room` bytes (or less).
    void Fill(std::size_t room)
    {
        const std::string filler = mWhere + "/filler";
        const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string block(4096, 'x');
        // Writes until the file system refuses. A last block that fits only in part returns a
        // smaller positive count, and the write after it fails.
        while (write(fd, block.data(), block.size()) > 0) {
        }
        close(fd);
        // Gives room back by cutting the filler: 40960 bytes with a room of 8192 leave 32768. A
        // room larger than the filler cuts it to 0, never below.
        truncate(filler.c_str(), std::max<off_t>(0, FileSize(filler) - static_cast<off_t>(room)));
    }
    void Empty() { std::remove((mWhere + "/filler").c_str()); }

    static off_t FileSize(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
    }

private:
    std::string mWhere;
    bool mMounted = false;
};

TEST_F(TaskFaultsTest, AFullOutputFileSystemLeavesNoPartialFileAndSaysWhy)
{
    // Declared before the host, so the host has ended by the time the file system is unmounted.
    SmallFileSystem small(Path("out-small"));
    if (!small.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    MakePdf(Path("in/big.pdf"), 1, 60);
    ASSERT_GT(SmallFileSystem::FileSize(Path("in/big.pdf")), 12 * 1024);
    small.Fill(0);
    // The task file lies in the work folder, which has room; only the output is refused, so the
    // outcome can be written to the task.
    WriteFile(Path("Task1.vbc"), TaskText(Path("in/big.pdf"), Path("out-small/big.pdf")));
    Host host(mWork, mConfig.Path(), false);
    EXPECT_EQ(0, host.Wait());
    const std::string text = ReadFile(Path("Task1.vbc"));
    EXPECT_EQ("Error", KeyOf(text, "State")) << text;
    EXPECT_NE(std::string::npos, text.find("big.pdf(3601): ")) << text;
    EXPECT_NE(std::string::npos, text.find("No space left on device")) << text;
    EXPECT_EQ(std::string::npos, text.find("SUCCESS")) << text;
    EXPECT_EQ((std::vector<std::string>{"filler"}), Names(Path("out-small"))) << "no partial or temporary file";
}

TEST_F(TaskFaultsTest, ATaskFolderWithoutRoomKeepsTheRequestUntilThereIsRoom)
{
    SmallFileSystem small(Path("tasks"));
    if (!small.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    MakePdf(Path("in/doc.pdf"), 2, 2);
    const std::string task = Path("tasks/Task1.vbc");
    const std::string request = TaskText(Path("in/doc.pdf"), Path("out/doc.pdf"));
    // Has to be written before the file system is filled, or the request itself would not fit.
    WriteFile(task, request);
    small.Fill(0);
    // The captured log lies outside the small file system; inside it the reason for the failure
    // could not be stored either.
    const std::string syslog = Path("syslog.txt");
    const std::vector<std::string> environment = {"LD_PRELOAD=" PLIMO_SYSLOG_CAPTURE_LIBRARY,
                                                  "PLIMO_SYSLOG_CAPTURE=" + syslog};
    {
        Host host(Path("tasks"), mConfig.Path(), false, environment);
        EXPECT_EQ(0, host.Wait());
    }
    EXPECT_EQ(request, ReadFile(task)) << "the request stays as it was";
    EXPECT_NE(std::string::npos, ReadFile(syslog).find("Task1.vbc")) << ReadFile(syslog);
    EXPECT_NE(std::string::npos, ReadFile(syslog).find("No space left on device")) << ReadFile(syslog);
    EXPECT_EQ((std::vector<std::string>{"Task1.vbc", "filler"}), Names(Path("tasks"))) << "no temporary file";
    // The request could not be marked as accepted, so no work was done for it: an output here
    // would mean that a later host does the task a second time.
    EXPECT_EQ(std::vector<std::string>{}, Names(Path("out")));

    small.Empty();
    Host later(Path("tasks"), mConfig.Path(), false);
    EXPECT_EQ(0, later.Wait());
    const std::string text = ReadFile(task);
    EXPECT_EQ("Finished", KeyOf(text, "State")) << text;
    EXPECT_TRUE(IsWholeProtectedFile(Path("out/doc.pdf"), Path("in/doc.pdf")));
}

TEST_F(TaskFaultsTest, AServingHostTriesARequestAgainOnceThereIsRoom)
{
    // The same host: a request whose answer could not be written is not
    // taken for answered, although the file stays as it was. One request is
    // carried out, one is answered in its text (a key given twice).
    struct Case {
        const char* extra;
        const char* state;
        const char* lastError;
    };
    const Case cases[] = {{"", "Finished", "<none>"}, {"comp=5\n", "Error", "3500"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Mounted anew for each case at the same place. At the end of the round it goes away
        // together with the task file and the filler.
        SmallFileSystem small(Path("tasks"));
        if (!small.Mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
        MakePdf(Path("in/doc.pdf"), 3, 2);
        const std::string task = Path("tasks/Task1.vbc");
        const std::string request = TaskText(Path("in/doc.pdf"), Path("out/doc.pdf")) + c.extra;
        WriteFile(task, request);
        small.Fill(0);
        const std::string syslog = Path("syslog.txt");
        // A log from the case before would satisfy the wait below before this host had tried
        // anything.
        std::remove(syslog.c_str());
        Host host(Path("tasks"), mConfig.Path(), true,
                  {"LD_PRELOAD=" PLIMO_SYSLOG_CAPTURE_LIBRARY, "PLIMO_SYSLOG_CAPTURE=" + syslog});
        struct stat st;
        const auto logged = [&] {
            return stat(syslog.c_str(), &st) == 0 &&
                   ReadFile(syslog).find("tasks/Task1.vbc") != std::string::npos;
        };
        // Room is made only after the host has reported its failed attempt, so the success further
        // down must come from a second attempt of the same process.
        ASSERT_TRUE(WaitFor(logged)) << (stat(syslog.c_str(), &st) == 0 ? ReadFile(syslog) : "nothing logged");
        EXPECT_EQ(request, ReadFile(task));
        small.Empty();
        EXPECT_TRUE(WaitFor([&] { return KeyOf(ReadFile(task), "State") == c.state; })) << ReadFile(task);
        EXPECT_EQ(0, host.Stop(SIGTERM));
        EXPECT_EQ(c.lastError, KeyOf(ReadFile(task), "LastError")) << ReadFile(task);
        if (c.lastError == std::string("<none>")) {
            EXPECT_TRUE(IsWholeProtectedFile(Path("out/doc.pdf"), Path("in/doc.pdf")));
        }
        // Otherwise the output of the first case would still be there in the second.
        std::remove(Path("out/doc.pdf").c_str());
    }
}

TEST_F(TaskFaultsTest, FilesThatCannotBeCarriedOutAreLoggedAndAnsweredOnce)
{
    // As many idle calls as ten seconds of serve (60 a second): a hundred
    // scans over a file of another program, which is left alone, and a
    // request whose header is of another type, which is answered.
    WriteFile(Path("Task1.vbc"), "notes of another program\n[Other]\nkey=value\n");
    std::string foreign = TaskText(Path("in/doc.pdf"), Path("out/doc.pdf"));
    // Both strings have eight characters, so the identifier keeps its form and differs only in its
    // last digits. The input is never created, yet the expected answer is 3500: the header is
    // judged before the input is looked for.
    foreign.replace(foreign.find("C06B5161"), 8, "C06B5199");
    WriteFile(Path("Task2.vbc"), foreign);
    const std::string syslog = Path("syslog.txt");
    const std::string script = mConfig.File("ten-seconds.txt");
    WriteFile(script, "idle 600\n");
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Set after the test has written both files, so its own writes are not counted. The two event
    // kinds cover a rewrite in place as well as a new file renamed over the old one.
    ASSERT_GE(inotify_add_watch(watch, mWork.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    testsupport::CommandResult result;
    {
        testsupport::ScopedEnv config("XDG_CONFIG_HOME", mConfig.Path().c_str());
        testsupport::ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
        testsupport::ScopedEnv preload("LD_PRELOAD", PLIMO_SYSLOG_CAPTURE_LIBRARY);
        testsupport::ScopedEnv capture("PLIMO_SYSLOG_CAPTURE", syslog.c_str());
        testsupport::ScopedCurrentFolder here(mWork);
        result = RunCommand({PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR, "run", script});
    }
    EXPECT_EQ(0, result.exitCode) << result.err;
    std::map<std::string, int> written;
    CountEvents(watch, written);
    close(watch);

    std::map<std::string, int> logged;
    const std::string lines = testsupport::FileExists(syslog) ? ReadFile(syslog) : std::string();
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = lines.find('\n', at);
        const std::string line = lines.substr(at, end - at);
        for (const char* name : {"Task1.vbc", "Task2.vbc"})
            if (line.find(name) != std::string::npos)
                ++logged[name];
        // A last line without a newline ends the loop here; npos + 1 would wrap to 0 and start
        // again from the beginning.
        at = end == std::string::npos ? lines.size() : end + 1;
    }
    // A hundred scans but one line: the host has to remember which files it has already complained
    // about.
    EXPECT_EQ(1, logged["Task1.vbc"]) << lines;
    EXPECT_EQ(0, logged["Task2.vbc"]) << lines;
    EXPECT_EQ(0, written["Task1.vbc"]);
    EXPECT_EQ(1, written["Task2.vbc"]) << "the answer is written once";
    const std::string answer = ReadFile(Path("Task2.vbc"));
    EXPECT_EQ("Error", KeyOf(answer, "State")) << answer;
    EXPECT_EQ("3500", KeyOf(answer, "LastError")) << answer;
    EXPECT_EQ("notes of another program\n[Other]\nkey=value\n", ReadFile(Path("Task1.vbc")));
}

// A folder mounted read-only over itself with one writable file mounted
// into it: the host may write that file but not create any beside it.
class ReadOnlyFolderWithWritableFile {
public:
    ReadOnlyFolderWithWritableFile(const std::string& folder, const std::string& name, const std::string& writable)
        : mFolder(folder), mFile(folder + "/" + name)
    {
        // An empty file to mount on. It must exist before the folder turns read-only, since a bind
        // mount needs an existing target.
        WriteFile(mFile, "");
        if (mount(mFolder.c_str(), mFolder.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return;
        mFolderMounted = true;
        // Linux ignores the read-only flag when a bind mount is made, so it takes a second call
        // that remounts it. This affects the mount alone, not the file system below it.
        if (mount(nullptr, mFolder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return;
        // Comes last, so that the file keeps the writable state of the mount it comes from.
        mFileMounted = mount(writable.c_str(), mFile.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~ReadOnlyFolderWithWritableFile()
    {
        // Undone in reverse order, the file first because it is mounted inside the folder.
        if (mFileMounted)
            umount2(mFile.c_str(), MNT_DETACH);
        if (mFolderMounted)
            umount2(mFolder.c_str(), MNT_DETACH);
    }
    // The file is the last of the three mounts, so this is true only when all of them succeeded.
    bool Mounted() const { return mFileMounted; }

private:
    std::string mFolder;
    std::string mFile;
    bool mFolderMounted = false;
    bool mFileMounted = false;
};

TEST_F(TaskFaultsTest, ATaskFileMountedWritableIntoAReadOnlyFolderIsRewrittenInPlace)
{
    MakePdf(Path("in/doc.pdf"), 3, 2);
    mkdir(Path("tasks").c_str(), 0755);
    mkdir(Path("files").c_str(), 0755);
    const std::string request = TaskText(Path("in/doc.pdf"), Path("out/doc.pdf"));
    WriteFile(Path("files/Task1.vbc"), request);
    {
        ReadOnlyFolderWithWritableFile folder(Path("tasks"), "Task1.vbc", Path("files/Task1.vbc"));
        if (!folder.Mounted())
            GTEST_SKIP() << "no bind mount can be made here: " << std::strerror(errno);
        Host host(Path("tasks"), mConfig.Path(), false);
        EXPECT_EQ(0, host.Wait());
        EXPECT_EQ((std::vector<std::string>{"Task1.vbc"}), Names(Path("tasks")));
    }
    // Read at its source, which is the same file as the mounted one. Content written in place
    // shows up here; a new file put under the name in the task folder would not.
    const std::string text = ReadFile(Path("files/Task1.vbc"));
    EXPECT_EQ("Finished", KeyOf(text, "State")) << text;
    EXPECT_NE(std::string::npos, text.find("SUCCESS")) << text;
    EXPECT_TRUE(IsWholeProtectedFile(Path("out/doc.pdf"), Path("in/doc.pdf")));
}

}  // namespace
