// The plug-in's product settings: an ini file of defaults that the author's
// administrator sets; the plug-in only reads it.
#ifndef PLUGIN_PLIMOSETTINGS_H
#define PLUGIN_PLIMOSETTINGS_H

#include "base/StringBase.h"
#include "base/settings/Profiling.h"

// The file is ${XDG_CONFIG_HOME:-$HOME/.config}/example.vexamont.PlimoPdf.ini;
// when that is not a file, "PlimoPdf.ini" in the plug-in's folder. It is read
// once, at construction (later changes are not seen); a missing file is not
// created. Keys read: "DefaultParameter"/"DontShowDefaultPwdDlg" (unsigned;
// 1 sets DontShowDefaultPwdDlg of every protected document) and
// "PasswordSource"/"KeyFile" (the password source's key file).
//
// One object at a time, made by PlugInImpl::Settings on first use and
// deleted at unload. Host main thread only.
class PlimoSettings : public vbs::Profiling {
public:
    // Loads the file as above. Throws what GetConfigFolder throws; load
    // errors of the ini backend pass through.
    PlimoSettings();
    ~PlimoSettings() override;

    // The folder of the user's configuration, with a closing "/":
    // $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config/.
    // Throws vbs::Exception 1002 naming both variables when HOME is needed
    // and not set (or empty).
    static vbs::StringBase<char> GetConfigFolder();
    // GetConfigFolder() + the settings file's name.
    static vbs::StringBase<char> GetPreferencesPath();

    // True when topic "DefaultParameter" holds "DontShowDefaultPwdDlg" = 1.
    bool DontShowDefaultPwdDlg();

    // The one object; null until first use and again after unload.
    static PlimoSettings* mpPlimoSettings;
};

#endif  // PLUGIN_PLIMOSETTINGS_H
