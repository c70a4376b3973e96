/*
 * Turns stored settings, the open case and the typed field texts into the measurement window's
 * set-up values, without touching any widget. OpeningMeasureFields fills the fields from
 * "BasicInput" as the window opens. RebuildSamplingRates turns the field texts into a
 * SamplingRequest, lets BuildSamplingRates compute the list, and rewrites the texts when the arc
 * or feedrate was replaced. LeftFieldText applies each field's check when the field is left, and
 * FieldShapesSamplingRates tells whether the list must then be rebuilt. The remaining functions
 * give the temperature-compensated length, the calibration state of the bar length and the origin
 * of the latest stored measurement.
 */
#include "gauge/measure_setup.h"

#include "core/case.h"
#include "core/ini_file.h"
#include "core/number_format.h"
#include "core/pi.h"
#include "core/utilities.h"
#include "gauge/device.h"
#include "casedb/case_columns.h"
#include "casedb/case_store.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace sarvo::gauge {

namespace {

// Halves go to the even neighbour, as the list has always counted.
int RoundHalfEven(double value)
{
    // std::nearbyint follows the current rounding mode, by default round-to-nearest-even, so 2.5
    // gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

// Seconds of one run at v mm/s, single precision as the list has always computed it.
float RunSeconds(double startDeg, double endDeg, double radiusMm, float speed)
{
    // The arc's share of the circumference 2·kPi12·r, divided by the speed in mm/s.
    return static_cast<float>((endDeg - startDeg) * 2 * radiusMm * kPi12 / 360 / speed);
}

} // namespace

double FeedrateOrDefault(double mmPerMin, bool unitsInch)
{
    // A NaN fails the > 0 test and infinity fails isfinite, so both take the default.
    if (mmPerMin > 0 && std::isfinite(mmPerMin))
        return mmPerMin;
    // The inch default is converted to mm/min: 15 in/min x 25.4 = 381.
    return unitsInch ? kDefaultFeedrateInch * 25.4 : kDefaultFeedrateMm;
}

MeasureOpening OpeningMeasureFields(const IniFile& ini, const Case& openCase, const Settings& settings,
                                    const UnitState& units)
{
    const QString section = QStringLiteral("BasicInput");
    MeasureOpening opening;
    opening.startPos = ini.get(section, QStringLiteral("StartPosition"), QStringLiteral("0"));
    opening.endPos = ini.get(section, QStringLiteral("EndPosition"), QStringLiteral("360"));
    opening.overshoot = ini.get(section, QStringLiteral("AngularOvershoot"), QStringLiteral("180"));
    const double caseFeedrate = StrToDbl(openCase.Header[HdrFeedrate]);
    // The header holds mm/min, so LargeFactor turns it into the display unit; a 0, negative or
    // unreadable header feedrate goes to the ini key instead.
    if (caseFeedrate > 0) {
        opening.feedrate = FormatNumber(caseFeedrate * units.LargeFactor, units.LargeFormat);
    } else {
        // The key holds the display unit's number as typed.
        const QString fallback = settings.UnitsInch ? QStringLiteral("15") : QStringLiteral("400");
        double stored = StrToDbl(ini.get(section, QStringLiteral("Feedrate"), fallback));
        // A stored 0, negative or unreadable value takes the fallback, which is already in display
        // units, so no LargeFactor is applied.
        if (!(stored > 0))
            stored = StrToDbl(fallback);
        opening.feedrate = FormatNumber(stored, units.LargeFormat);
    }
    opening.temperature = FormatTemp(settings.BaseTemperature, settings);
    bool isNumber = false;
    // Non-numeric text gives index 1; the range is not checked here but later by ClampedRateIndex.
    const int rateIndex = ini.get(section, QStringLiteral("SamplingRate"), QStringLiteral("1")).trimmed().toInt(&isNumber);
    opening.samplingRateIndex = isNumber ? rateIndex : 1;
    return opening;
}

SamplingRates BuildSamplingRates(const SamplingRequest& request)
{
    SamplingRates rates;
    rates.feedrateMmPerMin = FeedrateOrDefault(request.feedrateMmPerMin, request.unitsInch);
    rates.startDeg = request.startDeg;
    rates.endDeg = request.endDeg;
    // Equal start and end give no arc, so the full circle 0..360 is used.
    if (rates.endDeg - rates.startDeg == 0) {
        rates.startDeg = 0;
        rates.endDeg = 360;
    }
    const double runEndDeg = RunStopAngle(rates.startDeg, rates.endDeg);
    // mm/min to mm/s.
    auto speed = static_cast<float>(rates.feedrateMmPerMin / 60);
    float seconds = RunSeconds(rates.startDeg, runEndDeg, request.radiusMm, speed);
    // seconds x 0.5 above 4000 means a run longer than 8000 s.
    if (seconds * 0.5 > kMaxPointsPerRun) {
        // The raised feedrate gives fewer than 8000 s, so one raise is always enough.
        rates.feedrateMmPerMin = std::floor(speed * 60.0 * seconds / 8000) + 1;
        speed = static_cast<float>(rates.feedrateMmPerMin / 60);
        seconds = RunSeconds(rates.startDeg, runEndDeg, request.radiusMm, speed);
    }

    // The starting rate depends on the gauge type; each pass halves it.
    double rateHz = request.ownGauge ? 1440 : 250;
    for (;;) {
        const int points = RoundHalfEven(seconds * rateHz);
        if (points < kMaxPointsPerRun) {
            // rateCode keeps the rate as a whole number: 0.48828125 Hz is stored as 4883.
            rates.items.push_back({points, RoundHalfEven(rateHz * 10000)});
            // Counts fall as the rate halves, so the selection ends on the last item still holding
            // at least previousPoints: with 400 before and items 2356, 1178, 589, 294, the 589
            // item is chosen.
            if (request.previousPoints <= points)
                rates.selected = static_cast<int>(rates.items.size()) - 1;
        }
        // The test comes after the push, so the item below 0.5 Hz or below 50 points is still
        // offered.
        if (rateHz < 0.5 || points < 50)
            break;
        rateHz /= 2;
    }
    // When every count is below previousPoints, the first and highest item is chosen.
    if (!rates.items.empty() && rates.selected < 0)
        rates.selected = 0;
    return rates;
}

SamplingRates RebuildSamplingRates(SamplingFields& fields, const QString& selectedItem, const Settings& settings,
                                   const UnitState& units)
{
    SamplingRequest request;
    // The typed feedrate is in display units per minute; dividing by LargeFactor gives mm/min.
    request.feedrateMmPerMin = StrToDbl(fields.feedrate) / units.LargeFactor;
    request.startDeg = LeadingNumber(fields.startPos);
    request.endDeg = LeadingNumber(fields.endPos);
    request.radiusMm = settings.DefaultTestRadius;
    request.ownGauge = settings.BallBarType == int16_t(GaugeType::OwnGauge);
    request.unitsInch = settings.UnitsInch;
    // Without a selected item the request keeps its default of 400 points.
    if (!selectedItem.isEmpty())
        request.previousPoints = RoundHalfEven(LeadingNumber(selectedItem));
    const SamplingRates rates = BuildSamplingRates(request);
    // The arc differs only when BuildSamplingRates replaced an empty arc with 0..360.
    if (rates.startDeg != request.startDeg || rates.endDeg != request.endDeg) {
        fields.startPos = QStringLiteral("0");
        fields.endPos = QStringLiteral("360");
    }
    // An exact comparison finds both a default taking the place of the typed value and a raise.
    if (rates.feedrateMmPerMin != request.feedrateMmPerMin)
        fields.feedrate = FormatNumber(rates.feedrateMmPerMin * units.LargeFactor, units.LargeFormat);
    return rates;
}

int ClampedRateIndex(int storedIndex, int itemCount)
{
    // -1 means nothing can be selected.
    if (itemCount <= 0)
        return -1;
    return std::clamp(storedIndex, 0, itemCount - 1);
}

float CheckedEndAngle(const QString& endText, const QString& startText)
{
    auto end = static_cast<float>(StrToDbl(endText));
    const auto start = static_cast<float>(LeadingNumber(startText));
    // The end must exceed the start by more than 90: start 0 and end 60 give 90. The 540 cap is
    // applied after this step.
    if (end - 90 <= start)
        end = start + 90;
    return std::min(end, 540.0f);
}

float CheckedStartAngle(const QString& startText, const QString& endText)
{
    auto start = static_cast<float>(StrToDbl(startText));
    const auto end = static_cast<float>(LeadingNumber(endText));
    // Start 100 with end 150 gives 60; the -180 floor is applied after this step.
    if (end <= start + 90)
        start = end - 90;
    return std::max(start, -180.0f);
}

double CheckedFeedrate(const QString& text, double largeFactor, bool unitsInch)
{
    return FeedrateOrDefault(StrToDbl(text) / largeFactor, unitsInch);
}

QString CheckedOvershootWhileTyping(const QString& text)
{
    // Only a leading negative number is replaced; any other text passes unchanged.
    return LeadingNumber(text) < 0 ? QStringLiteral("0") : text;
}

QString LeftFieldText(MeasureField field, const MeasureFieldTexts& texts, const UnitState& units, bool unitsInch)
{
    const QString& text = FieldText(texts, field);
    const QString wholeDegrees = QStringLiteral("###0");
    switch (field) {
    case MeasureField::StartPos:
        return FormatNumber(CheckedStartAngle(text, FieldText(texts, MeasureField::EndPos)), wholeDegrees);
    case MeasureField::EndPos:
        return FormatNumber(CheckedEndAngle(text, FieldText(texts, MeasureField::StartPos)), wholeDegrees);
    case MeasureField::Overshoot:
        return FormatNumber(static_cast<float>(StrToDbl(text)), wholeDegrees);
    case MeasureField::Feedrate:
        // The feedrate is checked in mm/min and converted back to display units for showing.
        return FormatNumber(CheckedFeedrate(text, units.LargeFactor, unitsInch) * units.LargeFactor, units.LargeFormat);
    case MeasureField::CentreX:
    case MeasureField::CentreY:
    case MeasureField::CentreZ:
        return FormatNumber(StrToDbl(text), units.LargeFormat);
    case MeasureField::GaugeTemp:
    case MeasureField::MachineTemp:
        return FormatNumber(StrToDbl(text), QStringLiteral("##0.0"));
    }
    // Reached only with a value outside the listed enumerators.
    return text;
}

bool FieldShapesSamplingRates(MeasureField field)
{
    return field == MeasureField::StartPos || field == MeasureField::EndPos || field == MeasureField::Feedrate;
}

std::array<QString, 4> AxisTexts(TestPlane plane)
{
    switch (plane) {
    case TestPlane::XZ:
        return {QStringLiteral(" + X"), QStringLiteral(" - X"), QStringLiteral(" - Z"), QStringLiteral(" + Z")};
    case TestPlane::YZ:
        return {QStringLiteral(" + Y"), QStringLiteral(" - Y"), QStringLiteral(" + Z"), QStringLiteral(" - Z")};
    case TestPlane::XY:
        break;
    }
    return {QStringLiteral(" + X"), QStringLiteral(" - X"), QStringLiteral(" + Y"), QStringLiteral(" - Y")};
}

QString PlaneKey(TestPlane plane)
{
    switch (plane) {
    case TestPlane::XZ:
        return QStringLiteral("xz");
    case TestPlane::YZ:
        return QStringLiteral("yz");
    case TestPlane::XY:
        break;
    }
    return QStringLiteral("xy");
}

double CompensatedLength(double lengthMm, double gaugeTempC, double otherTempC, double baseTempC,
                         double gaugeCoeff, double otherCoeff)
{
    // The coefficients are per million per degree: L = 300, gauge at 25 and machine at 22 against
    // base 20, both 11.5, give 34.5, so 300 + 0.01035 mm.
    const double expansion = (gaugeTempC - baseTempC) * gaugeCoeff - (otherTempC - baseTempC) * otherCoeff;
    return lengthMm + 1e-6 * expansion * lengthMm;
}

double LiveLengthMm(double readingMm, double zeroOffsetMm, double gaugeTempC, double machineTempC,
                    const Settings& settings)
{
    // The scaled reading is added to the nominal bar length before the zero offset is taken off.
    const double length = readingMm * settings.ScaleFactor + settings.BallBarLength - zeroOffsetMm;
    return CompensatedLength(length, gaugeTempC, machineTempC, settings.BaseTemperature, settings.GaugeExpCoeff,
                             settings.MachineExpCoeff);
}

BarLengthCalibration LookUpBarLength(const Settings& settings)
{
    const CalibrationTable& table = settings.Calibration;
    const int count = std::clamp<int>(table.CalibratorCount, 0, kCalibrationEntries);
    for (int i = 0; i < count; ++i) {
        // Both sides are compared as float, so a double entry equal to the length once rounded
        // matches.
        if (static_cast<float>(table.NominalLength[i]) != settings.BallBarLength)
            continue;
        if (table.LengthCalibrated[i])
            return {CalibrationPanel::Calibrated, table.LengthOffset[i], true};
        // The first entry of the length decides; when it is not calibrated, the search stops.
        break;
    }
    // Bar types 1 to 3 reference themselves and count as calibrated with offset 0.
    const bool referencing = settings.BallBarType >= 1 && settings.BallBarType <= 3;
    if (referencing)
        return {CalibrationPanel::Referenced, 0, true};
    return {CalibrationPanel::NonCalibrated, 0, false};
}

std::optional<std::array<double, 3>> LastMeasurementOrigin(const casedb::CaseStore& store, TestPlane plane,
                                                           const QString& machine)
{
    namespace col = casedb::col;
    auto quoted = [](const char* name) { return QStringLiteral("\"%1\"").arg(QLatin1String(name)); };
    try {
        // Table and column names are quoted into the text, while plane and machine are bound; the
        // newest date comes first, and the highest id breaks ties.
        QSqlQuery query = store.run(
            QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? AND %6 = ? ORDER BY %7 DESC, %8 DESC LIMIT 1")
                .arg(quoted(col::OrigX), quoted(col::OrigY), quoted(col::OrigZ), quoted(casedb::tbl::Measure),
                     quoted(col::Plane), quoted(col::Machine), quoted(col::Date), quoted(col::Meas_ID)),
            {PlaneKey(plane), machine});
        if (!query.next())
            return std::nullopt;
        std::array<double, 3> origin{};
        for (int axis = 0; axis < 3; ++axis) {
            bool isNumber = false;
            origin[axis] = query.value(axis).toDouble(&isNumber);
            // A NULL or non-numeric coordinate gives no origin at all rather than a partial one.
            if (!isNumber)
                return std::nullopt;
        }
        return origin;
    } catch (...) {
        // Without an earlier origin the fields keep what they show; nothing to tell the user.
        return std::nullopt;
    }
}

} // namespace sarvo::gauge
