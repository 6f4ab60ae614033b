// The author's road of "Save encrypted document" by keyboard alone, in
// English and German, as the platform's theme letters the standard buttons:
// Alt+letter, Tab, Space and Return (and the arrow keys inside a combo box
// or a tab bar) pressed on the focus widget of the active dialog take the
// author through the security dialog and the permissions dialog to the save
// dialog; the saved file, checked with qpdf, carries the choices made. Run
// on an X server of its own (xcb) under the GNOME theme; the same road runs
// under offscreen, where the standard buttons carry no mnemonics and OK is
// reached with Tab.
#include "plugin/Atoms.h"
#include "plugin/PlugIn.h"
#include "sdk/PIHeaders.h"

#include "DialogFixture.h"
#include "HostDocuments.h"
#include "ModalDriver.h"

#include "host/core/HostObjects.h"
#include "host/core/HostTables.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

const char kKeyHex[] = "00112233445566778899aabbccddeeff0f1e2d3c4b5a69788796a5b4c3d2e1f0";
constexpr qint64 kRoadLimitMs = 30000;

bool ThemeGivesMnemonics()
{
    const char* value = std::getenv("PLIMO_THEME_MNEMONICS");
    return value && std::strcmp(value, "1") == 0;
}

// Qt's messages while the road runs; none is expected.
std::vector<std::string> gQtMessages;

// What the offscreen platform and a machine without a runtime folder say to
// every dialog test: not the dialogs' concern.
bool OfThePlatform(const QString& text)
{
    return text.contains(QLatin1String("does not support propagateSizeHints")) ||
           text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"));
}

void RecordQtMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen") || !OfThePlatform(text))
        gQtMessages.push_back(text.toStdString());
}

// The save dialog of the test: records that the road reached it and whether
// a Qt dialog was still open, and answers gTarget.
int gSaveDialogs = 0;
bool gModalAtSave = false;
std::string gTarget;

ASBool AnsweringSaveDialog(AVOpenSaveDialogParams, ASFileSys* outFileSys, ASPathName* outPath,
                           AVFilterIndex*)
{
    ++gSaveDialogs;
    gModalAtSave = QApplication::activeModalWidget() != nullptr;
    *outPath = acrohost::NewPathName(gTarget);
    if (outFileSys)
        *outFileSys = ASGetDefaultFileSys();
    return ASTrue;
}

struct Press {
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

Press Alt(char letter)
{
    return {Qt::Key_A + (letter - 'A'), Qt::AltModifier};
}
const Press kTab{Qt::Key_Tab};
const Press kSpace{Qt::Key_Space};
const Press kReturn{Qt::Key_Return};
const Press kUp{Qt::Key_Up};
const Press kDown{Qt::Key_Down};
const Press kRight{Qt::Key_Right};

// One step: once the active modal dialog is `dialog`, it is the active
// window, `ready` (if given) holds and the focus is on `focus` ("" for any),
// `keys` are pressed on the focus widget; with `until`, again and again (at
// most ten times) until the focus is on `until`.
struct Step {
    const char* dialog;
    const char* focus;
    std::vector<Press> keys;
    std::function<bool(QWidget&)> ready = nullptr;
    const char* until = nullptr;
};

// Carries out the steps from a timer that runs inside the dialogs' modal
// loops. When a step cannot be taken within the time limit the test fails,
// naming the step, and every open dialog is closed, so that the road ends.
class KeyRoad {
public:
    explicit KeyRoad(std::vector<Step> steps) : mSteps(std::move(steps)), mpTimer(new QTimer())
    {
        mClock.start();
        QObject::connect(mpTimer.get(), &QTimer::timeout, [this] { Tick(); });
        mpTimer->start(20);
    }
    std::size_t Done() const { return mDone; }

private:
    static std::string NameOf(const QWidget* widget)
    {
        if (!widget)
            return "(none)";
        if (qobject_cast<const QTabBar*>(widget))
            return "tabBar";
        if (auto* box = qobject_cast<QDialogButtonBox*>(widget->parentWidget())) {
            auto* button = qobject_cast<QAbstractButton*>(const_cast<QWidget*>(widget));
            if (button && box->standardButton(button) == QDialogButtonBox::Ok)
                return "ok";
            if (button && box->standardButton(button) == QDialogButtonBox::Cancel)
                return "cancel";
        }
        return widget->objectName().isEmpty() ? "(unnamed)" : widget->objectName().toStdString();
    }

    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (mClock.elapsed() > kRoadLimitMs) {
            if (!mFailed)
                ADD_FAILURE() << "step " << mDone + 1 << " of " << mSteps.size()
                              << " not taken: the dialog is " << NameOf(modal)
                              << ", the focus on " << NameOf(QApplication::focusWidget());
            mFailed = true;
            if (modal)
                modal->close();
            return;
        }
        if (mDone == mSteps.size() || !modal)
            return;
        const Step& step = mSteps[mDone];
        if (modal->objectName() != QLatin1String(step.dialog))
            return;
        if (QApplication::activeWindow() != modal) {
            modal->activateWindow();
            return;
        }
        if (step.ready && !step.ready(*modal))
            return;
        QWidget* focus = QApplication::focusWidget();
        if (step.until && NameOf(focus) == step.until) {
            mPresses = 0;
            ++mDone;
            return;
        }
        if (step.until && mPresses == 10)
            return;
        if (*step.focus && !step.until && NameOf(focus) != step.focus)
            return;
        if (step.until)
            ++mPresses;
        else
            ++mDone;
        for (const Press& press : step.keys)
            QTest::keyClick(focus ? focus : modal, static_cast<Qt::Key>(press.key),
                            press.modifiers);
    }

