#pragma once
// Typing into a box as a user does: a click into it, Ctrl+A, the keys, then Tab to leave it (or
// nothing, to press another key there).

#include "core/utilities.h"
#include "tests/support/scripted_prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace sarvo::test {

// The text field of a line edit or an editable combo box; null for anything else.
inline QLineEdit* TextFieldOf(QWidget& box)
{
    if (auto* combo = qobject_cast<QComboBox*>(&box))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(&box);
}

// Lets the program handle what the keys just pressed left for after their events, as its event
// loop does before the user's next key (a box's message waits for it).
inline void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

inline void TypeInto(QWidget& box, const QString& text, bool leave = true)
{
    QLineEdit* field = TextFieldOf(box);
    if (!field) {
        ADD_FAILURE() << qPrintable(box.objectName()) << " takes no typed text";
        return;
    }
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    if (leave) {
        QTest::keyClick(field, Qt::Key_Tab);
        Settle();
    }
}

// The program's real message boxes answered as a user does, with Return, once each is up; texts
// holds what they said, in order.
class AnsweredBoxes {
public:
    AnsweredBoxes()
    {
        timer_.callOnTimeout([this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        timer_.start(10);
    }
    // Waits until a box has been answered and none is up any more.
    bool answered() const
    {
        return QTest::qWaitFor([this] { return !texts.isEmpty() && !QApplication::activeModalWidget(); }, 10000);
    }

    QStringList texts;

private:
    QTimer timer_;
};

// A number box of a window: texts typed into it that are refused, each told once naming the
// field while the box shows its text before again, and one then taken without a word.
struct NumberBoxCase {
    const char* name;
    const char* field;
    std::vector<const char*> refused;
    const char* taken;
};

inline void ExpectRefusedThenTaken(QWidget& window, const NumberBoxCase& box, ShownMessages& messages)
{
    auto* field = window.findChild<QLineEdit*>(QString::fromLatin1(box.name));
    ASSERT_TRUE(field && field->isEnabled()) << box.name;
    for (const char* typed : box.refused) {
        const QString shown = field->text();
        messages.clear();
        TypeInto(*field, QString::fromLatin1(typed));
        ASSERT_EQ(messages.size(), 1u) << box.name << " " << typed;
        EXPECT_EQ(messages[0].text, QStringLiteral("Invalid Value. %1 = %2").arg(box.field, typed));
        EXPECT_EQ(field->text(), shown) << box.name;
    }
    messages.clear();
    TypeInto(*field, QString::fromLatin1(box.taken));
    EXPECT_TRUE(messages.empty()) << box.name;
    EXPECT_DOUBLE_EQ(StrToDbl(field->text()), StrToDbl(QString::fromLatin1(box.taken))) << box.name;
}

} // namespace sarvo::test
