// Path names, the default file system, files and memory streams.
#include "host/core/HostCalls.h"
#include "host/core/HostError.h"
#include "host/core/HostObjects.h"
#include "host/core/HostServices.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace acrohost::call;

class FileServicesTest : public ::testing::Test {
protected:
    void SetUp() override { acrohost::InstallHostServices(); }
    testsupport::TempDir mDir;
};

TEST_F(FileServicesTest, PathNamesAreAbsoluteAndGiveTheirNameAndPlatformPath)
{
    const ASFileSys fs = ASGetDefaultFileSys();
    struct Case {
        const char* type;
        std::string spec;
        std::string expected;
    };
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    // In the first case ".." removes "b" and "." disappears, giving /a/c/d.pdf. A relative path is
    // put after the working directory, doubled slashes become one, and a file URL loses its scheme
    // and has %20 decoded to a space.
    for (const Case& c : {Case{"Cstring", "/a/b/../c/./d.pdf", "/a/c/d.pdf"},
                          Case{"Cstring", "rel/x.pdf", std::string(cwd) + "/rel/x.pdf"},
                          Case{"POSIXPath", "//twice//y.pdf", "/twice/y.pdf"},
                          Case{"CFURLRef", "file:///opt/Plimo%20Pdf/PliMoSave.png", "/opt/Plimo Pdf/PliMoSave.png"}}) {
        ASPathName path = ASFileSysCreatePathName(fs, ASAtomFromString(c.type), c.spec.c_str(), nullptr);
        EXPECT_EQ(c.expected, acrohost::PathText(path)) << c.spec;
        // The display string is allocated for the caller, who gives it back with ASfree.
        char* display = ASFileSysDisplayStringFromPath(fs, path);
        EXPECT_EQ(c.expected, display);
        ASfree(display);
        ASText name = ASTextNew();
        EXPECT_EQ(0, ASFileSysGetNameFromPathAsASText(fs, path, name));
        EXPECT_EQ(c.expected.substr(c.expected.rfind('/') + 1), acrohost::TextUtf8(name));
        ASTextDestroy(name);
        // Both platform types must yield the same POSIX text. Each platform path is acquired and
        // released separately from the path name.
        for (const char* platform : {"POSIXPath", "FSRef"}) {
            ASPlatformPath platformPath = nullptr;
            ASSERT_EQ(0, ASFileSysAcquirePlatformPath(fs, path, ASAtomFromString(platform), &platformPath));
            EXPECT_EQ(c.expected, ASPlatformPathGetPOSIXPathPtr(platformPath));
            ASFileSysReleasePlatformPath(fs, platformPath);
        }
        ASFileSysReleasePath(fs, path);
    }
    // A file of a folder path name (a resource location).
    ASPathName folder = ASFileSysCreatePathName(fs, ASAtomFromString("Cstring"), "/opt/plugins/", nullptr);
    // For this type the specification is a path name, not text, and the last argument is the file
    // in that folder. The slash that ends the folder must not appear twice in the result.
    ASPathName resource = ASFileSysCreatePathName(fs, ASAtomFromString("FolderPath"), folder, "PliMoSave.png");
    EXPECT_EQ("/opt/plugins/PliMoSave.png", acrohost::PathText(resource));
    ASPlatformPath unused = nullptr;
    // CFURLRef can be used to create a path name, as above, but not to get a platform path, which
    // answers with an error code.
    EXPECT_NE(0, ASFileSysAcquirePlatformPath(fs, resource, ASAtomFromString("CFURLRef"), &unused));
    ASFileSysReleasePath(fs, resource);
    ASFileSysReleasePath(fs, folder);
    try {
        acrohost::HostFrame frame;
        ASFileSysCreatePathName(fs, ASAtomFromString("DIPath"), "x", nullptr);
        ADD_FAILURE();
    } catch (const acrohost::HostError& e) {
        EXPECT_EQ(acrohost::kErrBadPathType, e.Code());
    }
}

TEST_F(FileServicesTest, FilesAreReadWholeAndStreamsReadTheirBytes)
{
    const std::string content = "picture bytes\x01\x02";
    testsupport::WriteFile(mDir.File("p.png"), content);
    ASPathName path = ASFileSysCreatePathName(nullptr, ASAtomFromString("Cstring"), mDir.File("p.png").c_str(), nullptr);
    ASFile file = nullptr;
    ASSERT_EQ(0, ASFileSysOpenFile(nullptr, path, ASFILE_READ, &file));
    const ASFilePos length = ASFileGetEOF(file);
    ASSERT_EQ(static_cast<ASFilePos>(content.size()), length);
    // This block is first the target of the read and then the storage of the memory stream, so it
    // is freed only after the stream is closed.
    char* bytes = static_cast<char*>(ASmalloc(length + 1));
    EXPECT_EQ(length, ASFileRead(file, bytes, length));
    EXPECT_EQ(0, ASFileRead(file, bytes, 1)) << "at the end";
    ASPathName again = ASFileAcquirePathName(file);
    EXPECT_EQ(mDir.File("p.png"), acrohost::PathText(again));
    ASFileSysReleasePath(nullptr, again);
    EXPECT_EQ(0, ASFileClose(file));

    ASStm stm = ASMemStmRdOpen(bytes, static_cast<ASUns32>(length));
    char buffer[32] = {0};
    EXPECT_EQ(7, ASStmRead(buffer, 1, 7, stm));
    EXPECT_EQ("picture", std::string(buffer, 7));
    // The result counts items, not bytes. Of the 15 bytes of content 7 are read, so 8 are left,
    // which makes 2 items of 4 although 10 were asked for.
    EXPECT_EQ(2, ASStmRead(buffer, 4, 10, stm)) << "whole items only";
    ASStmClose(stm);
    ASfree(bytes);
    ASFileSysReleasePath(nullptr, path);

    ASPathName missing =
        ASFileSysCreatePathName(nullptr, ASAtomFromString("Cstring"), mDir.File("none.png").c_str(), nullptr);
    // The failure comes back as a code and is not raised. The variable still holds the pointer of
    // the file closed above, so the null check shows that a failed open overwrites it.
    EXPECT_EQ(acrohost::kErrFileNotFound, ASFileSysOpenFile(nullptr, missing, ASFILE_READ, &file));
    EXPECT_EQ(nullptr, file);
    ASFileSysReleasePath(nullptr, missing);
}

}  // namespace
