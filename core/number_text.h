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
    Number,       // any number
    Count,        // how many: readings of a static point
    Length,       // mm, a bar, calibrator or radius: positive
    SignedLength, // mm, an origin or offset: either sign
    Temperature,  // degrees Celsius
    Coefficient,  // expansion coefficient, ppm per degree Celsius
    Feedrate,     // mm/min
    Angle,        // degrees
    ScaleFactor,  // multiplier of the gauge's readings
    SampleRate,   // Hz
};

// Whether a value of the kind, in the program's own units, is one the program can work with
// (finite, always):
// - a count: a whole number from 1 that 16 bits hold, as every count is kept;
// - a length: above 0 and no more than a machine tool holds (100 m); a signed length that far
//   either way;
// - temperatures and coefficients as the temperature compensation takes them
//   (IsUsableTemperature, IsUsableExpansionCoefficient);
// - a feedrate and an angle that single precision holds, in which the case keeps them;
// - a scale factor: a bar's calibration ratio, 0.5 to 2 (a real one is far closer to 1);
// - a sample rate: above 0 and within single precision, in which the case database keeps it.
bool IsUsableValue(ValueKind kind, double value);

// A dynamic test moves the machine: its feedrate is above 0, beside the feedrate's rule.
bool IsUsableFeedrate(double mmPerMin, bool dynamic);

// The scale factor a stored or typed factor stands for: 0 is a factor never set and stands for 1;
// nullopt when it is none (IsUsableValue).
std::optional<double> ScaleFactorOf(double factor);

// The display units a box shows its value in: lengths (both kinds) and feedrates times largeFactor,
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
