// Loading and saving large ini files: the loader and the writer work on
// offsets into the text, so their time grows linearly with the number of
// lines. The task-file cases run the stand-in host with the plug-in on one
// task file and give its time and peak memory (maximum resident set) per MB
// of file, both above the idle host's (the same host run on an empty
// folder):
//   - a reused permission report of 2.5 and 20 MiB, with the 77 keys of a
//     readable document per report topic, or the two of one that did not
//     open (about 20,000 and 167,000 topics); goals: 20 MiB costs at most
//     12 times what 2.5 MiB costs, and peaks at 300 MB or less;
//   - a 65 MB file of short lines whose header does not fit, answered
//     already by an earlier run; goals: peak at most 10 times its size above
//     idle, five scans at most 1.5 times one scan.
// Timings are wall-clock times of a whole host run, noisy on a busy machine.
// Run: build/bench/bin/settings_bench
#include "base/settings/IniText.h"
#include "base/settings/ProfilingIni.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// `lines` lines: topics of 100 lines each, holding keys and comments.
std::string MakeIni(long lines)
{
    std::string text;
    // A line of this text has at most 24 bytes while numbers have six digits ("Key999999=value
    // 999999\r\n" has exactly 24), so a million lines are built without a reallocation.
    text.reserve(static_cast<std::size_t>(lines) * 24);
    for (long i = 0; i < lines; ++i) {
        if (i % 100 == 0)
            text += "[Topic" + std::to_string(i / 100) + "]\r\n";
        else if (i % 10 == 0)
            text += "; comment " + std::to_string(i) + "\r\n";
        else
            text += "Key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
    }
    return text;
}

