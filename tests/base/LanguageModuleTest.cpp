// The system language is worked out once per process: this program sets
// LC_ALL=de_DE.UTF-8 while it is initialised, so it is German (suffix "De")
// for every test. The fixture modules lie beside this program.
#include "base/MessageCatalogue.h"

#include "base/Exception.h"
#include "base/FileString.h"
#include "base/StartUp.h"

#include <gtest/gtest.h>

#include "ScopedCurrentFolder.h"
#include "TestSupport.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {

// Initialised before main runs, and so before any test can ask for the language. The 1 makes
// setenv overwrite an inherited value; the first test checks that the call worked.
const bool gGerman = setenv("LC_ALL", "de_DE.UTF-8", 1) == 0;

// A module whose file name and language suffix the tests choose. A null suffix leaves the choice
// to the base class, while an empty one means that there is no language.
class TestModule : public vbs::Module {
public:
    explicit TestModule(const char* file, const char* suffix = nullptr)
        : vbs::Module("LM", "LanguageModuleTest"), mFile(file), mSuffix(suffix)
    {
    }
    vbs::FileString GetModuleFile() const override { return mFile; }
    void SetFile(const char* file) { mFile = file; }
    void GetLanguageSuffix(vbs::StringBase<char>& suffix) const override
    {
        // Tests the pointer, not the text, so that "" is passed on as a real answer.
        if (mSuffix)
            suffix = mSuffix;
        else
            vbs::Module::GetLanguageSuffix(suffix);
    }

private:
    vbs::FileString mFile;
    const char* mSuffix;
};