    std::vector<Step> mSteps;
    std::unique_ptr<QTimer> mpTimer;
    QElapsedTimer mClock;
    std::size_t mDone = 0;
    int mPresses = 0;  // of a step with `until`
    bool mFailed = false;
};

// The mnemonic letters of the road's controls in one language.
struct Language {
    const char* locale;
    char set;        // "&Set"
    char printing;   // "&Printing Allowed:"
    char viewUser;   // "&View"
    char viewOwner;  // "Vie&w"
    char ok;         // the theme's "&OK"
};

void PrintTo(const Language& language, std::ostream* out)
{
    *out << language.locale;
}

const Language kLanguages[] = {
    {"en_US", 'S', 'P', 'V', 'W', 'O'},
    {"de_DE", 'F', 'D', 'N', 'Z', 'O'},
};

bool Shown(QWidget& dialog, const char* field)
{
    auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(field));
    return edit && edit->echoMode() == QLineEdit::Normal && edit->text() != QLatin1String("NoNoNo");
}

// What the permissions dialog holds just before its OK.
struct Chosen {
    int compatibility = -1;
    int printing = -1;
    int changes = -1;
    bool copying = false;
    bool accessibility = false;
};

Chosen Read(QWidget& dialog)
{
    auto ticked = [&](const char* name) {
        auto* box = uitest::ChildOf<QCheckBox>(dialog, name);
        return box && box->isChecked();
    };
    return {uitest::ChosenValue(dialog, "compatibility"), uitest::ChosenValue(dialog, "printing"),
            uitest::ChosenValue(dialog, "changes"), ticked("copying"), ticked("accessibility")};
}

// The road: level 6, low-resolution printing, filling in forms and signing,
// copying (which brings the screen readers' access), both passwords looked
// at, and OK by its mnemonic (or, without one, by Tab and Space).
std::vector<Step> Road(const Language& l, Chosen& chosen)
{
    std::vector<Step> road = {
        {"FrmSecurity", "", {Alt(l.set)}},
        {"FrmPermissions", "compatibility", {kUp}},
        {"FrmPermissions", "compatibility", {Alt(l.printing)}},
        {"FrmPermissions", "printing", {kDown, kTab}},
        {"FrmPermissions", "changes", {kDown, kDown, kTab}},
        {"FrmPermissions", "copying", {kSpace}},
        {"FrmPermissions", "copying", {kReturn},
         [&chosen](QWidget& dialog) {
             chosen = Read(dialog);
             return true;
         }},
        // Back on "&Set"; past OK and Cancel to the tab bar, to the passwords.
        {"FrmSecurity", "viewPermissions", {kTab}, nullptr, "tabBar"},
        {"FrmSecurity", "tabBar", {kRight}},
        {"FrmSecurity", "tabBar", {Alt(l.viewUser)},
         [](QWidget& dialog) { return dialog.findChild<QTabWidget*>()->currentIndex() == 1; }},
        {"FrmSecurity", "", {Alt(l.viewOwner)},
         [](QWidget& dialog) { return Shown(dialog, "userPassword"); }},
    };
    const auto ownerShown = [](QWidget& dialog) { return Shown(dialog, "ownerPassword"); };
    if (ThemeGivesMnemonics()) {
        road.push_back({"FrmSecurity", "", {Alt(l.ok)}, ownerShown});
    } else {
        // The tab order goes on through the passwords' rows to the button box.
        road.push_back({"FrmSecurity", "", {kTab}, ownerShown, "ok"});
        road.push_back({"FrmSecurity", "ok", {kSpace}});
    }
    return road;
}

