// The dialog factory's Qt application and translators. This program runs
// from a folder of its own that holds the catalogues of one language, de:
// PlimoPdf_de.qm (the test catalogue) and qt_de.qm (Qt's widget texts).
#include "ui/DialogFactory.h"

#include "plugin/AcrobatHelper.h"
#include "plugin/Resource.h"

#include "SystemLogCapture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QTranslator>

#include <string>

namespace {

struct LanguageCase {
    const char* name;
    const char* locale;
    bool translated;  // the catalogues of this program's folder apply
};

class DialogFactoryTest : public ::testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override
    {
        plugintest::CapturedSystemLog().clear();
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam().locale)));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(DialogFactoryTest, CreatesThePlugInApplicationWithTranslators)
{
    const LanguageCase& c = GetParam();
    DialogFactory* factory = new DialogFactory();

    ASSERT_NE(pqApp, nullptr);
    EXPECT_EQ(QCoreApplication::instance(), pqApp);
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_PluginApplication));
    ASSERT_EQ(plugintest::CapturedSystemLog().size(), 1u);
    EXPECT_EQ(plugintest::CapturedSystemLog()[0].first, 3);
    EXPECT_EQ(plugintest::CapturedSystemLog()[0].second, "Initializing Qt for Plimo PDF plugin");

    ASSERT_NE(pTranslator, nullptr);
    QTranslator* first = pTranslator;
    vbs::StringBase<char> title;
    Resource::GetStringForAdobe(title, 3);
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    if (c.translated) {
        EXPECT_EQ(first->filePath().toStdString(),
                  std::string(AcrobatHelper::GetPluginBundlePath()) + "PlimoPdf_de.qm");
        EXPECT_EQ(title, "Verschl\xC3\xBCsseltes Dokument speichern");
        EXPECT_EQ(cancel, QString::fromUtf8("Abbrechen"));
    } else {
        EXPECT_TRUE(first->isEmpty());
        EXPECT_EQ(title, "Save encrypted document");
        EXPECT_EQ(cancel, QString::fromLatin1("Cancel"));
    }

    delete factory;
    EXPECT_EQ(pqApp, nullptr);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    // The translators outlive the application: still a live object.
    EXPECT_EQ(pTranslator, first);
    EXPECT_EQ(first->isEmpty(), !c.translated);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, DialogFactoryTest,
    ::testing::Values(LanguageCase{"German", "de_DE", true},
                      // Only the language's two letters count.
                      LanguageCase{"SwissGerman", "de_CH", true},
                      LanguageCase{"French", "fr_FR", false},
                      LanguageCase{"C", "C", false}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

TEST(DialogFactoryLifetime, AFactoryCanFollowAnother)
{
    for (int round = 0; round < 2; ++round) {
        DialogFactory factory;
        EXPECT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    }
    EXPECT_EQ(pqApp, nullptr);
}

}  // namespace
