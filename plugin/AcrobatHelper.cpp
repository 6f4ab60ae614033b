/*
 * Wraps host and system calls so that callers can work with plain strings and paths. The file name
 * functions build on each other: a document leads to its file, the file to a host path name, and
 * that to a file name. The PDF test first turns the host path into a POSIX path, then judges the
 * extension and looks into the content only when the extension does not settle it. No state is
 * kept between calls.
 */
#include "plugin/AcrobatHelper.h"

#include "base/ByteBuffer.h"
#include "base/FileDescriptor.h"
#include "base/Process.h"
#include "plugin/PlugIn.h"
#include "plugin/ScopedPathName.h"
#include "sdk/PIHeaders.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes of a file searched for the PDF header.
constexpr std::size_t kHeaderWindow = 1024;
// Longest file name taken from a host text.
constexpr std::size_t kMaxFileName = 4095;
// Leading bytes of each password field cleared: the password's characters.
constexpr std::size_t kPasswordBytes = StdPassword_LENGTH;

// True when the regular file at `path` holds "%PDF-" within its first
// kHeaderWindow bytes.
bool HasPdfHeader(const std::string& path)
{
    // Opening without blocking keeps a named pipe with no writer from hanging the host, and a
    // terminal does not become the controlling one. The type is then checked on the open
    // descriptor, so the file tested is the file read.
    const vbs::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.IsOpen())
        return false;
    struct stat status;
    std::string head;
    if (::fstat(fd.Get(), &status) == 0 && S_ISREG(status.st_mode)) {
        char buffer[kHeaderWindow];
        std::size_t filled = 0;
        // A read may deliver fewer bytes than asked for, so the loop goes on until the window is
        // full, the file ends or a read fails; what arrived by then is still searched.
        while (filled < sizeof(buffer)) {
            const ssize_t got = ::read(fd.Get(), buffer + filled, sizeof(buffer) - filled);
            if (got <= 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        head.assign(buffer, filled);
    }
    return head.find("%PDF-") != std::string::npos;
}

}  // namespace

vbs::FileString AcrobatHelper::GetAcrobatBundlePath()
{
    const vbs::FileString program = vbs::GetProgramName();
    if (program.empty())
        return vbs::FileString();
    return vbs::FileString::GetDirectory(program).GetAbsolute();
}

vbs::FileString AcrobatHelper::GetPluginLibraryPath()
{
    // The image that holds this function: the plug-in library, or the
    // program itself when the plug-in core is linked into it (its link map
    // entry has an empty name).
    Dl_info info;
    struct link_map* map = nullptr;
    if (::dladdr1(reinterpret_cast<void*>(&AcrobatHelper::GetPluginLibraryPath), &info,
                  reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 &&
        map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0')
        return vbs::FileString(map->l_name);
    return vbs::GetProgramName();
}

vbs::FileString AcrobatHelper::GetPluginBundlePath()
{
    vbs::FileString folder = vbs::FileString::GetDirectory(GetPluginLibraryPath());
    folder.append("/");
    return folder;
}

ASBool AcrobatHelper::CosObjIsValid(CosObj object, int type)
{
    const CosType actual = CosObjGetType(object);
    // Null is ruled out separately, so asking for the type CosNull gives false even for a null
    // object.
    return actual != CosNull && actual == type ? ASTrue : ASFalse;
}

ASText AcrobatHelper::PIASTextFromString(const char* text)
{
    return ASTextFromEncoded(text, PDGetHostEncoding());
}

vbs::StringBase<char> AcrobatHelper::StringFromASText(ASText text)
{
    if (!text)
        return vbs::StringBase<char>();
    return vbs::StringBase<char>(ASTextGetEncoded(text, PDGetHostEncoding()));
}

vbs::FileString AcrobatHelper::GetFileNameOfASPathName(ASPathName path)
{
    ASText name = ASTextNew();
    vbs::FileString result;
    if (ASFileSysGetNameFromPathAsASText(ASGetDefaultFileSys(), path, name) == ASNoError) {
        // The encoded text belongs to the host text object, so it is taken into the result before
        // ASTextDestroy.
        const char* text = ASTextGetEncoded(name, ASTextGetBestEncoding(name, PDGetHostEncoding()));
        if (text)
            result.Assign(vbs::StringBase<char>(text, ::strnlen(text, kMaxFileName)));
    }
    ASTextDestroy(name);
    return result;
}

vbs::FileString AcrobatHelper::GetFileNameOfPdDoc(PDDoc document)
{
    ASFile file = PDDocGetFile(document);
    ScopedPathName path(ASFileGetFileSys(file), ASFileAcquirePathName(file));
    return GetFileNameOfASPathName(path.Get());
}

vbs::FileString AcrobatHelper::GetPathOfPdDoc(PDDoc document)
{
    return vbs::FileString::GetDirectory(GetFileNameOfPdDoc(document));
}

std::string AcrobatHelper::GetPosixPath(ASPathName path, ASFileSys fileSys)
{
    if (!fileSys)
        fileSys = ASGetDefaultFileSys();
    ASPlatformPath platformPath = nullptr;
    if (ASFileSysAcquirePlatformPath(fileSys, path, ASAtomFromString("FSRef"), &platformPath) !=
            ASNoError ||
        !platformPath)
        return std::string();
    const char* posix = ASPlatformPathGetPOSIXPathPtr(platformPath);
    // Copied, because the pointer is good only until the platform path is released.
    const std::string file = posix ? posix : "";
    ASFileSysReleasePlatformPath(fileSys, platformPath);
    return file;
}

bool AcrobatHelper::IsPdfDocument(ASPathName path, ASFileSys fileSys)
{
    const std::string file = GetPosixPath(path, fileSys);
    if (file.empty())
        return false;

    // A name such as report.Pdf is accepted on its extension without opening the file. The letters
    // go to toupper as unsigned char, since negative values other than EOF are undefined there.
    std::string extension = vbs::FileString::GetExtension(file);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (extension == "PDF")
        return true;
    return HasPdfHeader(file);
}

void AcrobatHelper::ClearPdfPasswords(PDDoc document)
{
    if (PlugIn::msPlugIn.GetHostMajorVersion() > 8)
        return;
    StdSecurityData data = static_cast<StdSecurityData>(PDDocGetSecurityData(document));
    if (!data)
        return;
    vbs::SecureZero(data->userPW, kPasswordBytes);
    vbs::SecureZero(data->ownerPW, kPasswordBytes);
}

vbs::StringBase<char> AcrobatHelper::GetAcroErrorCodeAndText(unsigned long long code, std::size_t longest)
{
    // One byte more than longest leaves room for the terminating zero: the default 255 gives 256
    // bytes. The zero fill makes an untouched buffer read as empty text, and the last byte is set
    // again after the call in case the host filled it. A code of 0x100000005 is looked up as 5.
    std::vector<char> buffer(longest + 1, '\0');
    ASGetErrorString(static_cast<ASErrorCode>(static_cast<ASUns32>(code & 0xFFFFFFFFull)), buffer.data(),
                     static_cast<ASTArraySize>(buffer.size()));
    buffer.back() = '\0';
    return vbs::StringBase<char>(buffer.data());
}

PDDoc AcrobatHelper::OpenPdfDocument(const vbs::FileString& path)
{
    const ScopedPathName pathName(path.c_str());
    return PDDocOpen(pathName.Get(), pathName.GetFileSys(), nullptr, ASFalse);
}