// Owns a file on disk for as long as the object lives.
class TempFile {
public:
    explicit TempFile(const std::string& content)
    {
        const char* dir = std::getenv("TMPDIR");
        char pattern[4096];
        // An empty TMPDIR counts as unset.
        std::snprintf(pattern, sizeof pattern, "%s/settings-bench.XXXXXX", dir && *dir ? dir : "/tmp");
        const int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        mPath = pattern;
        // The unnamed stream closes at the end of this statement, so the content is written out
        // before a benchmark reads the file.
        std::ofstream(mPath, std::ios::binary) << content;
    }
    ~TempFile() { std::remove(mPath.c_str()); }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

void ParseLines(benchmark::State& state)
{
    const vbs::StringBase<char> text(MakeIni(state.range(0)));
    for (auto _ : state) {
        // Fresh tables for each pass, so that no pass adds to the results of the one before;
        // building and freeing them is part of the measured time.
        vbs::IniTables tables;
        vbs::ParseIniText(text, tables);
        benchmark::DoNotOptimize(tables.order.data());
    }
    // The line count is the N of the linear fit requested at registration.
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ParseLines)->RangeMultiplier(2)->Range(1 << 17, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void LoadMillionLineFile(benchmark::State& state)
{
    const TempFile file(MakeIni(1000000));
    for (auto _ : state) {
        vbs::ProfilingIni ini;
        ini.SetFile(vbs::StringBase<char>(file.Path()));
        benchmark::DoNotOptimize(ini.IsLoaded());
    }
}
BENCHMARK(LoadMillionLineFile)->Unit(benchmark::kMillisecond);

void FlushMillionLineFile(benchmark::State& state)
{
    // Declared before `ini`, so the file is removed after `ini` is destroyed.
    const TempFile file(MakeIni(1000000));
    vbs::ProfilingIni ini;
    // Loading stays outside the loop; the time covers the change and the flush.
    ini.SetFile(vbs::StringBase<char>(file.Path()));
    for (auto _ : state) {
        ini.SelectTopic(vbs::StringBase<char>("Topic0"));
        ini.WriteString(vbs::StringBase<char>("Changed"), vbs::StringBase<char>("1"));
        ini.Flush();
    }
}
BENCHMARK(FlushMillionLineFile)->Unit(benchmark::kMillisecond);

void ParseLongLine(benchmark::State& state)
{
    // One value of 67,108,864 characters shows costs that depend on line length, not on line
    // count.
    const vbs::StringBase<char> text("[A]\nk=" + std::string(64u << 20, 'v') + "\n");
    for (auto _ : state) {
        vbs::IniTables tables;
        vbs::ParseIniText(text, tables);
        benchmark::DoNotOptimize(tables.order.data());
    }
}
BENCHMARK(ParseLongLine)->Unit(benchmark::kMillisecond);

// ---- Task files through the host ---------------------------------------------

const char kTaskHeader[] =
    "[VEXAMONT Control File]\nGuid={00000000-0000-1100-8000-0000C06B5161}\n"
    "Description=VEXA Plimo Pdf Task File\nVersion=1.00\nEncoding=UTF-8\n\n";

// A folder of its own for one host run, removed with what it holds.
class WorkFolder {
public:
    WorkFolder()
    {
        const char* dir = std::getenv("TMPDIR");
        mPath = std::string(dir && *dir ? dir : "/tmp") + "/settings-bench.XXXXXX";
        if (!::mkdtemp(&mPath[0]))
            mPath.clear();
    }
    ~WorkFolder()
    {
        if (!mPath.empty())
            std::system(("rm -rf '" + mPath + "'").c_str());
    }
    std::string File(const std::string& name) const { return mPath + "/" + name; }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

struct HostRun {
    bool ok = false;
    double seconds = 0;
    double peakMb = 0;
};

// Host runs are started by a launcher forked before any case runs: a child
// forked from this process would count the resident pages of the cases so
// far (which it shares until it execs) in its maximum resident set.
class Launcher {
public:
    // Forks the launcher; call while this process is still small.
    static void Start()
    {
        int requests[2];
        int answers[2];
        if (::pipe(requests) != 0 || ::pipe(answers) != 0)
            return;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(requests[1]);
            ::close(answers[0]);
            Serve(requests[0], answers[1]);
            ::_exit(0);
        }
        ::close(requests[0]);
        ::close(answers[1]);
        if (pid > 0) {
            sRequests = requests[1];
            sAnswers = answers[0];
        }
    }

    // The host with the plug-in, `rounds` idle rounds in `folder` (a scan on
    // round 7 and then every 6th); its output is discarded.
    static HostRun Run(const std::string& folder, int rounds)
    {
        HostRun run;
        const std::string request = folder + "\n" + std::to_string(rounds) + "\n";
        if (sRequests < 0 || ::write(sRequests, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
            return run;
        char answer[64] = {};
        ssize_t got = 0;
        while (got < static_cast<ssize_t>(sizeof answer - 1)) {
            const ssize_t n = ::read(sAnswers, answer + got, sizeof answer - 1 - static_cast<size_t>(got));
            if (n <= 0)
                return run;
            got += n;
            if (answer[got - 1] == '\n')
                break;
        }
        int ok = 0;
        long peakKb = 0;
        if (std::sscanf(answer, "%d %lf %ld", &ok, &run.seconds, &peakKb) == 3) {
            run.ok = ok != 0;
            run.peakMb = peakKb / 1024.0;
        }
        return run;
    }

private:
    static void Serve(int requests, int answers)
    {
        std::FILE* in = ::fdopen(requests, "r");
        char* line = nullptr;
        std::size_t capacity = 0;
        std::string folder;
        // Two lines a request: the folder, then the number of rounds.
        for (int n = 0; in && ::getline(&line, &capacity, in) > 0; ++n) {
            std::string text(line);
            text.pop_back();
            if (n % 2 == 0) {
                folder = text;
                continue;
            }
            const HostRun run = Spawn(folder, std::atoi(text.c_str()));
            const std::string answer = std::to_string(run.ok ? 1 : 0) + " " + std::to_string(run.seconds) + " " +
                                       std::to_string(static_cast<long>(run.peakMb * 1024)) + "\n";
            if (::write(answers, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size()))
                return;
        }
    }

    static HostRun Spawn(const std::string& folder, int rounds)
    {
        const std::string script = folder + "/script.txt";
        std::ofstream(script) << "idle " << rounds << "\n";
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(folder.c_str()) != 0)
                ::_exit(127);
            ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            if (std::FILE* null = std::fopen("/dev/null", "w")) {
                ::dup2(::fileno(null), 1);
                ::dup2(::fileno(null), 2);
            }
            ::execl(PLIMO_ACROHOST, PLIMO_ACROHOST, "--plugins", PLIMO_PLUGIN_DIR, "run", script.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        HostRun run;
        int status = 0;
        struct rusage usage {};
        if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            run.peakMb = usage.ru_maxrss / 1024.0;
        }
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return run;
    }

    static int sRequests;
    static int sAnswers;
};

int Launcher::sRequests = -1;
int Launcher::sAnswers = -1;

HostRun RunHost(const WorkFolder& folder, int rounds)
{
    return Launcher::Run(folder.Path(), rounds);
}

double FileMb(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size / 1e6 : 0;
}

// The host without task files, for the same rounds.
const HostRun& IdleHost(int rounds)
{
    static std::vector<std::pair<int, HostRun>> known;
    for (const auto& entry : known)
        if (entry.first == rounds)
            return entry.second;
    const WorkFolder folder;
    known.emplace_back(rounds, RunHost(folder, rounds));
    return known.back().second;
}

void Report(benchmark::State& state, const HostRun& run, const HostRun& idle, double mb)
{
    state.SetIterationTime(run.seconds);
    state.counters["file_MB"] = mb;
    state.counters["s_per_MB"] = (run.seconds - idle.seconds) / mb;
    state.counters["peak_MB"] = run.peakMb;
    state.counters["peak_per_MB"] = (run.peakMb - idle.peakMb) / mb;
}

// A request to report the permissions of no document (the wildcard matches
// nothing) in a task file that holds an earlier run's report of documents
// until it has `mib10` tenths of MiB: the earlier report topics go first.
void ReusedPermissionReport(benchmark::State& state)
{
    const std::size_t size = static_cast<std::size_t>(state.range(0)) << 20;
    const long keys = state.range(1);
    std::string topic = "DocumentIsEncryptable=" + std::string(keys > 2 ? "1" : "0") + "\n";
    if (keys > 2) {
        for (long key = 1; key < keys; ++key)
            topic += "Object" + std::to_string(key % 9) + ".Operation " + std::to_string(key) + "=Yes \n";
    } else {
        topic += "AcrobatError=0\n";
    }
    for (auto _ : state) {
        const WorkFolder folder;
        const std::string path = folder.File("Task1.vbc");
        ::mkdir(folder.File("none").c_str(), 0700);
        {
            std::ofstream out(path, std::ios::binary);
            out << kTaskHeader << "[Task]\nState=Request\nMajorVersion=11\nMinorVersion=15\n\n[Parameter]\ni="
                << folder.File("none/*.pdf") << "\nreadpermissions=1\n\n";
            std::size_t written = 0;
            for (long document = 0; written * 10 < size; ++document) {
                const std::string one =
                    "[Permissions /archive/folder/document" + std::to_string(document) + ".pdf]\n" + topic + "\n";
                out << one;
                written += one.size();
            }
        }
        const double mb = FileMb(path);
        const HostRun run = RunHost(folder, 7);
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!run.ok || text.find("State=Finished") == std::string::npos ||
            text.find("[Permissions /archive") != std::string::npos) {
            state.SkipWithError("the host did not carry out the request");
            return;
        }
        Report(state, run, IdleHost(7), mb);
    }
}
BENCHMARK(ReusedPermissionReport)
    ->ArgNames({"MiB10", "keys"})
    ->Args({25, 78})
    ->Args({200, 78})
    ->Args({25, 2})
    ->Args({200, 2})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A file of short lines of another type (its GUID does not fit), answered
// by an earlier host: one scan and five scans of it.
void AnsweredMisfitFile(benchmark::State& state)
{
    const int scans = static_cast<int>(state.range(1));
    for (auto _ : state) {
        const WorkFolder folder;
        const std::string path = folder.File("Task1.vbc");
        {
            std::string header = kTaskHeader;
            header.replace(header.find("C06B5161"), 8, "C06B5199");
            std::ofstream out(path, std::ios::binary);
            out << header << "[Task]\nState=Request\nMajorVersion=11\nMinorVersion=15\n\n[Data]\n";
            const std::size_t size = static_cast<std::size_t>(state.range(0)) * 1000000;
            std::size_t written = 0;
            for (long line = 0; written < size; ++line) {
                const std::string one = "k" + std::to_string(line) + "=v\n";
                out << one;
                written += one.size();
            }
        }
        const HostRun first = RunHost(folder, 7);
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!first.ok || text.find("LastError=3500") == std::string::npos) {
            state.SkipWithError("the host did not answer the file");
            return;
        }
        std::string().swap(text);
        const double mb = FileMb(path);
        const int rounds = 7 + 6 * (scans - 1);
        Report(state, RunHost(folder, rounds), IdleHost(rounds), mb);
    }
}
BENCHMARK(AnsweredMisfitFile)
    ->ArgNames({"MB", "scans"})
    ->Args({65, 1})
    ->Args({65, 5})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    Launcher::Start();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
