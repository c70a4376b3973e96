#pragma once
// Boxes that hold a number of a kind (a length, a temperature, ...). A text that is no number
// would be read as 0 without a word, and one that is no value of its kind would reach the case:
// either is refused where the box is left or confirmed, with a message naming the field, and the
// box shows again what it showed before.

#include "core/number_text.h"
#include "core/prompts.h"

#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

namespace sarvo {

// Shows the message, puts resetText into the box (a line edit or an editable combo box) and the
// keyboard there with the text selected, so that the user types over it.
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
