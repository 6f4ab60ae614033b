#include "host/app/DialogAnswers.h"

#include "host/core/WipeText.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <list>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace acrohost {

namespace {

using Clock = std::chrono::steady_clock;

// A new dialog is noticed, and its next answer begun, up to about this much later.
constexpr int kTickMs = 20;

// An answer that cannot be carried out on the dialog; what() says why.
class AnswerFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// A text in double quotes, with ", \ and line breaks escaped.
std::string Quote(const QString& text)
{
    std::string quoted = "\"";
    // Works on single UTF-8 bytes: the escaped characters are ASCII and cannot occur inside a
    // longer sequence.
    for (const char c : Utf8(text)) {
        if (c == '"' || c == '\\')
            quoted += std::string("\\") + c;
        else if (c == '\n')
            quoted += "\\n";
        else if (c == '\r')
            quoted += "\\r";
        else if (c == '\t')
            quoted += "\\t";
        else
            quoted += c;
    }
    return quoted + "\"";
}

// A button's or group box's text as a person reads it: "&OK" is "OK", "&&" is "&".
QString WithoutMnemonic(const QString& text)
{
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        // Skipping the & and then appending the next character handles both cases: "&Save && Exit"
        // becomes "Save & Exit". A lone & at the very end is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

std::string NameOf(const QWidget* widget)
{
    const QString name = widget->objectName();
    return name.isEmpty() ? std::string("(unnamed)") : Utf8(name);
}

// On these platforms nobody can see or click a dialog, so Tick() applies the timeout there alone.
bool Headless()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// The widgets that belong to the dialog itself (not to a nested dialog,
// which is a child object too), in the order of the object tree.
template <typename T>
QList<T*> Own(QWidget* dialog)
{
    QList<T*> own;
    for (T* w : dialog->findChildren<T*>()) {
        // window() gives the nearest enclosing window, which for a widget inside a nested dialog
        // is that dialog and not this one.
        if (w->window() == dialog)
            own.append(w);
    }
    return own;
}

// The name of a standard button of a button box ("ok", "cancel", ...), or empty.
QString StandardName(QAbstractButton* button)
{
    // The button box may be several levels up. The walk ends at the window, since a box beyond it
    // would belong to another dialog.
    for (QWidget* p = button->parentWidget(); p; p = p->parentWidget()) {
        if (auto* box = qobject_cast<QDialogButtonBox*>(p)) {
            const QDialogButtonBox::StandardButton which = box->standardButton(button);
            if (which == QDialogButtonBox::NoButton)
                return QString();
            const QMetaObject& meta = QDialogButtonBox::staticMetaObject;
            // The name comes from Qt's own enum data, so QDialogButtonBox::Cancel yields "Cancel"
            // and then "cancel", whatever language the button's text is in.
            const char* key = meta.enumerator(meta.indexOfEnumerator("StandardButtons")).valueToKey(which);
            return key ? QString::fromLatin1(key).toLower() : QString();
        }
        if (p->isWindow())
            break;
    }
    return QString();
}

// The name by which an answer finds a button: its object name, else its
// standard name, else "-".
std::string ButtonKey(QAbstractButton* button)
{
    if (!button->objectName().isEmpty())
        return Utf8(button->objectName());
    const QString standard = StandardName(button);
    return standard.isEmpty() ? std::string("-") : Utf8(standard);
}

// The first candidate a person could use; AnswerFailure naming `what` when
// there is none, or only hidden or disabled ones.
template <typename T>
T* Usable(const QList<T*>& candidates, QWidget* dialog, const std::string& what)
{
    // Tells three failures apart for the report: nothing by that name, a visible but disabled
    // widget, and hidden ones only.
    if (candidates.isEmpty())
        throw AnswerFailure("no " + what);
    for (T* w : candidates) {
        // Visibility is judged relative to the dialog, so a widget on a tab page that is not in
        // front counts as hidden, as it would for a person.
        if (w->isVisibleTo(dialog) && w->isEnabled())
            return w;
    }
    for (T* w : candidates) {
        if (w->isVisibleTo(dialog))
            throw AnswerFailure(what + " is disabled");
    }
    throw AnswerFailure(what + " is not visible");
}

template <typename T>
QList<T*> Named(QWidget* dialog, const std::string& name)
{
    // Object names need not be unique, so all matches are returned and Usable() picks among them.
    QList<T*> named;
    const QString wanted = FromUtf8(name);
    for (T* w : Own<T>(dialog)) {
        if (w->objectName() == wanted)
            named.append(w);
    }
    return named;
}

// A button by object name, else by standard name (case ignored), else by its text.
QAbstractButton* FindButton(QWidget* dialog, const std::string& name, const char* kind)
{
    const QString wanted = FromUtf8(name);
    QList<QAbstractButton*> found = Named<QAbstractButton>(dialog, name);
    // Each later search runs just when the earlier one found nothing at all. A disabled button
    // with the right object name is therefore reported as disabled, and is not passed over for
    // another button with the same text.
    if (found.isEmpty()) {
        for (QAbstractButton* b : Own<QAbstractButton>(dialog)) {
            const QString standard = StandardName(b);
            if (!standard.isEmpty() && standard.compare(wanted, Qt::CaseInsensitive) == 0)
                found.append(b);
        }
    }
    if (found.isEmpty()) {
        for (QAbstractButton* b : Own<QAbstractButton>(dialog)) {
            // Here case counts and the mnemonic does not: "OK" finds a button labelled "&OK", but
            // "ok" does not.
            if (WithoutMnemonic(b->text()) == wanted)
                found.append(b);
        }
    }
    return Usable(found, dialog, std::string(kind) + " \"" + name + "\"");
}

// How a dialog ended: "accepted", "rejected", the button that closed a
// message box, or the result number.
std::string Outcome(QWidget* dialog, int result)
{
    // The result number of a message box need not be Accepted or Rejected, so the clicked button
    // is asked first. A box closed without a button falls through to the number.
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        if (QAbstractButton* button = box->clickedButton())
            return "with " + ButtonKey(button);
    }
    if (result == QDialog::Accepted)
        return "accepted";
    if (result == QDialog::Rejected)
        return "rejected";
    return "result " + std::to_string(result);
}

// ---- Printing -------------------------------------------------------------------------

const char* TickState(bool checked)
{
    return checked ? " ticked" : " unticked";
}

// The value a script gives as "=VALUE" for an entry: its user data as text,
// empty when it carries none.
QString EntryValue(const QVariant& data)
{
    return data.isValid() && !data.isNull() ? data.toString() : QString();
}

// The entries, each with " =VALUE" after it when it carries a value.
std::string Entries(const QStringList& entries, const QStringList& values = QStringList())
{
    std::string text;
    for (int i = 0; i < entries.size(); ++i) {
        text += (text.empty() ? "" : ", ") + Quote(entries[i]);
        if (i < values.size() && !values[i].isEmpty())
            text += " =" + Utf8(values[i]);
    }
    return text.empty() ? "(none)" : text;
}

// The row of the entry that `wanted` names among `texts`: "#N" is the Nth
// entry (from 1), "=VALUE" the entry whose value is VALUE, anything else
// the entry with that shown text. AnswerFailure when there is none.
int EntryRow(const QStringList& texts, const QStringList& values, const QString& wanted, const std::string& what)
{
    if (wanted.startsWith(QLatin1Char('#'))) {
        bool number = false;
        const int n = wanted.mid(1).toInt(&number);
        if (!number || n < 1 || n > texts.size())
            throw AnswerFailure(what + " has no entry " + Quote(wanted) + " (it has " +
                                std::to_string(texts.size()) + ", numbered from #1)");
        return n - 1;
    }
    if (wanted.startsWith(QLatin1Char('='))) {
        const int row = values.indexOf(wanted.mid(1));
        if (row < 0 || wanted.size() == 1)
            throw AnswerFailure(what + " has no entry with the value " + Quote(wanted) + " (" +
                                (values.join(QString()).isEmpty() ? std::string("its entries carry no values")
                                                                  : "values: " + Entries(values)) +
                                ")");
        return row;
    }
    const int row = texts.indexOf(wanted);
    if (row < 0)
        throw AnswerFailure(what + " has no entry " + Quote(wanted));
    return row;
}

// The entries of an item view's top level, in its shown column, with their
// values into `values` when asked.
QStringList ViewEntries(QAbstractItemView* view, QStringList* chosen, QStringList* values = nullptr)
{
    QStringList entries;
    QAbstractItemModel* model = view->model();
    if (!model)
        return entries;
    const QModelIndex root = view->rootIndex();
    const int column = view->currentIndex().isValid() ? view->currentIndex().column() : 0;
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, column, root);
        const QString text = model->data(index, Qt::DisplayRole).toString();
        entries.append(text);
        if (values)
            values->append(EntryValue(model->data(index, Qt::UserRole)));
        if (chosen && view->selectionModel() && view->selectionModel()->isSelected(index))
            chosen->append(text);
    }
    return entries;
}

