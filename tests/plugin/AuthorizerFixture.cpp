#include "AuthorizerFixture.h"

#include "base/ByteBuffer.h"
#include "plugin/AbstractMessageHandler.h"
#include "plugin/Document.h"
#include "plugin/HostFrame.h"
#include "plugin/Packager.h"
#include "plugin/PlimoSettings.h"
#include "plugin/PlugIn.h"
#include "plugin/PlugInImpl.h"

#include "host/core/HostObjects.h"
#include "host/pd/HostDoc.h"

#include "HostDocuments.h"

#include <stdexcept>

#include <sys/stat.h>

namespace authorizertest {

const char kKeyHex[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";
const char kOtherKeyHex[] = "a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90";

namespace {

ASInt16 gHostMajor = 11;
void HostVersion(ASInt16* major, ASInt16* minor)
{
    *major = gHostMajor;
    *minor = 0;
}

// No views in this process.
AVDoc NoView(PDDoc)
{
    return nullptr;
}

PDDocPermRequest_SELPROTO gHostRequest = nullptr;
int gOpenRequests = 0;
int gPasswordRequests = 0;
bool gPending = false;

PDPermReqStatus CountingRequest(PDDoc doc, PDPermReqObj obj, PDPermReqOpr opr, void* authData)
{
    if (obj == PDPermReqObjDoc && opr == PDPermReqOprOpen) {
        ++gOpenRequests;
        if (authData)
            ++gPasswordRequests;
    }
    // Checked after the counting, so requests answered "pending" still show in both counters.
    if (gPending)
        return PDPermReqPending;
    return gHostRequest(doc, obj, opr, authData);
}

class QuietHandler : public AbstractMessageHandler {
public:
    void ShowMsgEncrypting(const vbs::StringBase<char>& reason) override
    {
        // Nobody can answer a message here, so a reported failure becomes an exception carrying
        // its reason.
        throw std::runtime_error(std::string("protecting failed: ") + reason.c_str());
    }
    void ShowLastError() override { throw std::runtime_error("protecting raised a host error"); }
    void ShowMsgModifySettings(const vbs::StringBase<char>&) override {}
    void ShowPasswords(const SecureByteBuffer&, const SecureByteBuffer&) override {}
};

void ResetSettings()
{
    delete PlimoSettings::mpPlimoSettings;
    // Must be nulled, because ResetSettings runs several times per test and would otherwise delete
    // the same object twice.
    PlimoSettings::mpPlimoSettings = nullptr;
}

}  // namespace

void AuthorizerFixture::SetUp()
{
    testhost::Install();
    auto& view = testhost::Table(HFTId::AcroView);
    HOST_SET_ENTRY(view, AVAppGetVersion, &HostVersion);
    HOST_SET_ENTRY(view, AVDocFromPDDoc, &NoView);
    auto& model = testhost::Table(HFTId::PDModel);
    gHostRequest = reinterpret_cast<PDDocPermRequest_SELPROTO>(model.Get(PDDocPermRequest_SEL));
    HOST_SET_ENTRY(model, PDDocPermRequest, &CountingRequest);
    gPending = false;
    ResetRequests();
    testsupport::WriteKeyFile(mConfig.Path(), kKeyHex);
    ResetSettings();
    StartHost(11);
}

void AuthorizerFixture::TearDown()
{
    gPending = false;
    // Drops entries of documents that a test left open, since the map belongs to the plug-in
    // object and not to the fixture.
    PlugIn::msPlugIn.GetImpl().GetAuthorizer().GetDocumentMap().Clear();
    ResetSettings();
}

void AuthorizerFixture::StartHost(ASInt16 major)
{
    gHostMajor = major;
    // Major 8 passes true, 11 passes false.
    acrohost::SetPasswordInSecurityData(major <= 8);
    PlugIn::msPlugIn.Start();
}

void AuthorizerFixture::WriteKey(const std::string& hex)
{
    testsupport::WriteFile(KeyPath(), hex + "\n");
    ::chmod(KeyPath().c_str(), 0600);
}

std::string AuthorizerFixture::Plain()
{
    const std::string path = Work("plain.pdf");
    if (!testsupport::FileExists(path))
        testhost::WriteSamplePdf(path, "plain");
    return path;
}

std::string AuthorizerFixture::Protected(bool snp, const std::string& name)
{
    const std::string target = Work(name + (snp ? "-snp" : "") + ".pdf");
    // Reuse goes by name and flag alone: after WriteKey with another key, this still returns the
    // file protected with the earlier one.
    if (testsupport::FileExists(target))
        return target;
    const std::string source = Work(name + "-source.pdf");
    testhost::WriteSamplePdf(source, name);
    const std::string settings = mConfig.File("example.vexamont.PlimoPdf.ini");
    testsupport::WriteFile(settings, snp ? "[DefaultParameter]\nDontShowDefaultPwdDlg=1\n" : "");
    ResetSettings();
    // A test may have called AnswerPending(true) already, so the flag is put aside to let the host
    // itself answer while the packager works, and is restored afterwards.
    const bool pending = gPending;
    gPending = false;
    PDDoc doc = testhost::Open(source);
    {
        Document document(doc);
        Packager packager(document, new QuietHandler);
        EXPECT_TRUE(packager.CheckForSaving());
        EXPECT_TRUE(packager.Protect());
        ASPathName path = acrohost::NewPathName(target);
        EXPECT_TRUE(packager.Save(path));
        ASFileSysReleasePath(nullptr, path);
    }
    PDDocClose(doc);
    gPending = pending;
    testsupport::RemoveTree(settings);
    ResetSettings();
    // Forgets the requests made while protecting, so a test counts only its own opens. The early
    // return for an existing file leaves the counters alone.
    ResetRequests();
    return target;
}

std::string AuthorizerFixture::WithSettingsVersion(const std::string& file, int version)
{
    std::string bytes = testsupport::ReadFile(file);
    const size_t plimo = bytes.find("/Plimo");
    // A missing "/Plimo" passes npos on, so the single check below covers both searches.
    const size_t v = plimo == std::string::npos ? plimo : bytes.find("/V 6", plimo);
    if (v == std::string::npos || version < 0 || version > 9) {
        ADD_FAILURE() << "no settings version 6 in " << file;
        return file;
    }
    // Offset 3 in "/V 6" is the digit. Replacing one character by one keeps the file's length and
    // all byte offsets, which is why only versions 0 to 9 are accepted.
    bytes[v + 3] = static_cast<char>('0' + version);
    const std::string copy = file.substr(0, file.size() - 4) + "-v" + std::to_string(version) + ".pdf";
    testsupport::WriteFile(copy, bytes);
    return copy;
}

PDDoc AuthorizerFixture::OpenThroughPlugIn(const std::string& file, bool& refused)
{
    // Stays true unless OpenEncrypted returns. When the host raises, the rest of the lambda is
    // skipped; a null result with false therefore means that the plug-in itself gave no document.
    refused = true;
    ASPathName path = acrohost::NewPathName(file);
    PDDoc doc = CallInHostFrame<PDDoc>(nullptr, [&] {
        PDDoc opened = PlugIn::msPlugIn.GetImpl().GetAuthorizer().OpenEncrypted(path, nullptr);
        refused = false;
        return opened;
    });
    ASFileSysReleasePath(nullptr, path);
    return doc;
}

void AuthorizerFixture::CloseThroughPlugIn(PDDoc doc)
{
    PlugIn::msPlugIn.GetImpl().DidClose(doc);
    PDDocClose(doc);
}

int AuthorizerFixture::OpenRequests() const
{
    return gOpenRequests;
}

int AuthorizerFixture::PasswordRequests() const
{
    return gPasswordRequests;
}

void AuthorizerFixture::ResetRequests()
{
    gOpenRequests = 0;
    gPasswordRequests = 0;
}

void AuthorizerFixture::AnswerPending(bool pending)
{
    gPending = pending;
}

}  // namespace authorizertest
