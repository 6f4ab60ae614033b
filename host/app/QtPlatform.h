// What the host gives the Qt of its plug-ins before they start it: a
// runtime folder when the session has none, and a filter for the platform's
// known harmless messages.
#ifndef HOST_APP_QTPLATFORM_H
#define HOST_APP_QTPLATFORM_H

#include <string>

namespace acrohost {

// Sets XDG_RUNTIME_DIR to a private folder of the host's own (mode 0700,
// under TMPDIR or /tmp) when it is unset or empty, as Qt wants one and says
// so on every start without it; removes that folder when it goes, and the
// folders of the user's hosts that were killed before they could. A set
// XDG_RUNTIME_DIR is left as it is.
class RuntimeFolder {
public:
    RuntimeFolder();
    ~RuntimeFolder();
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

    // The folder made; empty when none was needed (or none could be made).
    const std::string& Made() const { return mMade; }

private:
    std::string mMade;
};

// Installs a Qt message handler that drops the messages Qt's platforms
// print about what they cannot do for a window that nobody sees (such as
// "This plugin does not support propagateSizeHints()"), and hands every
// other message to the handler that was installed before.
void FilterHarmlessQtMessages();

// Whether the filter drops this message text.
bool IsHarmlessQtMessage(const std::string& text);

}  // namespace acrohost

#endif  // HOST_APP_QTPLATFORM_H
