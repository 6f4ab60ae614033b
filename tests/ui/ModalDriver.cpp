#include "ModalDriver.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMargins>
#include <QPixmap>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <string>

namespace uitest {

namespace {

// Generous: the machine may be loaded.
constexpr qint64 kLimitMs = 30000;
constexpr int kPollMs = 5;

}  // namespace

// The timer's lambda holds its own copies of the flag, the clock and the callback and does not
// refer to this object.
ModalAnswer::ModalAnswer(std::function<void(QWidget&)> answer)
    : mpAnswered(std::make_shared<bool>(false)), mpTimer(new QTimer())
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    std::shared_ptr<bool> answered = mpAnswered;
    QTimer* timer = mpTimer;
    // The timer is also the context object of the connection, so deleting it ends the connection
    // too.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answered, clock, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before the callback runs: the callback may enter another event loop, and a
            // further tick there would call it a second time.
            timer->stop();
            *answered = true;
            answer(*modal);
            return;
        }
        // The time counts from construction, not from the blocking call, and is checked only in a
        // tick.
        if (clock->elapsed() > kLimitMs) {
            timer->stop();
            ADD_FAILURE() << "no modal dialog showed";
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->isModal())
                    widget->close();
        }
    });
    timer->start(kPollMs);
}

ModalAnswer::~ModalAnswer()
{
    // After this no tick can reach the callback, which often refers to local variables of the
    // test.
    delete mpTimer;
}

void ClickButton(QWidget& dialog, QDialogButtonBox::StandardButton button)
{
    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    // A failed ASSERT leaves only this function; the caller carries on.
    ASSERT_NE(box, nullptr) << "no buttonBox";
    QPushButton* target = box->button(button);
    ASSERT_NE(target, nullptr) << "no such button";
    target->click();
}

QString TextOf(QWidget& dialog, const char* name)
{
    const QString objectName = QString::fromLatin1(name);
    if (auto* label = dialog.findChild<QLabel*>(objectName))
        return QString(label->text()).remove(QChar(0x200B));
    if (auto* edit = dialog.findChild<QLineEdit*>(objectName))
        return edit->text();
    ADD_FAILURE() << "no label or line edit " << name;
    return QString();
}

// Kept out of the template ChildOf so that the header needs no gtest include.
void AddMissingChildFailure(const char* name)
{
    ADD_FAILURE() << "no widget " << name;
}

void Click(QWidget& dialog, const char* name)
{
    if (auto* button = ChildOf<QAbstractButton>(dialog, name))
        button->click();
}

void Choose(QWidget& dialog, const char* name, int value)
{
    auto* box = ChildOf<QComboBox>(dialog, name);
    if (!box)
        return;
    const int index = box->findData(QVariant(value), Qt::UserRole);
    if (index < 0) {
        ADD_FAILURE() << name << " has no entry of value " << value;
        return;
    }
    box->setCurrentIndex(index);
}

int ChosenValue(QWidget& dialog, const char* name)
{
    auto* box = ChildOf<QComboBox>(dialog, name);
    // A missing box gives -1 as well, but ChildOf has then failed the test already.
    if (!box || box->currentIndex() < 0)
        return -1;
    return box->currentData(Qt::UserRole).toInt();
}

QStringList EntriesOf(QWidget& dialog, const char* name)
{
    QStringList texts;
    if (auto* box = ChildOf<QComboBox>(dialog, name))
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
    return texts;
}

std::vector<std::string> TabVisits(QWidget& dialog, const char* start)
{
    std::vector<std::string> names;
    QWidget* first = ChildOf<QWidget>(dialog, start);
    if (!first)
        return names;
    QWidget* widget = first;
    // The focus chain is a ring, so the walk ends when it is back at `first`. The test stands at
    // the end of the loop because `first` itself has to be looked at too.
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled()) {
            QString name = widget->objectName();
            const QWidget* parent = widget->parentWidget();
            if (parent && (parent->objectName() == "buttonBox" || parent->objectName() == "tabWidget"))
                name = parent->objectName();
            // Only neighbours of the same name are merged: OK and Cancel in a row give one
            // "buttonBox", while a box that the chain returns to later is listed again.
            if (names.empty() || names.back() != name.toStdString())
                names.push_back(name.toStdString());
        }
        widget = widget->nextInFocusChain();
    } while (widget && widget != first);
    return names;
}

namespace {

void ExpectHeaderSpansNow(QWidget& dialog, QLabel& header)
{
    SCOPED_TRACE("dialog width " + std::to_string(dialog.width()));
    ASSERT_NE(dialog.layout(), nullptr);
    const QMargins margins = dialog.layout()->contentsMargins();
    EXPECT_EQ(header.width(), dialog.contentsRect().width() - margins.left() - margins.right());
    const QImage picture = header.pixmap(Qt::ReturnByValue).toImage();
    const QImage shown = header.grab().toImage();
    ASSERT_GE(shown.width(), picture.width());
    for (int y = 0; y < picture.height() && y < shown.height(); ++y) {
        const QRgb edge = picture.pixel(picture.width() - 1, y);
        EXPECT_EQ(QColor(shown.pixel(shown.width() - 1, y)).rgb(), QColor(edge).rgb()) << "row " << y;
        EXPECT_EQ(QColor(shown.pixel(0, y)).rgb(), QColor(picture.pixel(0, y)).rgb()) << "row " << y;
    }
}

}  // namespace

void ExpectHeaderSpans(QWidget& dialog, int wider)
{
    auto* header = ChildOf<QLabel>(dialog, "lblHeader");
    ASSERT_NE(header, nullptr);
    ASSERT_FALSE(header->pixmap(Qt::ReturnByValue).isNull());
    ExpectHeaderSpansNow(dialog, *header);
    const QSize size = dialog.size();
    for (const QSize other : {size + QSize(wider, 0), size}) {
        dialog.resize(other);
        QApplication::processEvents();
        dialog.layout()->activate();
        EXPECT_EQ(dialog.size(), other);
        ExpectHeaderSpansNow(dialog, *header);
    }
}

}  // namespace uitest
