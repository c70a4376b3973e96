#pragma once
// Whether a typed text is a number, and a value of its kind, and the message that refuses one
// that is not.

#include <QString>

#include <optional>

namespace sarvo {

struct Settings;
struct UnitState;

// Whether a box's text is a number StrToDbl reads whole (ParseNumber): the box takes exactly
// what it then reads, so a text the reading would cut ("1,250.5", "1,000,000") is refused, in
// every locale. Blanks around it are allowed, an empty text is no number.
bool IsNumericText(const QString& text);

// The message that refuses a field's text: "Invalid Value. <field> = <text>", the field's caption
// translated.
QString InvalidValueText(const QString& field, const QString& text);

// The kinds of value the boxes, readers and settings keys hold. Each kind has one rule, so a box
// of that kind refuses exactly what every other place refuses.
enum class ValueKind {
    Number,      // any number
    Length,      // mm
    Temperature, // degrees Celsius
    Coefficient, // expansion coefficient, ppm per degree Celsius
    Feedrate,    // mm/min
    Angle,       // degrees
};

// Whether a value of the kind, in the program's own units, is one the program can work with:
// temperatures and coefficients as the temperature compensation takes them
// (IsUsableTemperature, IsUsableExpansionCoefficient); a length no more than a machine tool
// holds (100 m) either way; a feedrate and an angle that single precision holds, in which the
// case keeps them.
bool IsUsableValue(ValueKind kind, double value);

// The display units a box shows its value in: lengths and feedrates times largeFactor,
// temperatures and coefficients per degree Celsius or Fahrenheit.
struct ShownUnits {
    double largeFactor = 1;
    bool celsius = true;
};
ShownUnits ShownUnitsOf(const UnitState& units, const Settings& settings);

// The value a box's text of that kind stands for, in the program's units; nullopt when the text
// is no number (IsNumericText) or its value is not one of the kind (IsUsableValue).
std::optional<double> ValueOfText(ValueKind kind, const QString& text, const ShownUnits& shown = {});

} // namespace sarvo