// A combo box's shown texts and values.
void ComboEntries(QComboBox* combo, QStringList& texts, QStringList& values)
{
    for (int i = 0; i < combo->count(); ++i) {
        texts.append(combo->itemText(i));
        values.append(EntryValue(combo->itemData(i, Qt::UserRole)));
    }
}

// One line for the widget, or empty for a widget that shows no text of its
// own; `descend` tells whether its children are looked at.
std::string Describe(QWidget* w, bool& descend)
{
    std::ostringstream line;
    const std::string name = w->objectName().isEmpty() ? std::string("-") : Utf8(w->objectName());
    descend = false;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // Without the zero-width spaces that let a long path wrap.
        const QString text =
            (label->buddy() ? WithoutMnemonic(label->text()) : label->text()).remove(QChar(0x200B));
        line << "label " << name << " ";
        if (text.isEmpty() && !label->pixmap(Qt::ReturnByValue).isNull())
            line << "(picture)";
        else
            line << Quote(text);
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        line << "check box " << name << " " << Quote(WithoutMnemonic(box->text()))
             << (box->checkState() == Qt::PartiallyChecked ? " partly ticked" : TickState(box->isChecked()));
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        line << "radio button " << name << " " << Quote(WithoutMnemonic(radio->text())) << TickState(radio->isChecked());
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        line << "button " << ButtonKey(button) << " " << Quote(WithoutMnemonic(button->text()));
        if (button->isCheckable())
            line << TickState(button->isChecked());
        auto* push = qobject_cast<QPushButton*>(w);
        if (push && push->isDefault())
            line << " default";
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        line << "group box " << name << " " << Quote(WithoutMnemonic(group->title()));
        if (group->isCheckable())
            line << TickState(group->isChecked());
        descend = true;
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStringList entries;
        QStringList values;
        ComboEntries(combo, entries, values);
        line << "combo box " << name << " "
             << (combo->currentIndex() < 0 ? std::string("(none chosen)") : Quote(combo->itemText(combo->currentIndex())))
             << " of " << Entries(entries, values);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // Never the content: it may be a password.
        line << "line edit " << name << (edit->text().isEmpty() ? " empty" : " filled");
        if (edit->echoMode() != QLineEdit::Normal)
            line << " password";
        if (edit->isReadOnly())
            line << " read-only";
    } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
        if (text->isReadOnly())
            line << "text " << name << " " << Quote(text->toPlainText());
        else
            line << "text edit " << name << (text->document()->isEmpty() ? " empty" : " filled");
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        if (plain->isReadOnly())
            line << "text " << name << " " << Quote(plain->toPlainText());
        else
            line << "text edit " << name << (plain->document()->isEmpty() ? " empty" : " filled");
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        QStringList chosen;
        QStringList values;
        const QStringList entries = ViewEntries(view, &chosen, &values);
        line << "list " << name << " "
             << (chosen.isEmpty() ? std::string("(none chosen)") : Entries(chosen)) << " of " << Entries(entries, values);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        line << "spin box " << name << " " << Quote(spin->text());
    } else if (auto* progress = qobject_cast<QProgressBar*>(w)) {
        line << "progress bar " << name << " " << Quote(progress->text());
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        QStringList entries;
        for (int i = 0; i < tabs->count(); ++i)
            entries.append(WithoutMnemonic(tabs->tabText(i)));
        line << "tabs " << name << " "
             << (tabs->currentIndex() < 0 ? std::string("(none chosen)")
                                          : Quote(WithoutMnemonic(tabs->tabText(tabs->currentIndex()))))
             << " of " << Entries(entries);
        descend = true;
    } else {
        // Containers show their children; other scroll areas and tab bars
        // are parts of widgets described above, or show no text.
        descend = qobject_cast<QScrollArea*>(w) || !(qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QTabBar*>(w));
        return std::string();
    }
    if (!w->isEnabled())
        line << " disabled";
    return line.str();
}

