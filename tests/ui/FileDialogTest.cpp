// The host's save dialog as the plug-in prepares it: one filter for PDF
// files, the warning before replacing, nothing chosen in advance; cancel and
// a chosen path.
#include "ui/FileDialog.h"

#include "sdk/PIExcept.h"
#include "sdk/PIHeaders.h"
#include "ui/DialogFactory.h"

#include "DialogFixture.h"

#include "host/core/HostObjects.h"
#include "host/core/HostTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the host's save dialog was handed, and what it answers.
struct Seen {
    // The starting values are mostly the opposite of what the tests expect, so a field that the
    // recorder did not fill in cannot pass for a correct one.
    int calls = 0;
    ASUns32 size = 0;
    ASUns32 flags = 0;
    bool noParentOrTitles = false;
    bool noInitialFolder = false;
    // Stays "(none)" when the dialog hands over no file name text at all, which keeps that case
    // apart from an empty text.
    std::string initialFileName = "(none)";
    int filters = 0;
    std::string description;
    int fileDescs = 0;
    std::string extension;
    // Starts at 1 because 0 is the expected value: only a type read from the filter can bring it
    // to 0. The creator below works the same way.
    ASUns32 macType = 1;
    ASUns32 macCreator = 1;
    bool askedForFileSys = false;
    bool askedForFilterIndex = true;
};
// Global because the replacement is entered in the host's table as a plain function pointer and
// has no object of its own to write to.
Seen gSeen;
std::string gAnswer;  // empty: cancel

ASBool RecordingSaveDialog(AVOpenSaveDialogParams params, ASFileSys* outFileSys, ASPathName* outPath,
                           AVFilterIndex* outChosenFilterIndex)
{
    ++gSeen.calls;
    gSeen.size = static_cast<ASUns32>(params->size);
    gSeen.flags = params->flags;
    // True only if all seven pointers are null; a single one that is set makes the test fail.
    gSeen.noParentOrTitles = !params->parentWindow && !params->windowTitle && !params->actionButtonTitle &&
                             !params->cancelButtonTitle && !params->settingsComputeEnabledProc &&
                             !params->settingsExecuteProc && !params->settingsProcData;
    gSeen.noInitialFolder = !params->initialFileSys && !params->initialPathName;
    if (params->initialFileName)
        gSeen.initialFileName = acrohost::TextUtf8(params->initialFileName);
    gSeen.filters = params->numFileFilters;
    // The filters are an array of pointers to records, so the count, the array and its first entry
    // are checked before anything is read through them.
    if (params->numFileFilters > 0 && params->fileFilters && params->fileFilters[0]) {
        const AVFileFilterRec& filter = *params->fileFilters[0];
        gSeen.description = acrohost::TextUtf8(filter.filterDescription);
        gSeen.fileDescs = filter.numFileDescs;
        if (filter.numFileDescs > 0) {
            gSeen.extension = filter.fileDescs[0].extension;
            gSeen.macType = filter.fileDescs[0].macFileType;
            gSeen.macCreator = filter.fileDescs[0].macFileCreator;
        }
    }
    gSeen.askedForFileSys = outFileSys != nullptr;
    gSeen.askedForFilterIndex = outChosenFilterIndex != nullptr;
    // A cancel leaves both output parameters untouched; they are written only together with
    // ASTrue.
    if (gAnswer.empty())
        return ASFalse;
    *outPath = acrohost::NewPathName(gAnswer);
    if (outFileSys)
        *outFileSys = ASGetDefaultFileSys();
    return ASTrue;
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Puts the starting values back, so that nothing recorded by an earlier test is left.
        // gAnswer is not reset here; a test that shows the dialog sets it itself.
        gSeen = Seen();
        mpFixture.reset(new uitest::DialogFixture("en_US"));
        Table().Replace(AVAppSaveDialog_SEL, reinterpret_cast<HFTEntry>(&RecordingSaveDialog), nullptr, 0);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the host gets its own save dialog back while the fixture is
        // still alive.
        Table().Unreplace(AVAppSaveDialog_SEL, reinterpret_cast<HFTEntry>(&RecordingSaveDialog), nullptr);
        mpFixture.reset();
    }
    static acrohost::HostTable& Table()
    {
        return *acrohost::TableRegistry::Instance().Standard(HFTId::AcroView);
    }

    std::unique_ptr<uitest::DialogFixture> mpFixture;
};

TEST_F(FileDialogTest, OffersOnePdfFilterAndWarnsBeforeReplacing)
{
    // A path left over from another test would turn this cancel into a choice.
    gAnswer.clear();
    std::unique_ptr<FileDialog> dialog(mpFixture->Factory().CreateFileDialog());
    EXPECT_FALSE(dialog->ShowSave());
    EXPECT_EQ(dialog->GetPath(), nullptr);
    EXPECT_EQ(gSeen.calls, 1);
    EXPECT_EQ(gSeen.size, sizeof(AVOpenSaveDialogParamsRec));
    EXPECT_EQ(gSeen.flags, static_cast<ASUns32>(kAVOpenSaveWarnOnReplace));
    EXPECT_TRUE(gSeen.noParentOrTitles);
    EXPECT_TRUE(gSeen.noInitialFolder);
    // An empty text rather than a missing one, which would have left "(none)".
    EXPECT_EQ(gSeen.initialFileName, "");
    EXPECT_EQ(gSeen.filters, 1);
    EXPECT_EQ(gSeen.description, "PDF");
    EXPECT_EQ(gSeen.fileDescs, 1);
    EXPECT_EQ(gSeen.extension, "PDF");
    EXPECT_EQ(gSeen.macType, 0u);
    EXPECT_EQ(gSeen.macCreator, 0u);
    EXPECT_TRUE(gSeen.askedForFileSys);
    EXPECT_FALSE(gSeen.askedForFilterIndex);
}

