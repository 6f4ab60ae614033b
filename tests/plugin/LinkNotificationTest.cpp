// The will-perform-action notification reads the link target as a Cos
// document and closes it on every way out. A host error while reading it
// passes to the host; a close that raises while that error unwinds the
// notification is dropped, so that the first error arrives and the process
// goes on.
#include "plugin/PlugInCallback.h"

#include "plugin/PlugIn.h"
#include "sdk/PIExcept.h"

#include "host/core/HostError.h"
#include "host/core/HostObjects.h"

#include "HostDocuments.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void HostVersion(ASInt16* major, ASInt16* minor)
{
    *major = 11;
    *minor = 0;
}

// This test's views are their documents.
PDDoc DocOfView(AVDoc avDoc)
{
    return reinterpret_cast<PDDoc>(avDoc);
}

// The Cos calls of the target, counted and made to raise when asked.
struct CosCalls {
    HFTEntry realGetRoot = nullptr;
    HFTEntry realClose = nullptr;
    bool rootRaises = false;
    bool closeRaises = false;
    int closes = 0;
};
CosCalls gCos;

CosObj CountedGetRoot(CosDoc doc)
{
    if (gCos.rootRaises)
        acrohost::Raise(acrohost::kErrBadPDF, "the catalog of the target");
    return reinterpret_cast<CosDocGetRoot_SELPROTO>(gCos.realGetRoot)(doc);
}

void CountedClose(CosDoc doc)
{
    ++gCos.closes;
    reinterpret_cast<CosDocClose_SELPROTO>(gCos.realClose)(doc);
    if (gCos.closeRaises)
        acrohost::Raise(acrohost::kErrFileRead, "the close of the target");
}

class LinkNotificationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testhost::Install();
        auto& view = testhost::Table(HFTId::AcroView);
        HOST_SET_ENTRY(view, AVAppGetVersion, &HostVersion);
        HOST_SET_ENTRY(view, AVDocGetPDDoc, &DocOfView);
        auto& cos = testhost::Table(HFTId::Cos);
        gCos = CosCalls();
        gCos.realGetRoot = cos.Get(CosDocGetRoot_SEL);
        gCos.realClose = cos.Get(CosDocClose_SEL);
        HOST_SET_ENTRY(cos, CosDocGetRoot, &CountedGetRoot);
        HOST_SET_ENTRY(cos, CosDocClose, &CountedClose);
        PlugIn::msPlugIn.Start();

        testhost::WriteSamplePdf(mWork.File("from.pdf"), "from");
        testhost::WriteSamplePdf(mWork.File("target.pdf"), "target");
        mDoc = testhost::Open(mWork.File("from.pdf"));
        CosDoc cosDoc = PDDocGetCosDoc(mDoc);
        mAction = CosNewDict(cosDoc, ASFalse, 2);
        CosDictPut(mAction, ASAtomFromString("S"), CosNewName(cosDoc, ASFalse, ASAtomFromString("GoToR")));
        const std::string target = "target.pdf";
        CosDictPut(mAction, ASAtomFromString("F"),
                   CosNewString(cosDoc, ASFalse, target.data(), static_cast<ASTArraySize>(target.size())));
    }
    void TearDown() override
    {
        if (mDoc)
            PDDocClose(mDoc);
    }

    // The notification inside a frame as the host calls it; the code of the
    // host error that left it, 0 when none.
    ASErrorCode Notify()
    {
        try {
            PIExceptionFrame frame;
            PlugInCallback::DocWillPerformAction(reinterpret_cast<AVDoc>(mDoc), mAction, nullptr);
        } catch (const _miExceptionInfo& e) {
            return e.ErrorCode();
        }
        return 0;
    }

    testsupport::TempDir mWork;
    PDDoc mDoc = nullptr;
    PDAction mAction{};
};

TEST_F(LinkNotificationTest, TheTargetIsClosedOnEveryWayOut)
{
    EXPECT_EQ(Notify(), 0);
    EXPECT_EQ(gCos.closes, 1) << "read, found without settings, closed";

    gCos.rootRaises = true;
    EXPECT_EQ(Notify(), static_cast<ASErrorCode>(acrohost::kErrBadPDF));
    EXPECT_EQ(gCos.closes, 2);
}

TEST_F(LinkNotificationTest, ACloseThatRaisesWhileAnErrorUnwindsIsDropped)
{
    gCos.rootRaises = true;
    gCos.closeRaises = true;
    // The error of the read reaches the host, not the close's.
    EXPECT_EQ(Notify(), static_cast<ASErrorCode>(acrohost::kErrBadPDF));
    EXPECT_EQ(gCos.closes, 1);

    // A close that raises on the ordinary way out is dropped as well.
    gCos.rootRaises = false;
    EXPECT_EQ(Notify(), 0);
    EXPECT_EQ(gCos.closes, 2);
}

}  // namespace
