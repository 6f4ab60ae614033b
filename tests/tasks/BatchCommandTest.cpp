// The batch command's handler record and the procedures that need no
// document, against the stand-in host in this process. Sequences over real
// files are tests/e2e/BatchE2ETest.cpp.
#include "tasks/BatchCommand.h"

#include "plugin/Document.h"
#include "plugin/PlugIn.h"
#include "ui/SecurityDialog.h"
#include "host/av/Commands.h"
#include "host/av/Viewer.h"
#include "host/core/HostTables.h"
#include "sdk/PIHeaders.h"

#include "InProcessHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <vector>

namespace {

using ::testing::HasSubstr;

// Calls of the "Core" table recorded on their way to the host.
std::vector<void*> gDestroyed;
std::vector<void*> gFreed;
// The host's own entries, saved before the table is changed. They are globals because the
// recorders are plain functions that can't capture anything.
HFTEntry gHostDestroy = nullptr;
HFTEntry gHostFree = nullptr;

// Notes the callback, then forwards through the saved entry; the table entry points here by then,
// so going through the table would recurse.
void RecordCallbackDestroy(ASCallback callback)
{
    gDestroyed.push_back(callback);
    reinterpret_cast<ASCallbackDestroy_SELPROTO>(gHostDestroy)(callback);
}

void RecordFree(void* memory)
{
    gFreed.push_back(memory);
    reinterpret_cast<ASfree_SELPROTO>(gHostFree)(memory);
}

// Turns procedures of different signatures into one comparable type, so that they fit in a single
// list.
template <typename Proc>
void* Address(Proc proc)
{
    return reinterpret_cast<void*>(proc);
}

// Brings up the host, a viewer and the command handler for each test, in that order: the command
// can be found by name only after its handler is registered.
class BatchCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plugintest::SetUpInProcessHost());
        mViewer = std::make_unique<acrohost::Viewer>(acrohost::ViewerConfig(), mEvents);
        mViewer->Install();
        BatchCommand::PIInitializeCommandHandler();
        mCommand = AVAppFindGlobalCommandByName(ASAtomFromString("VEXA_PlimoEncryptCmd"));
        ASSERT_NE(mCommand, nullptr);
    }
    void TearDown() override
    {
        // A test may already have terminated the handler, which leaves this pointer null. The
        // handler goes before the viewer it was registered with.
        if (BatchCommand::mpCommandHandler)
            BatchCommand::PITerminateCommandHandler();
        mViewer->GetCommands().TerminateHandlers();
        mViewer.reset();
    }

    // Declared before mViewer, which is constructed with it, so the stream is destroyed after the
    // viewer.
    std::ostringstream mEvents;
    std::unique_ptr<acrohost::Viewer> mViewer;
    AVCommand mCommand = nullptr;
};

// Checks which procedure sits in each slot, then watches the host table while the handler is
// terminated. The slot values are copied into `slots` first, because the record itself is freed on
// the way.
TEST_F(BatchCommandTest, RecordHoldsElevenCallbacksAndUnloadDestroysThemInReverseOrder)
{
    AVCommandHandler record = BatchCommand::mpCommandHandler;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->size, sizeof(AVCommandHandlerRec));
    // In this host a callback compares equal to the address of its procedure, which lets the
    // second members serve later as the expected destroy order.
    const std::vector<std::pair<ASCallback, void*>> slots = {
        {record->initialize, Address(&BatchCommand::InitProc)},
        {record->terminate, Address(&BatchCommand::TermProc)},
        {record->registerCommands, Address(&BatchCommand::RegisterCommandsProc)},
        {record->created, Address(&BatchCommand::CreatedProc)},
        {record->setParams, Address(&BatchCommand::SetParamsProc)},
        {record->getParams, Address(&BatchCommand::GetParamsProc)},
        {record->getProps, Address(&BatchCommand::GetPropsProc)},
        {record->showDialog, Address(&BatchCommand::ShowDialogProc)},
        {record->work, Address(&BatchCommand::WorkProc)},
        {record->cancel, Address(&BatchCommand::ASCancelProc)},
        {record->reset, Address(&BatchCommand::ResetProc)},
    };
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(slots[i].first, slots[i].second) << "slot " << i;
    for (ASCallback empty : {record->destroy, record->preflightSequence, record->preflightFile,
                             record->postflightFile, record->postflightSequence})
        EXPECT_EQ(empty, nullptr);
    EXPECT_THAT(mEvents.str(), HasSubstr("command handler VEXA_PlimoEncryptCmd registered\n"));

    acrohost::HostTable& core = *acrohost::TableRegistry::Instance().Standard(HFTId::Core);
    gDestroyed.clear();
    gFreed.clear();
    // The originals must be read before Replace, or the recorders would forward to themselves.
    gHostDestroy = core.Get(ASCallbackDestroy_SEL);
    gHostFree = core.Get(ASfree_SEL);
    core.Replace(ASCallbackDestroy_SEL, Address(&RecordCallbackDestroy), nullptr, 0);
    core.Replace(ASfree_SEL, Address(&RecordFree), nullptr, 0);
    BatchCommand::PITerminateCommandHandler();
    // Removed in the opposite order of installing, and before the checks, so later tests see the
    // host's own entries again.
    core.Unreplace(ASfree_SEL, Address(&RecordFree), nullptr);
    core.Unreplace(ASCallbackDestroy_SEL, Address(&RecordCallbackDestroy), nullptr);

    std::vector<void*> reversed;
    for (auto it = slots.rbegin(); it != slots.rend(); ++it)
        reversed.push_back(it->second);
    // Comparing whole lists also proves that the five empty slots caused no destroy call.
    EXPECT_EQ(gDestroyed, reversed);
    // Only the pointer's value is used here; the memory behind `record` has been freed.
    EXPECT_EQ(gFreed, std::vector<void*>{record});
    EXPECT_EQ(BatchCommand::mpCommandHandler, nullptr);
}