void PrintChildren(QWidget* parent, QWidget* dialog, std::ostream& out)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Child windows are left out because nested dialogs are reported on their own. Hidden
        // widgets are left out with everything below them, which includes tab pages that are not
        // in front.
        if (!w || w->isWindow() || !w->isVisibleTo(dialog))
            continue;
        bool descend = false;
        const std::string line = Describe(w, descend);
        if (!line.empty())
            out << "  " << line << "\n";
        if (descend)
            PrintChildren(w, dialog, out);
    }
}

}  // namespace

// ---- The watcher ------------------------------------------------------------------------

struct DialogAnswers::Members {
    // One shown dialog.
    struct Shown {
        // Becomes null when the dialog is deleted; the next tick then drops the record.
        QPointer<QWidget> dialog;
        Clock::time_point since;      // shown, last answered or last made active again
        // Keeps Tick() from posting a second step while one is waiting or has opened a nested loop
        // in which ticks go on.
        bool busy = false;            // a step is posted or running
        bool closing = false;         // closed by the watcher; a second wait hides it
        // Cut in Forget(), so that a dialog shown again is connected afresh and reports its
        // closing once.
        QMetaObject::Connection finished;
    };

    Members(std::ostream& o, long timeout) : out(o), timeoutMs(timeout) {}

