// The plug-in's module object. This source builds two programs: one whose
// folder holds a language module for the test environment's language
// (vbs.lUs, LANG=C), and one without it.
#include "plugin/ThisModule.h"

#include "base/Exception.h"
#include "base/MessageCatalogue.h"
#include "base/StartUp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ThisModuleTest, IsTheModuleWithShortCodeVX)
{
    EXPECT_EQ(vbs::StartUp::GetInstance(), &mod);
    EXPECT_EQ(vbs::Module::GetCurrent(), &mod);
    EXPECT_EQ(mod.GetName(), "PlimoPdf");
    EXPECT_STREQ(vbs::Exception::GetMessagePrefix(), "VX");
    const std::string message = vbs::Exception(2020).what();
    EXPECT_EQ(message.rfind("PlimoPdf: error VX2020 - ", 0), 0u) << message;
}

#if PLIMO_WITH_LANGUAGE_MODULE

TEST(ThisModuleTest, LoadsTheLanguageModuleWhileThePlugInLoads)
{
    EXPECT_TRUE(mod.GetLanguageLibrary().IsLoaded());
    vbs::StringBase<char> text;
    ASSERT_TRUE(vbs::GetMessageText(text, 70500));
    EXPECT_EQ(text, "nur im Sprachmodul");
    // The module's texts win over the English ones registered after it.
    ASSERT_TRUE(vbs::GetMessageText(text, 1001));
    EXPECT_EQ(text, "Datei %1 nicht gefunden");
}

#else

TEST(ThisModuleTest, WithoutLanguageModuleTheEnglishTextsStay)
{
    EXPECT_FALSE(mod.GetLanguageLibrary().IsLoaded());
    vbs::StringBase<char> text;
    EXPECT_FALSE(vbs::GetMessageText(text, 70500));
    ASSERT_TRUE(vbs::GetMessageText(text, 1001));
    EXPECT_NE(text, "Datei %1 nicht gefunden");
    // Start-up again: the missing module is no error.
    EXPECT_TRUE(mod.OnInit());
    EXPECT_TRUE(mod.OnExit());
}

#endif

}  // namespace
