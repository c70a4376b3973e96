/*
 * Keeps a selected entry of the calibration table in the settings and turns gauge readings into
 * calibrated lengths. The model holds a reference to the settings, so setCalibratorLength and
 * calibrate write straight into settings_.Calibration. select must come first: with no entry
 * selected (-1), lengths and offsets are absent and the writers do nothing. Gauge and calibrator
 * temperatures start at the base temperature and feed compensated.
 */
#include "gauge/calibration.h"

#include "core/language_db.h"
#include "gauge/measure_setup.h"

#include <algorithm>

namespace sarvo::gauge {

CalibrationModel::CalibrationModel(Settings& settings)
    : settings_(settings)
    , gaugeTempC_(settings.BaseTemperature)
    , calibratorTempC_(settings.BaseTemperature)
{
}

int CalibrationModel::entryCount() const
{
    // A count outside 0 to kCalibrationEntries is clamped, so a negative count means no entries.
    return std::clamp<int>(table().CalibratorCount, 0, kCalibrationEntries);
}

int CalibrationModel::entryOfBarLength() const
{
    int found = -1;
    // The comparison is in float, the type of BallBarLength. The last matching entry wins, and the
    // result is -1 when none matches.
    for (int i = 0; i < entryCount(); ++i) {
        if (static_cast<float>(table().NominalLength[i]) == settings_.BallBarLength)
            found = i;
    }
    return found;
}

void CalibrationModel::select(int entry)
{
    // An index outside the entries clears the selection.
    selected_ = entry >= 0 && entry < entryCount() ? entry : -1;
}

std::optional<double> CalibrationModel::calibratorLength() const
{
    if (selected_ < 0)
        return std::nullopt;
    return table().CalibratorLength[selected_];
}

void CalibrationModel::setCalibratorLength(double mm)
{
    if (selected_ >= 0)
        settings_.Calibration.CalibratorLength[selected_] = mm;
}

std::optional<double> CalibrationModel::offset() const
{
    // An entry's offset counts only while its calibrated flag is nonzero.
    if (selected_ < 0 || !table().LengthCalibrated[selected_])
        return std::nullopt;
    return table().LengthOffset[selected_];
}

double CalibrationModel::compensated(double lengthMm) const
{
    return CompensatedLength(lengthMm, gaugeTempC_, calibratorTempC_, settings_.BaseTemperature,
                             settings_.GaugeExpCoeff, settings_.CalibratorExpCoeff);
}

CalibrationReading CalibrationModel::live(double readingMm) const
{
    const double nominal = selected_ >= 0 ? table().NominalLength[selected_] : 0;
    // With no selection the nominal length is 0, so only the scaled reading is shown as measured.
    const double measured = readingMm * settings_.ScaleFactor + nominal;
    return {measured, compensated(measured) - offset().value_or(0)};
}

Outcome CalibrationModel::calibrate(const GaugeReading& reading, CalibrationReading& shown)
{
    static const QString location = QStringLiteral("Calibrating");
    if (selected_ < 0)
        return {};
    if (!reading.ok()) {
        const QString why = TranslatedDeviceErrorText(reading.status) + QStringLiteral(". ") +
                            Translate("The calibration was left unchanged.");
        return Outcome::failure(location, AppError::standard(AppError::kDeviceIoError, why));
    }
    CalibrationTable& table = settings_.Calibration;
    shown.measuredMm = table.NominalLength[selected_] + reading.mm * settings_.ScaleFactor;
    shown.compensatedMm = compensated(shown.measuredMm);
    // For example, a compensated 100.010 against a calibrator 100.004 gives an offset of 0.006,
    // which live then subtracts.
    table.LengthOffset[selected_] = shown.compensatedMm - table.CalibratorLength[selected_];
    // Clearing every flag first leaves only the selected entry marked calibrated.
    std::fill(table.LengthCalibrated.begin(), table.LengthCalibrated.end(), int16_t{0});
    table.LengthCalibrated[selected_] = -1;
    return {};
}

} // namespace sarvo::gauge