    void Attach();
    void Detach();
    void Tick();
    void Step(const QPointer<QWidget>& dialog);
    void Apply(const Answer& answer, QWidget* dialog);
    void Print(QWidget* dialog);
    void Close(const QPointer<QWidget>& dialog, const std::string& why);
    void Abandon(const std::string& failed);
    Shown* Find(const QWidget* dialog);
    // Drops the records the predicate picks, with their connections.
    template <typename Predicate>
    void Forget(Predicate pick)
    {
        shown.remove_if([&](const Shown& s) {
            if (!pick(s))
                return false;
            QObject::disconnect(s.finished);
            return true;
        });
    }
    std::list<Answer>::iterator NextFor(const QWidget* dialog);

    std::ostream& out;
    long timeoutMs;
    std::list<Answer> queue;
    std::vector<std::string> failures;
    QPointer<QTimer> timer;
    std::list<Shown> shown;
    QPointer<QWidget> lastActive;
    // After a dialog failed, while a dialog that was open then is still
    // open: the failed dialog's name, and those dialogs. Every dialog then
    // active is closed as by Escape, so that none goes on with choices the
    // script did not make.
    std::string abandonedAfter;
    std::vector<QPointer<QWidget>> road;
};

namespace {

// Qt's start and end routines are plain functions without an argument for the object, so they find
// it here.
DialogAnswers::Members* sCurrent = nullptr;

// Runs when a Qt application is created (and at once for one that exists).
void OnApplicationCreated()
{
    if (sCurrent)
        sCurrent->Attach();
}

// Runs at the start of the application's destruction, while it is whole.
void OnApplicationDestroyed()
{
    if (sCurrent)
        sCurrent->Detach();
}

}  // namespace