// Keeps the trailing slash, so a file name can be appended directly: /x/bin/test gives /x/bin/.
// readlink writes no terminator, hence the length taken from n. If it fails, the text is empty,
// rfind returns npos, and npos + 1 wraps to 0, giving an empty folder.
std::string ProgramFolder()
{
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string s(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    return s.substr(0, s.rfind('/') + 1);
}

std::string Text(std::int64_t code)
{
    // The preset shows whether a text was found: it stays for an unknown code, whereas an empty
    // registered text would replace it.
    vbs::StringBase<char> text("<none>");
    vbs::GetMessageText(text, code);
    return text;
}

TEST(SystemLanguage, IsGermanFromTheEnvironmentAndRemembered)
{
    ASSERT_TRUE(gGerman);
    EXPECT_EQ(vbs::GetLocaleIdentifier(), "de_DE");
    EXPECT_EQ(vbs::GetSystemLanguage(), 7);
    // The identifier follows the environment at once, but the language stays 7 because it was
    // worked out earlier. The suffix follows the remembered language, so it is "De" and not the
    // French one.
    testsupport::ScopedEnv change("LC_ALL", "fr_FR.UTF-8");
    EXPECT_EQ(vbs::GetLocaleIdentifier(), "fr_FR");
    EXPECT_EQ(vbs::GetSystemLanguage(), 7);
    TestModule module("x");
    vbs::StringBase<char> suffix;
    module.GetLanguageSuffix(suffix);
    EXPECT_EQ(suffix, "De");
}

TEST(LanguageModule, TextsReplaceTheEnglishOnesAndComeFromBesideTheProgram)
{
    // A decoy without texts under the same name in the current folder must
    // not be the one loaded.
    testsupport::TempDir cwd;
    testsupport::WriteFile(cwd.File("langtexts.lDe"), testsupport::ReadFile(ProgramFolder() + "langempty.lDe"));
    testsupport::ScopedCurrentFolder inside(cwd.Path());

    TestModule module("langtexts");
    // Read before loading to show that the English text really is replaced. Afterwards 1001 is
    // German, 70500 exists only through the module, and 1002, still in English, shows that texts
    // the module does not replace are kept.
    EXPECT_EQ(Text(1001), "file %1 not found");
    vbs::LoadLanguageModule(module, "unused");
    EXPECT_TRUE(module.GetLanguageLibrary().IsLoaded());
    EXPECT_EQ(module.GetLanguageLibrary().GetPath(), ProgramFolder() + "langtexts.lDe");
    EXPECT_EQ(Text(1001), "Datei %1 nicht gefunden");
    EXPECT_EQ(Text(70500), "nur im Sprachmodul");
    EXPECT_EQ(Text(1002), "folder not found: %1");
    // The prefix stands directly before the code in the message, giving VX1001, and the
    // exception's parameter takes the place of %1 in the German text.
    vbs::Exception::SetMessagePrefix("VX");
    EXPECT_STREQ(vbs::Exception(1001, "a.txt").what(),
                 "LanguageModuleTest: fatal error VX1001 - Datei a.txt nicht gefunden.");
}

TEST(LanguageModule, ModuleWithoutGetStringsLoadsAndRegistersNothing)
{
    // The catalogue is process-wide: compare with what it held before.
    const std::string before1001 = Text(1001);
    const std::string before70500 = Text(70500);
    TestModule module("langempty");
    vbs::LoadLanguageModule(module, "unused");
    EXPECT_TRUE(module.GetLanguageLibrary().IsLoaded());
    EXPECT_EQ(Text(1001), before1001);
    EXPECT_EQ(Text(70500), before70500);
}

// A successful load comes first so that there is something to lose. The old library is gone even
// though the new one fails, so a caller that catches the exception is left with no language
// module.
TEST(LanguageModule, MissingModuleThrows1131AfterUnloadingThePrevious)
{
    TestModule module("langempty");
    vbs::LoadLanguageModule(module, "unused");
    ASSERT_TRUE(module.GetLanguageLibrary().IsLoaded());
    module.SetFile("langmissing");
    try {
        vbs::LoadLanguageModule(module, "unused");
        FAIL() << "no exception";
    } catch (const vbs::Exception& e) {
        EXPECT_EQ(e.GetCode(), 1131);
        EXPECT_EQ(e.GetParameter(1), "");
        EXPECT_STREQ(e.what(),
                     "LanguageModuleTest: fatal error LM1131 - language module contains invalid version information.");
    }
    EXPECT_FALSE(module.GetLanguageLibrary().IsLoaded());
}

TEST(LanguageModule, EmptyModuleFileTakesTheDefaultName)
{
    TestModule module("");
    // The second argument counts only when the module gives no file name. Its extension is
    // replaced by "l" plus the suffix, so langempty.so becomes langempty.lDe.
    vbs::LoadLanguageModule(module, "langempty.so");
    EXPECT_TRUE(module.GetLanguageLibrary().IsLoaded());
    EXPECT_EQ(module.GetLanguageLibrary().GetPath(), ProgramFolder() + "langempty.lDe");
}

TEST(LanguageModule, AbsoluteModuleFileKeepsItsFolder)
{
    TestModule module((ProgramFolder() + "langempty.anything").c_str());
    vbs::LoadLanguageModule(module, "unused");
    EXPECT_TRUE(module.GetLanguageLibrary().IsLoaded());
}

TEST(LanguageModule, NoSuffixLoadsNothing)
{
    // The name is that of the missing module, which throws 1131 when a load is tried. No exception
    // therefore shows that an empty suffix ends the call before any file is looked for.
    TestModule module("langmissing", "");
    EXPECT_NO_THROW(vbs::LoadLanguageModule(module, "unused"));
    EXPECT_FALSE(module.GetLanguageLibrary().IsLoaded());
}

TEST(DynamicLibrary, LoadUnloadAndSymbols)
{
    vbs::DynamicLibrary library;
    EXPECT_FALSE(library.IsLoaded());
    // Asking for a symbol before anything is loaded gives null instead of failing.
    EXPECT_EQ(library.GetSymbol("GetStrings"), nullptr);
    // The extension flag replaces the extension by "so".
    EXPECT_TRUE(library.Load(ProgramFolder() + "libvbstexts.bar", true));
    EXPECT_EQ(library.GetPath(), ProgramFolder() + "libvbstexts.so");
    EXPECT_NE(library.GetSymbol("VbsLoadStringFromResource"), nullptr);
    EXPECT_EQ(library.GetSymbol("NoSuchSymbol"), nullptr);
    library.Unload();
    EXPECT_FALSE(library.IsLoaded());
    vbs::DynamicLibrary missing;
    // A file that cannot be loaded is reported by the return value, not by an exception; turning
    // it into error 1131 is left to LoadLanguageModule.
    EXPECT_FALSE(missing.Load(ProgramFolder() + "nothing-here.so", false));
    // A bare name goes to the loader, which searches its own folders.
    vbs::DynamicLibrary system;
    EXPECT_TRUE(system.Load("libc.so.6", false));
}

}  // namespace
