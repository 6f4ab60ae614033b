// One fuzz input is the bytes of a task file. Each goes through the ini
// text's decoding, parsing and rebuilding, the control file's header check,
// the task's request version and parameters, and the permission tokens.
// Refusals (vbs::Exception) are expected answers; anything else that goes
// wrong (a crash, a hang, a sanitizer report) is a finding.
#include "fuzz/TaskFileFuzz.h"

#include "base/Exception.h"
#include "base/settings/CtrlFileType.h"
#include "base/settings/IniText.h"
#include "base/settings/VexaCtrlFile.h"
#include "tasks/AcrobatTask.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The one task file of this process, in a folder of its own.
const std::string& TaskPath()
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/plimo-fuzz.XXXXXX";
        if (::mkdtemp(&folder[0]) == nullptr)
            std::abort();
        static const std::string kept = folder;
        std::atexit([] {
            ::unlink((kept + "/Task1.vbc").c_str());
            ::rmdir(kept.c_str());
        });
        return folder + "/Task1.vbc";
    }();
    return path;
}

void WriteTaskFile(const uint8_t* data, size_t size)
{
    const int fd = ::open(TaskPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

void IniText(const uint8_t* data, size_t size)
{
    const vbs::StringBase<char> text = vbs::DecodeIniBytes(reinterpret_cast<const char*>(data), size);
    vbs::IniTables tables;
    try {
        vbs::ParseIniText(text, tables);
        const vbs::StringBase<char> built = vbs::BuildIniText(tables);
        vbs::IniTables again;
        vbs::ParseIniText(built, again);
        // The load that leaves topics whole writes what the full split
        // writes, before and after each topic is split.
        vbs::IniTables lazy;
        vbs::IniReadBack readBack;
        vbs::LoadIniText(vbs::StringBase<char>(text), lazy, &readBack);
        if (vbs::BuildIniText(lazy) != built)
            std::abort();
        for (const vbs::StringBase<char>& name : std::vector<vbs::StringBase<char>>(lazy.order))
            lazy.Find(name);
        if (vbs::BuildIniText(lazy) != built)
            std::abort();
    } catch (const vbs::Exception&) {
    }
}

void ControlFileHeader()
{
    vbs::CtrlFileType type{};
    type.flags = vbs::CtrlFileType::kCheckDescription;
    type.description = "VEXA Plimo Pdf Task File";
    type.typeGuid = &vbs::kCtrlFileTypeGuids[0];
    type.versionMajor = 1;
    vbs::VexaCtrlFile file;
    file.Init(type);
    try {
        file.Open(TaskPath(), vbs::VexaCtrlFile::kMustExist);
    } catch (const vbs::Exception&) {
    }
    // Nothing is written back: the file stays the input.
    file.GetSettings().SetMode(0);
}

void TaskParameters(const uint8_t* data, size_t size)
{
    AcrobatTask task(TaskPath());
    try {
        task.CheckRequestVersion();
    } catch (const vbs::Exception&) {
    }
    vbs::FileString input;
    vbs::FileString output;
    PropertyMap properties;
    try {
        task.ReadParameters(input, output, properties);
    } catch (const vbs::Exception&) {
    }
    task.ExtractPermissions(properties, vbs::StringBase<char>(reinterpret_cast<const char*>(data), size));
}

}  // namespace

int FuzzTaskFile(const uint8_t* data, size_t size)
{
    IniText(data, size);
    WriteTaskFile(data, size);
    ControlFileHeader();
    TaskParameters(data, size);
    return 0;
}
