// A fixture for the plug-in's open path in this process: the in-process
// host at a chosen major version, a key file, sample files protected by the
// packager (with and without "SNP"), variants with another settings version,
// and permission requests that are counted (and may be answered by the test).
#ifndef TESTS_PLUGIN_AUTHORIZERFIXTURE_H
#define TESTS_PLUGIN_AUTHORIZERFIXTURE_H

#include "sdk/PIHeaders.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace authorizertest {

extern const char kKeyHex[];
extern const char kOtherKeyHex[];

class AuthorizerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Records the host's major version (its document layer keeps passwords
    // up to 8) and starts the plug-in object for it.
    void StartHost(ASInt16 major);
    void WriteKey(const std::string& hex);
    std::string KeyPath() const { return mConfig.File("PlimoPdf/password.key"); }
    std::string Work(const std::string& name) const { return mWork.File(name); }

    // An unprotected sample (made once).
    std::string Plain();
    // The sample protected by the packager with the current key, "SNP" as
    // given; named after `name` and the flag (made once).
    std::string Protected(bool snp, const std::string& name = "protected");
    // A copy of a protected file whose settings dictionary says version
    // `version` (the same layout, only the number differs).
    std::string WithSettingsVersion(const std::string& file, int version);

    // Authorizer::OpenEncrypted inside a host exception frame, as the plug-in
    // calls it; `refused` tells whether the host raised.
    PDDoc OpenThroughPlugIn(const std::string& file, bool& refused);
    // Closes a document the way a view's close does: did-close, then close.
    void CloseThroughPlugIn(PDDoc doc);

    // Permission requests "Doc"/"Open" since the last reset, and those of
    // them that carried a password.
    int OpenRequests() const;
    int PasswordRequests() const;
    void ResetRequests();
    // With `pending`, every request answers "pending" from now on; without,
    // the host answers them again.
    void AnswerPending(bool pending);

    testsupport::TempDir mConfig;
    testsupport::TempDir mWork;
    testsupport::ScopedEnv mXdg{"XDG_CONFIG_HOME", mConfig.Path().c_str()};
};

}  // namespace authorizertest

#endif  // TESTS_PLUGIN_AUTHORIZERFIXTURE_H