void DialogAnswers::Members::Attach()
{
    QCoreApplication* app = QCoreApplication::instance();
    // A QCoreApplication without widgets has no dialogs to watch. The second test makes repeated
    // calls harmless: a timer that already belongs to this application is kept.
    if (!qobject_cast<QApplication*>(app) || (timer && timer->parent() == app))
        return;
    Detach();
    timer = new QTimer(app);
    timer->setInterval(kTickMs);
    // The timer is also the context of the connection, so deleting it guarantees that the captured
    // `this` is not called again.
    QObject::connect(timer.data(), &QTimer::timeout, timer.data(), [this] { Tick(); });
    timer->start();
    // Post routines run once; each application gets its own.
    qAddPostRoutine(&OnApplicationDestroyed);
}

void DialogAnswers::Members::Detach()
{
    delete timer.data();
    shown.clear();
    road.clear();
    abandonedAfter.clear();
    lastActive = nullptr;
}

DialogAnswers::Members::Shown* DialogAnswers::Members::Find(const QWidget* dialog)
{
    for (Shown& s : shown) {
        if (s.dialog == dialog)
            return &s;
    }
    return nullptr;
}

std::list<DialogAnswers::Answer>::iterator DialogAnswers::Members::NextFor(const QWidget* dialog)
{
    const std::string name = Utf8(dialog->objectName());
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        // "*" fits any dialog. Answers for other dialogs are stepped over and stay queued: with
        // "B" and then "*" in the queue, dialog A takes the second and B can still get the first.
        if (it->dialog == "*" || it->dialog == name)
            return it;
    }
    return queue.end();
}

// Runs inside whatever event loop is running; does nothing that could start
// another one, so that it keeps running in the loops of nested dialogs.
void DialogAnswers::Members::Tick()
{
    Forget([](const Shown& s) { return !s.dialog || !s.dialog->isVisible(); });
    QWidget* active = QApplication::activeModalWidget();
    road.erase(std::remove_if(road.begin(), road.end(),
                              [](const QPointer<QWidget>& d) { return !d || !d->isVisible(); }),
               road.end());
    if (road.empty())
        abandonedAfter.clear();
    if (!active) {
        lastActive = nullptr;
        return;
    }
    const Clock::time_point now = Clock::now();
    Shown* s = Find(active);
    if (!s) {
        shown.emplace_back();
        s = &shown.back();
        s->dialog = active;
        s->since = now;
        out << "dialog " << NameOf(active) << " shown: " << Quote(active->windowTitle()) << "\n" << std::flush;
        if (auto* dialog = qobject_cast<QDialog*>(active)) {
            QPointer<QWidget> watched(active);
            s->finished = QObject::connect(dialog, &QDialog::finished, timer.data(), [this, watched](int result) {
                if (!watched)
                    return;
                out << "dialog " << NameOf(watched) << " closed: " << Outcome(watched, result) << "\n" << std::flush;
                // The same dialog may be shown again before the next tick.
                Forget([&](const Shown& e) { return e.dialog == watched; });
            });
        }
    }
    if (active != lastActive) {
        lastActive = active;
        s->since = now;
    }
    if (s->busy)
        return;
    QPointer<QWidget> target(active);
    if (!abandonedAfter.empty() && !s->closing) {
        s->busy = true;
        const std::string why = "dialog " + NameOf(active) + " (" + Quote(active->windowTitle()) +
                                ") is left without its answers after dialog " + abandonedAfter + " failed";
        QMetaObject::invokeMethod(timer.data(), [this, target, why] { Close(target, why); }, Qt::QueuedConnection);
        return;
    }
    if (NextFor(active) != queue.end()) {
        s->busy = true;
        QMetaObject::invokeMethod(timer.data(), [this, target] { Step(target); }, Qt::QueuedConnection);
        return;
    }
    // Only a dialog in its own modal loop waits for an answer; one shown
    // modal without a loop of its own holds nothing up.
    if (!Headless() || QThread::currentThread()->loopLevel() == 0 ||
        now - s->since < std::chrono::milliseconds(timeoutMs))
        return;
    if (s->closing) {
        // It refused the reject: hiding ends its modal loop all the same.
        s->since = now;
        active->hide();
        return;
    }
    std::ostringstream why;
    why << "dialog " << NameOf(active) << " (" << Quote(active->windowTitle()) << ") waited " << timeoutMs / 1000.0
        << " s with no answer";
    failures.push_back(why.str() + "; closed it (reject)");
    Abandon(NameOf(active));
    s->closing = true;
    s->since = now;
    s->busy = true;
    QMetaObject::invokeMethod(timer.data(), [this, target] { Close(target, std::string()); }, Qt::QueuedConnection);
}

