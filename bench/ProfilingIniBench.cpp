// Loading and saving large ini files: the loader and the writer work on
// offsets into the text, so their time grows linearly with the number of
// lines. Run: build/bench/bin/settings_bench
#include "base/settings/IniText.h"
#include "base/settings/ProfilingIni.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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

}  // namespace

BENCHMARK_MAIN();