// The default cabinet exists once SetUp is done, with permissions 0 and version 7. Terminating
// under a foreign name must leave it alone; terminating the registered handlers clears it.
TEST_F(BatchCommandTest, DefaultCabinetLivesFromInitializeToTerminate)
{
    ASSERT_NE(BatchCommand::msDefaultParams, nullptr);
    EXPECT_EQ(ASCabNumEntries(BatchCommand::msDefaultParams), 2);
    EXPECT_EQ(ASCabGetInt(BatchCommand::msDefaultParams, kPIPermissions, -1), 0);
    EXPECT_EQ(ASCabGetInt(BatchCommand::msDefaultParams, kPIAcrobatVersion, -1), 7);
    // Other handlers' names are none of its business.
    EXPECT_TRUE(BatchCommand::InitProc(ASAtomFromString("Other_Cmd")));
    BatchCommand::TermProc(ASAtomFromString("Other_Cmd"));
    EXPECT_NE(BatchCommand::msDefaultParams, nullptr);
    mViewer->GetCommands().TerminateHandlers();
    EXPECT_EQ(BatchCommand::msDefaultParams, nullptr);
}

TEST_F(BatchCommandTest, ParametersAreKeptAsACopyAndGivenBackAlone)
{
    // Planted so that the test can see SetParams drop an existing "ParamsDesc" cabinet.
    AVCommandPutCab(mCommand, "ParamsDesc", ASCabNew());
    ASCab params = ASCabNew();
    ASCabPutInt(params, kPIPermissions, 0x804);
    EXPECT_EQ(AVCommandSetParams(mCommand, params), kAVCommandReady);
    // Changing and destroying the caller's cabinet after the call shows that the command kept its
    // own copy: 0x804 must still come back below.
    ASCabPutInt(params, kPIPermissions, 1);
    ASCabDestroy(params);
    EXPECT_EQ(AVCommandGetCab(mCommand, "ParamsDesc", ASFalse), nullptr);

    ASCab got = ASCabNew();
    // An entry already in the receiving cabinet must vanish, so the count of 1 below covers the
    // permissions alone.
    ASCabPutInt(got, "Stale", 1);
    AVCommandGetParams(mCommand, got);
    EXPECT_EQ(ASCabNumEntries(got), 1);
    EXPECT_EQ(ASCabGetInt(got, kPIPermissions, 0), 0x804);
    ASCabDestroy(got);
}

// Without a document the work must fail before it touches the cursor: the cursor is unchanged, no
// "cursor" event is logged, and no "CommandState" cabinet remains after the reset.
TEST_F(BatchCommandTest, WorkWithoutADocumentAnswersInErrorAndLeavesTheCursor)
{
    const AVCursor before = AVSysGetCursor();
    EXPECT_EQ(BatchCommand::WorkProc(mCommand), kAVCommandInError);
    EXPECT_EQ(AVSysGetCursor(), before);
    EXPECT_EQ(BatchCommand::ResetProc(mCommand), kAVCommandReady);
    EXPECT_EQ(AVCommandGetCab(mCommand, "CommandState", ASFalse), nullptr);
    EXPECT_EQ(mEvents.str().find("cursor"), std::string::npos) << mEvents.str();
}