void DialogAnswers::Members::Close(const QPointer<QWidget>& dialog, const std::string& why)
{
    // The dialog may have been deleted between posting this call and running it.
    if (!dialog)
        return;
    if (Shown* s = Find(dialog)) {
        // Cleared before reject(), which the dialog may refuse: Tick() must then be free to give
        // it further answers or to hide it after another wait.
        s->busy = false;
        s->closing = true;
        s->since = Clock::now();
    }
    if (!why.empty())
        failures.push_back(why + "; closed it (reject)");
    // Copied now, because reject() may delete the dialog and the handler below still needs the
    // name.
    const std::string name = NameOf(dialog);
    out << "dialog " << name << ": reject\n" << std::flush;
    try {
        // A modal widget need not be a QDialog; any other kind has no reject() and is closed as a
        // window.
        if (auto* d = qobject_cast<QDialog*>(dialog.data()))
            d->reject();
        else
            dialog->close();
    } catch (...) {
        // Nothing may unwind through Qt's event loop; a second wait hides it.
        failures.push_back("dialog " + name + ": an exception left the dialog's code while it was closed");
    }
}

// Runs from the event loop, where an answer may start a nested one.
void DialogAnswers::Members::Step(const QPointer<QWidget>& dialog)
{
    if (Shown* s = Find(dialog))
        s->busy = false;
    if (!dialog || !dialog->isVisible() || QApplication::activeModalWidget() != dialog)
        return;
    const auto it = NextFor(dialog);
    if (it == queue.end())
        return;
    Answer answer = std::move(*it);
    // A short text stays in the moved-from string's own array.
    WipeText(it->value);
    queue.erase(it);
    if (Shown* s = Find(dialog)) {
        s->busy = true;
        s->since = Clock::now();
    }
    const std::string name = NameOf(dialog);
    std::string failure;
    try {
        Apply(answer, dialog);
    } catch (const std::exception& e) {
        failure = "dialog " + name + ": " + e.what() + " (" + answer.origin + ")";
    } catch (...) {
        // Nothing may unwind through Qt's event loop.
        failure = "dialog " + name + ": an exception left the dialog's code (" + answer.origin + ")";
    }
    WipeText(answer.value);
    if (Shown* s = Find(dialog)) {
        s->busy = false;
        s->since = Clock::now();
    }
    if (!failure.empty()) {
        Close(dialog, failure);
        Abandon(name);
    }
}

