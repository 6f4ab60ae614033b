#include "HostDocuments.h"

#include "host/core/HostObjects.h"
#include "plugin/Atoms.h"

#include "InProcessHost.h"
#include "TestSupport.h"

#include <stdexcept>
#include <vector>

namespace testhost {

namespace {

// The host calls this during PDDocOpenEx when a file needs a password. The client data is the
// string in Open, which lives until that call returns. An empty password is presented as null.
ASBool PresentPassword(PDDoc doc, void* clientData)
{
    const std::string* password = static_cast<const std::string*>(clientData);
    void* data = password->empty() ? nullptr : const_cast<char*>(password->c_str());
    return PDDocPermRequest(doc, PDPermReqObjDoc, PDPermReqOprOpen, data) == PDPermReqGranted;
}

}  // namespace

void Install()
{
    if (!plugintest::SetUpInProcessHost())
        throw std::runtime_error("the plug-in's setup refused the in-process host");
    Atoms::Init();
}

acrohost::HostTable& Table(HFTId id)
{
    return *acrohost::TableRegistry::Instance().Standard(id);
}

void WriteSamplePdf(const std::string& path, const std::string& marker)
{
    // The marker goes unescaped into a PDF string, so it must not contain backslashes or
    // unbalanced parentheses.
    const std::string content = "BT /F1 12 Tf 20 100 Td (" + marker + ") Tj ET";
    const std::string raw =
        "%PDF-1.4\n"
        "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
        "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
        "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200]"
        " /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >> endobj\n"
        "4 0 obj << /Length " + std::to_string(content.size()) + " >> stream\n" + content +
        "\nendstream endobj\n"
        "5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj\n"
        "trailer << /Root 1 0 R /Size 6 >>\n%%EOF\n";
    const std::string rawPath = path + ".raw";
    testsupport::WriteFile(rawPath, raw);
    // qpdf rebuilds the missing cross-reference table (a warning, exit code
    // 3) and gives the file an identifier.
    const auto result = testsupport::RunCommand({"qpdf", rawPath, path});
    // Removed before the exit code is looked at, so a failed run leaves no raw file either.
    testsupport::RemoveTree(rawPath);
    if (result.exitCode != 0 && result.exitCode != 3)
        throw std::runtime_error("qpdf could not write the sample: " + result.err);
}

PDDoc Open(const std::string& path, const std::string& password)
{
    ASPathName name = acrohost::NewPathName(path);
    // The callback takes a pointer to non-const data, hence the local copy.
    std::string presented = password;
    PDDoc doc = PDDocOpenEx(name, nullptr, &PresentPassword, &presented, ASFalse);
    ASFileSysReleasePath(nullptr, name);
    return doc;
}

std::string PermanentId(PDDoc doc)
{
    // The first call has no buffer and only asks for the length; the second fills the bytes. A
    // length of 0 or less gives an empty string.
    const ASInt32 length = PDDocGetID(doc, 0, nullptr, 0);
    std::vector<ASUns8> bytes(length > 0 ? static_cast<std::size_t>(length) : 0);
    if (!bytes.empty())
        PDDocGetID(doc, 0, bytes.data(), length);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace testhost
