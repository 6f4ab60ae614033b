// Linked into every test program: Qt's window platforms print remarks on
// what they cannot do for a window nobody sees ("This plugin does not
// support propagateSizeHints()") with every dialog under offscreen; the
// tests drop those, as acrohost does, and keep every other message.
#include "host/app/QtPlatform.h"

namespace {

const bool gQuiet = [] {
    acrohost::FilterHarmlessQtMessages();
    return true;
}();

}  // namespace