// A dialog failed: the answers still queued were written for the road it
// was on, so none of them is used, and the dialogs still open on that road
// are closed as they come back (Tick).
void DialogAnswers::Members::Abandon(const std::string& failed)
{
    abandonedAfter = failed;
    for (const Shown& s : shown) {
        if (s.dialog && s.dialog->isVisible())
            road.push_back(s.dialog);
    }
    for (Answer& a : queue) {
        failures.push_back("dropped the answer \"" + DialogAnswers::Describe(a) + "\" for " +
                           (a.dialog == "*" ? std::string("any dialog") : "dialog " + a.dialog) + " (" + a.origin +
                           ") after dialog " + failed + " failed");
        WipeText(a.value);
    }
    queue.clear();
}

void DialogAnswers::Members::Apply(const Answer& answer, QWidget* dialog)
{
    const std::string name = NameOf(dialog);
    switch (answer.kind) {
    case Kind::Click: {
        QAbstractButton* button = FindButton(dialog, answer.widget, "button");
        out << "dialog " << name << ": click " << answer.widget << "\n" << std::flush;
        button->click();
        break;
    }
    case Kind::Tick:
    case Kind::Untick: {
        const bool tick = answer.kind == Kind::Tick;
        const std::string what = "check box \"" + answer.widget + "\"";
        QList<QGroupBox*> groups;
        for (QGroupBox* g : Named<QGroupBox>(dialog, answer.widget)) {
            if (g->isCheckable())
                groups.append(g);
        }
        out << "dialog " << name << ": " << (tick ? "tick " : "untick ") << answer.widget << "\n" << std::flush;
        if (!groups.isEmpty()) {
            QGroupBox* group = Usable(groups, dialog, what);
            if (group->isChecked() != tick) {
                group->setChecked(tick);
                emit group->clicked(tick);
            }
            break;
        }
        QAbstractButton* box = FindButton(dialog, answer.widget, "check box");
        if (!box->isCheckable())
            throw AnswerFailure(what + " cannot be ticked");
        const QPointer<QAbstractButton> clicked(box);
        if (box->isChecked() != tick)
            box->click();
        if (clicked && clicked->isChecked() != tick)
            throw AnswerFailure(what + (tick ? " stayed unticked" : " stayed ticked"));
        break;
    }
    case Kind::Choose: {
        const QString entry = FromUtf8(answer.value);
        const std::string what = "combo box or list \"" + answer.widget + "\"";
        QList<QWidget*> lists;
        for (QWidget* w : Named<QWidget>(dialog, answer.widget)) {
            if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w))
                lists.append(w);
        }
        QWidget* list = Usable(lists, dialog, what);
        out << "dialog " << name << ": choose " << answer.widget << " " << Quote(entry) << std::flush;
        QStringList texts;
        QStringList values;
        auto* combo = qobject_cast<QComboBox*>(list);
        auto* view = qobject_cast<QAbstractItemView*>(list);
        if (combo)
            ComboEntries(combo, texts, values);
        else
            texts = ViewEntries(view, nullptr, &values);
        int row = -1;
        try {
            row = EntryRow(texts, values, entry, what);
        } catch (...) {
            out << "\n" << std::flush;
            throw;
        }
        // By number or value: the entry's shown text, as a person sees it.
        if (texts[row] != entry)
            out << " (" << Quote(texts[row]) << ")";
        out << "\n" << std::flush;
        if (combo) {
            combo->setCurrentIndex(row);
            // As a person's choice in the open list does.
            emit combo->activated(row);
            emit combo->textActivated(texts[row]);
            break;
        }
        QAbstractItemModel* model = view->model();
        const int column = view->currentIndex().isValid() ? view->currentIndex().column() : 0;
        const QModelIndex index = model->index(row, column, view->rootIndex());
        view->scrollTo(index);
        view->setCurrentIndex(index);
        emit view->clicked(index);
        break;
    }
    case Kind::Type: {
        QLineEdit* edit = Usable(Named<QLineEdit>(dialog, answer.widget), dialog,
                                 "line edit \"" + answer.widget + "\"");
        if (edit->isReadOnly())
            throw AnswerFailure("line edit \"" + answer.widget + "\" is read-only");
        out << "dialog " << name << ": type into " << answer.widget << "\n" << std::flush;
        QString text = FromUtf8(answer.value);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        edit->insert(text);
        text.fill(QChar(u'\0'));
        break;
    }
    case Kind::Print:
        Print(dialog);
        break;
    case Kind::Picture: {
        const QPixmap picture = dialog->grab();
        if (picture.isNull() || !picture.save(QString::fromLocal8Bit(answer.value.c_str()), "PNG"))
            throw AnswerFailure("cannot write its picture to " + answer.value);
        out << "dialog " << name << ": picture " << answer.value << " (" << picture.width() << "x"
            << picture.height() << ")\n" << std::flush;
        break;
    }
    }
}