std::string Field(const std::string& text, const std::string& pattern)
{
    std::smatch match;
    if (std::regex_search(text, match, std::regex(pattern)))
        return match[1].str();
    return std::string();
}

class KeyboardRoadTest : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        testsupport::WriteKeyFile(mConfig.Path(), kKeyHex);
        testhost::WriteSamplePdf(mWork.File("in.pdf"), "keyboard");
        gSaveDialogs = 0;
        gModalAtSave = false;
        gTarget = mWork.File("out.pdf");
        gQtMessages.clear();
        mPreviousHandler = qInstallMessageHandler(&RecordQtMessage);

        mpFixture.reset(new uitest::DialogFixture(GetParam().locale, false));
        Atoms::Init();
        AVMenubar menubar = AVAppGetMenubar();
        AVToolBar toolbar = AVAppGetToolBar();
        PlugIn::msPlugIn.SetupMenu(menubar, toolbar);
        PlugIn::msPlugIn.RegisterNotifications();
        Table().Replace(AVAppSaveDialog_SEL, reinterpret_cast<HFTEntry>(&AnsweringSaveDialog),
                        nullptr, 0);
        ASPathName path = acrohost::NewPathName(mWork.File("in.pdf"));
        mView = AVDocOpenFromFileWithParams(path, nullptr, nullptr, nullptr);
        ASFileSysReleasePath(nullptr, path);
        ASSERT_NE(mView, nullptr);
        mId = testhost::PermanentId(AVDocGetPDDoc(mView));
        ASSERT_FALSE(mId.empty());
    }
    void TearDown() override
    {
        Table().Unreplace(AVAppSaveDialog_SEL, reinterpret_cast<HFTEntry>(&AnsweringSaveDialog),
                          nullptr);
        PlugIn::msPlugIn.Stop();
        mpFixture.reset();
        qInstallMessageHandler(mPreviousHandler);
        for (const std::string& message : gQtMessages)
            ADD_FAILURE() << "Qt said: " << message;
    }
    static acrohost::HostTable& Table()
    {
        return *acrohost::TableRegistry::Instance().Standard(HFTId::AcroView);
    }

    testsupport::TempDir mConfig;
    testsupport::TempDir mWork;
    testsupport::ScopedEnv mConfigEnv{"XDG_CONFIG_HOME", mConfig.Path().c_str()};
    std::unique_ptr<uitest::DialogFixture> mpFixture;
    QtMessageHandler mPreviousHandler = nullptr;
    AVDoc mView = nullptr;
    std::string mId;
};

TEST_P(KeyboardRoadTest, KeysAloneReachTheSaveDialogWithTheChoicesMade)
{
    Chosen chosen;
    const std::vector<Step> steps = Road(GetParam(), chosen);
    {
        KeyRoad road(steps);
        PlugIn::msPlugIn.SaveEncrypted();
        EXPECT_EQ(road.Done(), steps.size());
    }
    EXPECT_EQ(chosen.compatibility, 6);
    EXPECT_EQ(chosen.printing, 1);
    EXPECT_EQ(chosen.changes, 5);
    EXPECT_TRUE(chosen.copying);
    EXPECT_TRUE(chosen.accessibility);
    ASSERT_EQ(gSaveDialogs, 1) << "the road reaches the save dialog once";
    EXPECT_FALSE(gModalAtSave) << "no dialog of the plug-in is open at the save";

    const std::string user = testsupport::DerivedPassword(kKeyHex, "user", mId);
    const auto shown =
        testsupport::RunCommand({"qpdf", "--show-encryption", "--password=" + user, gTarget});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(Field(shown.out, "stream encryption method: (\\w+)"), "RC4");
    const std::uint32_t bits = 0x4 | 0x140 | 0x10 | 0x200;
    EXPECT_EQ(Field(shown.out, "P = (-?\\d+)"),
              std::to_string(static_cast<std::int32_t>(0xFFFFF2C0u | bits)));
}

INSTANTIATE_TEST_SUITE_P(Languages, KeyboardRoadTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param.locale).substr(0, 2);
                         });

}  // namespace