TEST_F(FileDialogTest, HoldsTheChosenPathUntilItGoes)
{
    gAnswer = "/tmp/chosen file.pdf";
    FileDialog dialog;
    ASSERT_TRUE(dialog.ShowSave());
    ASSERT_NE(dialog.GetPath(), nullptr);
    // Compared as text after ShowSave has returned, so the path has to be held by the dialog
    // object beyond the call.
    EXPECT_EQ(acrohost::PathText(dialog.GetPath()), gAnswer);
}

// The host texts that the dialog object makes and destroys, seen through
// replacements of the host's text calls; the host can be made to raise in
// ASTextNew.
std::vector<ASText> gMadeTexts;
// Both lists keep the order of the calls. Comparing them whole therefore checks the order, that no
// text is left over and that none is destroyed twice.
std::vector<ASText> gDestroyedTexts;
bool gRaiseInTextNew = false;
// The host's own entries, which the recorders call, so that real texts are still made and
// destroyed.
HFTEntry gHostFromEncoded = nullptr;
HFTEntry gHostTextNew = nullptr;
HFTEntry gHostTextDestroy = nullptr;

ASText RecordingFromEncoded(const char* text, ASHostEncoding encoding)
{
    // The table holds untyped entries; the cast gives this one back its real signature before the
    // call.
    const ASText made = reinterpret_cast<ASTextFromEncoded_SELPROTO>(gHostFromEncoded)(text, encoding);
    gMadeTexts.push_back(made);
    return made;
}

ASText RecordingTextNew()
{
    // ASRaise does not return, so a raising call makes no text and records none.
    if (gRaiseInTextNew)
        ASRaise(0x00010001);
    const ASText made = reinterpret_cast<ASTextNew_SELPROTO>(gHostTextNew)();
    gMadeTexts.push_back(made);
    return made;
}

void RecordingTextDestroy(ASText text)
{
    // The handle is kept only for comparison; after the next call it no longer stands for a living
    // text.
    gDestroyedTexts.push_back(text);
    reinterpret_cast<ASTextDestroy_SELPROTO>(gHostTextDestroy)(text);
}

class FileDialogTextsTest : public FileDialogTest {
protected:
    void SetUp() override
    {
        // The base class goes first; the lists are emptied after it, so texts made while the
        // fixture was being built do not count.
        FileDialogTest::SetUp();
        gMadeTexts.clear();
        gDestroyedTexts.clear();
        // The test with the raise leaves this set, which would make the next dialog fail to build.
        gRaiseInTextNew = false;
        acrohost::HostTable& extra = Extra();
        // Read before the replacements go in. Read afterwards, the entries could be the recorders
        // themselves, which would then call themselves without end.
        gHostFromEncoded = extra.Get(ASTextFromEncoded_SEL);
        gHostTextNew = extra.Get(ASTextNew_SEL);
        gHostTextDestroy = extra.Get(ASTextDestroy_SEL);
        extra.Replace(ASTextFromEncoded_SEL, reinterpret_cast<HFTEntry>(&RecordingFromEncoded), nullptr, 0);
        extra.Replace(ASTextNew_SEL, reinterpret_cast<HFTEntry>(&RecordingTextNew), nullptr, 0);
        extra.Replace(ASTextDestroy_SEL, reinterpret_cast<HFTEntry>(&RecordingTextDestroy), nullptr, 0);
    }
    void TearDown() override
    {
        // The text calls are restored, last one first, before the base class takes the fixture
        // down, so its cleanup runs on the host's own functions.
        acrohost::HostTable& extra = Extra();
        extra.Unreplace(ASTextDestroy_SEL, reinterpret_cast<HFTEntry>(&RecordingTextDestroy), nullptr);
        extra.Unreplace(ASTextNew_SEL, reinterpret_cast<HFTEntry>(&RecordingTextNew), nullptr);
        extra.Unreplace(ASTextFromEncoded_SEL, reinterpret_cast<HFTEntry>(&RecordingFromEncoded), nullptr);
        FileDialogTest::TearDown();
    }
    static acrohost::HostTable& Extra()
    {
        return *acrohost::TableRegistry::Instance().Standard(HFTId::ASExtra);
    }
};

TEST_F(FileDialogTextsTest, DestroysTheFilterTextThenTheFileNameText)
{
    {
        FileDialog dialog;
        ASSERT_EQ(gMadeTexts.size(), 2u);
        EXPECT_TRUE(gDestroyedTexts.empty());
    }
    // The destructor has run at the end of the block. Equal lists mean the texts went in the order
    // in which they were made, not in reverse.
    EXPECT_EQ(gDestroyedTexts, gMadeTexts);
}

TEST_F(FileDialogTextsTest, AHostRaiseWhileBuildingLeavesNoText)
{
    gRaiseInTextNew = true;
    bool raised = false;
    try {
        // The frame stands inside the try block and before the dialog, so that a raise in the
        // dialog's constructor reaches the catch below as a C++ exception.
        PIExceptionFrame frame;
        FileDialog dialog;
    } catch (const _miExceptionInfo& e) {
        raised = e.ErrorCode() == 0x00010001;
    }
    EXPECT_TRUE(raised);
    // The filter text had been made before the raise; it is gone.
    ASSERT_EQ(gMadeTexts.size(), 1u);
    // C++ runs no destructor for an object whose constructor threw, only those of its finished
    // members and bases. The filter text must therefore be freed without the help of ~FileDialog.
    EXPECT_EQ(gDestroyedTexts, gMadeTexts);
}

}  // namespace
