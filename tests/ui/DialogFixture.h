// A dialog factory for one locale, with the stand-in host (viewer included)
// in this process, so that host alerts are seen. The program runs from a
// folder that holds the shipped catalogues of the language de.
#ifndef TESTS_UI_DIALOGFIXTURE_H
#define TESTS_UI_DIALOGFIXTURE_H

#include "ui/DialogFactory.h"

#include "host/av/Viewer.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace uitest {

class DialogFixture {
public:
    // Sets Qt's default locale to `locale` (such as "de_DE") and, with
    // `withFactory`, creates a factory, which installs the catalogues for it.
    explicit DialogFixture(const char* locale, bool withFactory = true);
    ~DialogFixture();

    DialogFactory& Factory() { return *mpFactory; }
    // What the host printed (its alerts), then cleared.
    std::string TakeHostOutput();

private:
    std::ostringstream mHostOutput;
    std::unique_ptr<acrohost::Viewer> mpViewer;
    std::unique_ptr<DialogFactory> mpFactory;
};

// The top-level widgets named `name` that still exist.
int CountTopLevel(const char* name);

}  // namespace uitest

#endif  // TESTS_UI_DIALOGFIXTURE_H