TEST_F(BatchCommandTest, CancelRestoresTheKeptCursorAndDropsTheWorkState)
{
    const AVCursor arrow = AVSysGetCursor();
    // ASTrue creates the cabinet when it is missing. The test fills it by hand to imitate work in
    // progress that has saved the arrow and shown the wait cursor.
    ASCab state = AVCommandGetCab(mCommand, "CommandState", ASTrue);
    ASCabPutPointer(state, "AVCursor", "AVCursor", arrow, nullptr);
    AVSysSetCursor(AVSysGetStandardCursor(kAVWaitCursor));
    EXPECT_EQ(BatchCommand::ASCancelProc(mCommand), kAVCommandCanceled);
    EXPECT_EQ(AVSysGetCursor(), arrow);
    EXPECT_EQ(AVCommandGetCab(mCommand, "CommandState", ASFalse), nullptr);
    // Nothing left to restore: the cursor stays.
    AVSysSetCursor(AVSysGetStandardCursor(kAVWaitCursor));
    EXPECT_EQ(BatchCommand::ASCancelProc(mCommand), kAVCommandCanceled);
    EXPECT_EQ(AVSysGetCursor(), AVSysGetStandardCursor(kAVWaitCursor));
}

// A security dialog answered by the test: it records how it was shown and
// lets `answer` play the author on the document it was given.
class AnsweredDialog : public SecurityDialog {
public:
    explicit AnsweredDialog(std::function<bool(Document&)> answer) : mAnswer(std::move(answer)) {}
    // Hands `answer` a copy and writes it back only on acceptance, so a refusal or an exception
    // leaves the caller's document unchanged. `shown` is taken first and holds the starting values
    // in every case.
    bool Show(Document* document, bool editable, bool showPasswords) override
    {
        shown = *document;
        wasEditable = editable;
        offeredPasswords = showPasswords;
        Document copy(*document);
        if (!mAnswer(copy))
            return false;
        *document = copy;
        return true;
    }
    Document shown;
    // Both flags start as the opposite of what the test expects, so a dialog that was never shown
    // fails the checks.
    bool wasEditable = false;
    bool offeredPasswords = true;

private:
    std::function<bool(Document&)> mAnswer;
};

// The command's current parameters as one line of text, for comparing all entries at once; 0x804
// appears as 2052.
std::string Params(AVCommand command)
{
    ASCab params = ASCabNew();
    AVCommandGetParams(command, params);
    const std::string text = acrohost::Commands::CabText(params);
    ASCabDestroy(params);
    return text;
}

// Runs three dialogs in turn on one command: accepted, refused and throwing. Only the first may
// change the parameters, and each later check relies on the values it stored.
TEST_F(BatchCommandTest, SettingsDialogStartsFromTheParametersAndKeepsOnlyAcceptedSettings)
{
    AnsweredDialog accept([](Document& d) {
        d.Permissions = 0x804;
        d.AcrobatVersion = 6;
        return true;
    });
    EXPECT_EQ(BatchCommand::EditParams(mCommand, accept), kAVCommandReady);
    // A new command starts from permissions 0 and level 7.
    EXPECT_EQ(accept.shown.Version, 4u);
    EXPECT_EQ(accept.shown.Permissions, 0u);
    EXPECT_EQ(accept.shown.AcrobatVersion, 7u);
    EXPECT_EQ(accept.shown.PdDoc, nullptr);
    EXPECT_TRUE(accept.wasEditable);
    EXPECT_FALSE(accept.offeredPasswords);
    EXPECT_EQ(Params(mCommand), "AcrobatVersion=6 Permissions=2052");

    AnsweredDialog cancel([](Document& d) {
        d.Permissions = 0x4;
        return false;
    });
    EXPECT_EQ(BatchCommand::EditParams(mCommand, cancel), kAVCommandInError);
    // The second dialog starts from the accepted settings and not from the defaults 0 and 7.
    EXPECT_EQ(cancel.shown.Permissions, 0x804u);
    EXPECT_EQ(cancel.shown.AcrobatVersion, 6u);
    EXPECT_EQ(Params(mCommand), "AcrobatVersion=6 Permissions=2052");

    // The exception must not escape EditParams; it becomes the same error answer as a refusal.
    AnsweredDialog failing([](Document&) -> bool { throw std::runtime_error("the dialog broke"); });
    EXPECT_EQ(BatchCommand::EditParams(mCommand, failing), kAVCommandInError);
    EXPECT_EQ(Params(mCommand), "AcrobatVersion=6 Permissions=2052");
}

TEST_F(BatchCommandTest, SettingsDialogWithoutADialogFactoryAnswersInErrorAndKeepsTheParameters)
{
    // The test depends on no factory being set; with one, ShowDialogProc could get past the
    // failure checked here.
    ASSERT_EQ(PlugIn::msPlugIn.GetDialogFactory(), nullptr);
    ASCab params = ASCabNew();
    ASCabPutInt(params, "Permissions", 0x804);
    ASSERT_EQ(BatchCommand::SetParamsProc(mCommand, params), kAVCommandReady);
    ASCabDestroy(params);
    EXPECT_EQ(BatchCommand::ShowDialogProc(mCommand), kAVCommandInError);
    EXPECT_EQ(Params(mCommand), "Permissions=2052");
}

}  // namespace
