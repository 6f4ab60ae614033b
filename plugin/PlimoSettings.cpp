#include "plugin/PlimoSettings.h"

#include "base/Exception.h"
#include "base/FileException.h"
#include "base/FileString.h"
#include "plugin/AcrobatHelper.h"

#include <cstdlib>

namespace {

// The maker's reverse domain name (its web address is www.vexamont.example)
// and the product's name.
const char kPreferencesFileName[] = "example.vexamont.PlimoPdf.ini";
const char kFallbackFileName[] = "PlimoPdf.ini";

const char kDefaultTopic[] = "DefaultParameter";
const char kDontShowKey[] = "DontShowDefaultPwdDlg";

}  // namespace

PlimoSettings* PlimoSettings::mpPlimoSettings = nullptr;

PlimoSettings::PlimoSettings()
{
    SetBackendKind(0);
    if (GetMode() == 0)
        SetMode(2);
    vbs::FileString path(GetPreferencesPath());
    if (!path.IsFile()) {
        path = AcrobatHelper::GetPluginBundlePath();
        path.Append(kFallbackFileName);
        // The ini backend creates a file that it is asked to load and that
        // is missing; the plug-in's folder must stay as installed.
        if (!path.IsFile())
            return;
    }
    SetFile(path);
}

PlimoSettings::~PlimoSettings() = default;

vbs::StringBase<char> PlimoSettings::GetConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    vbs::StringBase<char> folder;
    if (config && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0])
            throw vbs::Exception(vbs::kFolderNotFound,
                                 "the configuration folder: neither XDG_CONFIG_HOME (as an absolute "
                                 "path) nor HOME is set");
        folder = home;
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        folder += ".config";
    }
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

vbs::StringBase<char> PlimoSettings::GetPreferencesPath()
{
    return GetConfigFolder() + kPreferencesFileName;
}

bool PlimoSettings::DontShowDefaultPwdDlg()
{
    SelectTopic(kDefaultTopic);
    return KeyExists(kDontShowKey) && ReadUInt(kDontShowKey) == 1;
}
