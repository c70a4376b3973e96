/*
 * Turns a box's text into a value of its kind and decides whether such a value is usable.
 * ValueOfText reads the text with ParseNumber and converts it from the shown units into the
 * program's units. It then checks the result with IsUsableValue, which holds one range rule per
 * ValueKind. ScaleFactorOf and IsUsableFeedrate add rules of their own on top of those ranges.
 */
#include "core/number_text.h"

#include "core/language_db.h"
#include "core/units.h"
#include "core/utilities.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace sarvo {

namespace {

constexpr double kLongestLengthMm = 100000; // 100 m
// Feedrates, angles and sample rates are kept in single precision, so they are limited to the
// largest float.
constexpr double kSingleRange = std::numeric_limits<float>::max();
// A count is kept in 16 bits, so 32767 is the largest.
constexpr double kLargestCount = std::numeric_limits<int16_t>::max();
constexpr double kLowestScaleFactor = 0.5;
constexpr double kHighestScaleFactor = 2.0;

} // namespace

bool IsNumericText(const QString& text)
{
    return ParseNumber(text).has_value();
}

QString InvalidValueText(const QString& field, const QString& text)
{
    return Translate(QStringLiteral("Invalid Value.")) + QLatin1Char(' ') + Translate(field) + QStringLiteral(" = ") + text;
}

bool IsUsableValue(ValueKind kind, double value)
{
    if (!std::isfinite(value))
        return false;
    switch (kind) {
    case ValueKind::Number:
        return true;
    case ValueKind::Count:
        // A count must be whole, from 1 to 32767: 0, 2.5 and 40000 all fail.
        return value >= 1 && value <= kLargestCount && value == std::trunc(value);
    case ValueKind::Length:
        return value > 0 && value <= kLongestLengthMm;
    case ValueKind::SignedLength:
        return std::fabs(value) <= kLongestLengthMm;
    case ValueKind::Temperature:
        return IsUsableTemperature(value);
    case ValueKind::Coefficient:
        return IsUsableExpansionCoefficient(value);
    case ValueKind::Feedrate:
    case ValueKind::Angle:
        return std::fabs(value) <= kSingleRange;
    case ValueKind::ScaleFactor:
        return value >= kLowestScaleFactor && value <= kHighestScaleFactor;
    case ValueKind::SampleRate:
        return value > 0 && value <= kSingleRange;
    }
    // Reached only by a value outside the listed enumerators, which is refused.
    return false;
}

bool IsUsableFeedrate(double mmPerMin, bool dynamic)
{
    // A static test accepts a feedrate of 0; a dynamic one needs a feedrate above 0.
    return IsUsableValue(ValueKind::Feedrate, mmPerMin) && (!dynamic || mmPerMin > 0);
}

std::optional<double> ScaleFactorOf(double factor)
{
    // A factor of 0 means it was never set and reads as 1. So 0 gives 1, 1.002 gives 1.002, and 3
    // gives nullopt.
    if (factor == 0.0)
        return 1.0;
    if (!IsUsableValue(ValueKind::ScaleFactor, factor))
        return std::nullopt;
    return factor;
}

ShownUnits ShownUnitsOf(const UnitState& units, const Settings& settings)
{
    return {units.LargeFactor, TemperaturesInCelsius(settings)};
}

std::optional<double> ValueOfText(ValueKind kind, const QString& text, const ShownUnits& shown)
{
    const std::optional<double> number = ParseNumber(text);
    if (!number)
        return std::nullopt;
    double value = *number;
    switch (kind) {
    case ValueKind::Length:
    case ValueKind::SignedLength:
    case ValueKind::Feedrate:
        // Undoes the display scaling: with largeFactor 2, a shown 300 becomes 150 mm.
        value /= shown.largeFactor;
        break;
    case ValueKind::Temperature:
        if (!shown.celsius)
            value = (value - 32) * (5.0 / 9.0); // as TempToCelsius
        break;
    case ValueKind::Coefficient:
        if (!shown.celsius)
            value = value * 9 / 5;
        break;
    case ValueKind::Number:
    case ValueKind::Count:
    case ValueKind::Angle:
    case ValueKind::ScaleFactor:
    case ValueKind::SampleRate:
        break;
    }
    // The range check runs after conversion, so every limit is in the program's own units,
    // whatever units the box shows.
    if (!IsUsableValue(kind, value))
        return std::nullopt;
    return value;
}

} // namespace sarvo
