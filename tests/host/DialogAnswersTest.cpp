/*
 * Runs real modal Qt dialogs under a DialogAnswers watcher and checks how it operates them, what
 * it prints and which failures it records. Since exec() blocks the test, answers are queued
 * beforehand and carried out while the dialog's event loop runs; the output stream and
 * TakeFailures() are read after it returns. A failed or missing answer still has to end the
 * dialog, or the test would hang. Widgets need a living QApplication and a process can have one at
 * a time, so each test creates its own and lets it go at the end.
 */
#include "host/app/DialogAnswers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>
#include <sstream>

namespace acrohost {
namespace {

using testing::HasSubstr;
using testing::Not;
using Kind = DialogAnswers::Kind;

// QApplication keeps a reference to its argument count, so the variable has to outlive every
// application built here.
int gArgumentCount = 0;

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Addresses the answer to the dialog that Probe builds. The origin "test" comes back in
// parentheses in the failure messages compared below.
DialogAnswers::Answer Make(Kind kind, const std::string& widget = std::string(),
                           const std::string& value = std::string())
{
    DialogAnswers::Answer a;
    a.kind = kind;
    a.dialog = "probeDialog";
    a.widget = widget;
    a.value = value;
    a.origin = "test";
    return a;
}

// A dialog named probeDialog with an OK/Cancel button box; more widgets go
// into its layout.
struct Probe {
    Probe() : dialog(std::make_unique<QDialog>())
    {
        dialog->setObjectName("probeDialog");
        dialog->setWindowTitle("Probe");
        layout = new QVBoxLayout(dialog.get());
        buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog.get());
        // A button box just emits signals; without these two connections, clicking OK or Cancel
        // would leave the dialog open.
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    }
    template <typename T>
    T* Add(T* widget, const char* name)
    {
        // Adding the widget to the layout makes the dialog its parent and owner. The concrete type
        // is returned so that calls can be chained.
        widget->setObjectName(name);
        layout->addWidget(widget);
        return widget;
    }
    int Exec()
    {
        // Added last so that the buttons sit below whatever a test has put in through Add.
        layout->addWidget(buttons);
        return dialog->exec();
    }

    // The sole owner: layout and buttons are children of the dialog and dangle once it is reset.
    std::unique_ptr<QDialog> dialog;
    QVBoxLayout* layout;
    QDialogButtonBox* buttons;
};

TEST(DialogAnswers, WatchesEachApplicationCreatedAfterIt)
{
    // The watcher has to be created with no application in existence, so one left over from an
    // earlier test would make this case meaningless.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    std::ostringstream out;
    auto answers = std::make_unique<DialogAnswers>(out, 5000);
    for (int round = 0; round < 2; ++round) {
        // The second round replaces the application, so the same watcher has to attach itself
        // anew.
        auto app = std::make_unique<QApplication>(gArgumentCount, nullptr);
        answers->Queue(Make(Kind::Click, "ok"));
        Probe probe;
        EXPECT_EQ(probe.Exec(), QDialog::Accepted) << round;
        EXPECT_EQ(answers->Queued(), 0u);
        // The dialog goes first, then in round 1 the watcher, and the application last, at the end
        // of the scope.
        probe.dialog.reset();
        if (round == 1)
            answers.reset();  // the watcher may end before the application
    }
    EXPECT_EQ(CountOf(out.str(), "dialog probeDialog closed: accepted\n"), 2u) << out.str();
}

// An application, a watcher and a probe dialog.
class DialogAnswersInApp : public testing::Test {
protected:
    // The one failure recorded; empty (and a test failure) when there are none or more.
    std::string OnlyFailure()
    {
        const std::vector<std::string> failures = answers.TakeFailures();
        // Not fatal, so the size is tested again before indexing; an empty list would otherwise be
        // read out of range.
        EXPECT_EQ(failures.size(), 1u);
        return failures.size() == 1 ? failures[0] : std::string();
    }

