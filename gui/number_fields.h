#pragma once
// Boxes that hold a number of a kind (a length, a temperature, ...). A text that is no number
// would be read as 0 without a word, and one that is no value of its kind would reach the case:
// either is refused where the box is left or confirmed, with a message naming the field, and the
// box shows again what it showed before.

#include "core/number_text.h"
#include "core/prompts.h"

#include <QList>
#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

namespace sarvo {

// A message about what a box holds.
struct BoxNote {
    QString text;
    MessageIcon icon = MessageIcon::Warning;
};

// The one way a box's check tells the user. A modal message opened while the menu bar, a shortcut
// or a change of window is still handling the event that left the box can end the program, so
// the notes wait until that event has been handled: once no mouse button is held and no modal
// window of another is in front (a command the route started has run), a menu the route opened
// is closed unused, the notes show one after the other over the box's window (the window in use
// when the box is gone), and the keyboard returns to the box with its text selected. A box
// already waiting to be told takes no further notes, so a refusal is told once.
void TellAboutBox(QWidget& box, const QList<BoxNote>& notes, const QString& title = {});

// Refuses the box's text at once: resetText goes into the box (a line edit or an editable combo
// box), so that nothing reads the refused text, and the message is told (TellAboutBox).
void RefuseBoxText(QWidget& box, const QString& message, const QString& resetText,
                   MessageIcon icon = MessageIcon::Warning, const QString& title = {});

// Watches a line edit that holds a value of the kind: it remembers the last value it held,
// whether the program put it there or the user typed it and NumberKept took it. fieldName is the
// English caption the message names, translated when shown; units gives the display units the box
// shows its value in when it is checked (none: the program's own units).
void WatchNumberField(QLineEdit& field, const QString& fieldName, ValueKind kind,
                      std::function<ShownUnits()> units = {});
// Whether the watched field holds a value of its kind (ValueOfText); when not, refuses the text
// (RefuseBoxText with the text it held before) and returns false, before anything reads the text.
bool NumberKept(QLineEdit& field);
// The field's text when it holds a value of its kind, else the one it held before: what a window
// that closes hands on without asking.
QString KeptNumberText(const QLineEdit& field);

} // namespace sarvo