void DialogAnswers::Members::Print(QWidget* dialog)
{
    out << "dialog " << NameOf(dialog) << " " << Quote(dialog->windowTitle()) << "\n";
    // The dialog is passed twice: as the widget where the walk starts, and as the window against
    // which visibility is judged at every depth.
    PrintChildren(dialog, dialog, out);
    out << std::flush;
}

// ---- The public side ----------------------------------------------------------------------

DialogAnswers::DialogAnswers(std::ostream& out, long timeoutMs) : m(std::make_unique<Members>(out, timeoutMs))
{
    static bool registered = false;
    // Must be set before the registration below, which may call OnApplicationCreated() at once and
    // would find no object otherwise.
    sCurrent = m.get();
    if (!registered) {
        registered = true;
        // Qt keeps the routine and runs it for each application created later, so it is registered
        // once in the process; a second object attaches directly.
        qAddPreRoutine(&OnApplicationCreated);  // runs at once when there is an application
    } else {
        m->Attach();
    }
}

DialogAnswers::~DialogAnswers()
{
    // Comes first, so that no tick or posted step can reach the object while it is being taken
    // apart.
    m->Detach();
    // If a newer object has taken over, the pointer and the post routine serve that one and must
    // stay.
    if (sCurrent == m.get()) {
        sCurrent = nullptr;
        qRemovePostRoutine(&OnApplicationDestroyed);
    }
    // Answers that were never used may still hold passwords.
    for (Answer& a : m->queue) {
        WipeText(a.value);
    }
}

void DialogAnswers::Queue(Answer answer)
{
    m->queue.push_back(std::move(answer));
    WipeText(answer.value);
}

size_t DialogAnswers::Queued() const
{
    return m->queue.size();
}

std::vector<std::string> DialogAnswers::TakeFailures()
{
    std::vector<std::string> failures;
    // The swap leaves the member list empty, so each failure is handed out once.
    failures.swap(m->failures);
    return failures;
}

std::vector<std::string> DialogAnswers::TakeUnused()
{
    std::vector<std::string> unused;
    for (Answer& a : m->queue) {
        // A leftover click on "ok" meant for dialog Login reads: no dialog Login took "click ok",
        // with the answer's origin in front. The message is built before the value is wiped,
        // because a choice or picture answer shows its value.
        unused.push_back(a.origin + ": left unused: " +
                         (a.dialog == "*" ? std::string("no dialog") : "no dialog " + a.dialog) + " took \"" +
                         Describe(a) + "\"");
        WipeText(a.value);
    }
    m->queue.clear();
    return unused;
}

std::string DialogAnswers::Describe(const Answer& answer)
{
    switch (answer.kind) {
    case Kind::Click:
        return "click " + answer.widget;
    case Kind::Tick:
        return "tick " + answer.widget;
    case Kind::Untick:
        return "untick " + answer.widget;
    case Kind::Choose:
        return "choose " + answer.widget + " " + Quote(FromUtf8(answer.value));
    case Kind::Type:
        // The typed text is left out, since it may be a password and this description ends up in a
        // report.
        return "type into " + answer.widget;
    case Kind::Print:
        return "print";
    case Kind::Picture:
        return "picture " + answer.value;
    }
    return std::string();
}

}  // namespace acrohost