    // Member order matters: the application is built first and destroyed last, and the probe's
    // widgets go before both the watcher and the application.
    QApplication app{gArgumentCount, nullptr};
    std::ostringstream out;
    DialogAnswers answers{out, 5000};
    Probe probe;
};

TEST_F(DialogAnswersInApp, PrintsWhatAPersonSeesOfTheOtherWidgets)
{
    // The ampersand marks a keyboard shortcut and is not part of what a person reads, so "&Mode"
    // is expected as "Mode".
    auto* group = probe.Add(new QGroupBox("&Mode"), "modeGroupBox");
    group->setCheckable(true);
    auto* row = new QHBoxLayout(group);
    auto* fast = new QRadioButton("Fast", group);
    fast->setObjectName("fastRadioButton");
    auto* safe = new QRadioButton("Safe", group);
    safe->setObjectName("safeRadioButton");
    safe->setChecked(true);
    row->addWidget(fast);
    row->addWidget(safe);
    auto* tabs = probe.Add(new QTabWidget, "pagesTabWidget");
    auto* first = new QLabel("On the first page");
    first->setObjectName("firstLabel");
    auto* second = new QLabel("On the second page");
    second->setObjectName("secondLabel");
    // The first tab added becomes the current one, so secondLabel is on a hidden page and must not
    // be printed.
    tabs->addTab(first, "&First");
    tabs->addTab(second, "Second");
    auto* notes = probe.Add(new QTextEdit, "notesTextEdit");
    notes->setPlainText("Read \"me\"\nplease");
    notes->setReadOnly(true);
    probe.Add(new QSpinBox, "countSpinBox")->setValue(3);
    auto* hidden = probe.Add(new QLabel("Not shown"), "hiddenLabel");
    hidden->hide();
    // With OK disabled, the dialog has to be ended through Cancel.
    probe.buttons->button(QDialogButtonBox::Ok)->setEnabled(false);

    answers.Queue(Make(Kind::Print));
    // Has to come before the group box is unticked, which disables the radio buttons inside it.
    // Ticking Fast also unticks Safe, as they share a parent.
    answers.Queue(Make(Kind::Tick, "fastRadioButton"));
    answers.Queue(Make(Kind::Untick, "modeGroupBox"));
    answers.Queue(Make(Kind::Print));
    answers.Queue(Make(Kind::Click, "cancel"));
    EXPECT_EQ(probe.Exec(), QDialog::Rejected);
    EXPECT_TRUE(answers.TakeFailures().empty());
    const std::string text = out.str();
    // The inner search finds the first print's heading, and starting one character later finds the
    // second. The assertion must precede the split, because substr throws when given npos.
    const size_t secondPrint = text.find("dialog probeDialog \"Probe\"", text.find("dialog probeDialog \"Probe\"") + 1);
    ASSERT_NE(secondPrint, std::string::npos) << text;
    const std::string before = text.substr(0, secondPrint);
    const std::string after = text.substr(secondPrint);
    // The closing newline is part of each match, so "ticked" cannot pass for "ticked disabled".
    for (const char* line : {"  group box modeGroupBox \"Mode\" ticked\n",
                             "  radio button fastRadioButton \"Fast\" unticked\n",
                             "  radio button safeRadioButton \"Safe\" ticked\n",
                             "  tabs pagesTabWidget \"First\" of \"First\", \"Second\"\n",
                             "  label firstLabel \"On the first page\"\n",
                             "  text notesTextEdit \"Read \\\"me\\\"\\nplease\"\n", "  spin box countSpinBox \"3\"\n",
                             "  button ok \"OK\" disabled\n"})
        EXPECT_THAT(before, HasSubstr(line));
    EXPECT_THAT(before, Not(HasSubstr("secondLabel")));
    EXPECT_THAT(before, Not(HasSubstr("hiddenLabel")));
    EXPECT_THAT(after, HasSubstr("  group box modeGroupBox \"Mode\" unticked\n"));
    // Inside an unticked group box the radio buttons are disabled, as a person sees them.
    EXPECT_THAT(after, HasSubstr("  radio button fastRadioButton \"Fast\" ticked disabled\n"));
}

TEST_F(DialogAnswersInApp, AnExclusiveRadioButtonCannotBeUnticked)
{
    // Radio buttons with the same parent are exclusive by default, so clicking the ticked one
    // leaves it ticked. The watcher has to notice that the state did not change.
    probe.Add(new QRadioButton("One"), "oneRadioButton")->setChecked(true);
    probe.Add(new QRadioButton("Two"), "twoRadioButton");
    answers.Queue(Make(Kind::Untick, "oneRadioButton"));
    EXPECT_EQ(probe.Exec(), QDialog::Rejected);
    EXPECT_EQ(OnlyFailure(), "dialog probeDialog: check box \"oneRadioButton\" stayed ticked (test); closed it (reject)");
}

TEST_F(DialogAnswersInApp, AnExceptionFromTheDialogsCodeFailsTheAnswer)
{
    QPushButton* broken = probe.Add(new QPushButton("Broken"), "brokenPushButton");
    // The slot runs inside the watcher's click, so the exception must be caught there and its text
    // put into the failure rather than travel through Qt's event loop.
    QObject::connect(broken, &QPushButton::clicked, [] { throw std::runtime_error("the slot broke"); });
    answers.Queue(Make(Kind::Click, "brokenPushButton"));
    EXPECT_EQ(probe.Exec(), QDialog::Rejected);
    EXPECT_EQ(OnlyFailure(), "dialog probeDialog: the slot broke (test); closed it (reject)");
}

// A dialog that ignores Escape and reject().
class Stubborn : public QDialog {
public:
    // Without the base call the dialog stays open and its event loop keeps running, so rejecting
    // it cannot end exec().
    void reject() override {}
};

TEST(DialogAnswers, HidesADialogThatRefusesItsReject)
{
    QApplication app(gArgumentCount, nullptr);
    std::ostringstream out;
    // The limit is in milliseconds: 50 appears as 0.05 s in the message. No answer is queued, so
    // the wait runs out.
    DialogAnswers answers(out, 50);
    Stubborn dialog;
    dialog.setObjectName("stubbornDialog");
    // Hiding a dialog ends its event loop, and exec() starts from a result of Rejected, so that
    // value is returned although reject() did nothing.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    const std::vector<std::string> failures = answers.TakeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0], HasSubstr("dialog stubbornDialog (\"\") waited 0.05 s with no answer"));
}

}  // namespace
}  // namespace acrohost
