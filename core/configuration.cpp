/*
 * Turns stored settings into the texts of the configuration boxes, and the edited texts back into
 * settings. The constructor records each number box's exact value beside the text formatted for
 * it. coefficientOf and accept's kept return that exact value while the text is unchanged;
 * otherwise they read the text, matching list entries to their exact values. switchTemperatureUnit
 * rewrites the coefficient texts in the entries it is given and updates the stored pairs to match,
 * so later calls must use those same entries. accept checks the number boxes, stores the values in
 * a trapped step, and then checks the hexadecimal addresses and the interrupt.
 */
#include "core/configuration.h"

#include "core/checked_math.h"
#include "core/language_db.h"
#include "core/number_format.h"
#include "core/number_text.h"
#include "core/units.h"
#include "core/utilities.h"

#include <algorithm>
#include <cmath>

namespace sarvo {

namespace {

// Coefficients are kept per degree Celsius; a Fahrenheit degree is 5/9 of one.
constexpr double kPerFahrenheit = 5.0 / 9.0;
// Turns a value typed per degree Fahrenheit back into one per degree Celsius.
constexpr double kPerCelsiusOfFahrenheit = 9.0 / 5.0;

// The choices the coefficient boxes list, kept per degree Celsius; coefficientText converts them
// when Fahrenheit is shown.
const QList<double> kGaugeCoefficients = {8.0, 9.0, 10.0, 11.0, 11.5};
const QList<double> kCalibratorCoefficients = {0.0, 10.7};

// Limits used by accept: the base address may be anything from C0000 to CFF00 inclusive, the I/O
// address must be above 0 and below 500, and the rounded interrupt must lie from 0 to 15.
constexpr int32_t kLowestBaseAddress = 0xC0000;
constexpr int32_t kHighestBaseAddress = 0xCFF00;
constexpr int32_t kIoAddressLimit = 0x500;
constexpr double kHighestInterrupt = 15;

constexpr char kGaugeCoefficientField[] = "Gauge Expansion Coefficient";
constexpr char kCalibratorCoefficientField[] = "Calibrator Expansion Coefficient";

const QString kCoefficientPattern = QStringLiteral("##0.0");
const QString kScaleFactorPattern = QStringLiteral("0.000000");

// The message is the translated text with the untranslated range appended, as in "…must be
// between" followed by " C0000 - CFF00".
ConfigurationRejection rejection(ConfigurationRejection::Box box, const char* message, const char* range,
                                 const char* resetText)
{
    return {box, Translate(QString::fromLatin1(message)) + QString::fromLatin1(range), QString::fromLatin1(resetText)};
}

} // namespace

ConfigurationModel::ConfigurationModel(const Settings& settings, const UnitState& units, const QLocale& locale)
    : loaded_(settings)
    , units_(units)
    , locale_(locale)
{
    ConfigurationEntries& e = initial_;
    e.celsius = TemperaturesInCelsius(settings);
    gauge_ = {settings.GaugeExpCoeff, coefficientText(settings.GaugeExpCoeff, e.celsius)};
    calibrator_ = {settings.CalibratorExpCoeff, coefficientText(settings.CalibratorExpCoeff, e.celsius)};
    e.gaugeCoefficient = gauge_.text;
    e.calibratorCoefficient = calibrator_.text;
    scaleFactor_ = {settings.ScaleFactor, FormatNumber(settings.ScaleFactor, kScaleFactorPattern, locale_)};
    e.scaleFactor = scaleFactor_.text;
    staticCount_ = {double(settings.StaticMeasurements), QString::number(settings.StaticMeasurements)};
    e.staticCount = staticCount_.text;
    reliability_ = {settings.ReliabilitySetting,
                    FormatNumber(settings.ReliabilitySetting * units_.SmallFactor, units_.SmallFormat, locale_)};
    e.reliability = reliability_.text;
    // A ball bar type outside the enum is shown as the first type.
    const bool knownType = settings.BallBarType >= kRenishawQC10 && settings.BallBarType <= kOwnGauge;
    e.ballBarType = knownType ? int(settings.BallBarType) : int(kRenishawQC10);
    e.commPort = SerialDevicePath(settings.CommPort);
    // Both port boxes start with the same port; accept reads the one that belongs to the chosen
    // type.
    e.ownGaugePort = e.commPort;
    e.autoDetect = settings.AutoDetect;
    e.baseAddress = HexText32(settings.BaseAddress);
    e.ioAddress = HexText16(settings.IoAddress);
    // Any axis other than 1 or 2 shows as neither chosen.
    e.axisNumber = settings.AxisNumber == 1 || settings.AxisNumber == 2 ? settings.AxisNumber : 0;
    e.irqNumber = QString::number(settings.IrqNumber);
}

QString ConfigurationModel::coefficientText(double perCelsius, bool celsius) const
{
    // For example, 11.5 per °C shown in Fahrenheit is 11.5 × 5/9 ≈ 6.389, which the "##0.0"
    // pattern turns into "6.4".
    return FormatNumber(celsius ? perCelsius : perCelsius * kPerFahrenheit, kCoefficientPattern, locale_);
}

QStringList ConfigurationModel::gaugeCoefficientList(bool celsius) const
{
    QStringList list;
    for (const double v : kGaugeCoefficients)
        list << coefficientText(v, celsius);
    return list;
}

QStringList ConfigurationModel::calibratorCoefficientList(bool celsius) const
{
    QStringList list;
    for (const double v : kCalibratorCoefficients)
        list << coefficientText(v, celsius);
    return list;
}

QStringList ConfigurationModel::staticCountList()
{
    return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("20")};
}

QStringList ConfigurationModel::ioAddressList()
{
    return QStringLiteral("0E0 110 120 130 140 150 160 170 180 190 1A0 1B0 1C0 1D0 1E0 210 220 230 240 250 260 280 "
                          "290 2A0 2B0 2C0 2D0 300 310 320 330 340 350 390")
        .split(u' ');
}

QStringList ConfigurationModel::interruptList()
{
    return {QStringLiteral("5"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
            QStringLiteral("15")};
}

double ConfigurationModel::coefficientOf(const Shown& shown, const QString& text, bool celsius,
                                         const QList<double>& list) const
{
    // An unchanged text returns the exact value behind it, even when a unit switch put that value
    // there.
    if (text == shown.text)
        return shown.value;
    // An entry of the list stands for its exact value, not for its rounded text.
    for (const double v : list) {
        // With Fahrenheit shown, "6.4" matches the listed 11.5, so 11.5 comes back instead of 6.4
        // × 9/5 = 11.52.
        if (text == coefficientText(v, celsius))
            return v;
    }
    // Any other text is read as a number and converted to per Celsius when the box shows
    // Fahrenheit.
    const double typed = StrToDbl(text);
    return celsius ? typed : typed * kPerCelsiusOfFahrenheit;
}

std::optional<ConfigurationRejection> ConfigurationModel::switchTemperatureUnit(ConfigurationEntries& entries,
                                                                               bool celsius)
{
    // Switching to the unit already shown changes nothing and refuses nothing.
    if (entries.celsius == celsius)
        return std::nullopt;
    using Box = ConfigurationRejection::Box;
    std::optional<ConfigurationRejection> refused;
    const auto convert = [&](Box box, const char* field, Shown& shown, QString& text, const QList<double>& list) {
        // A second coefficient that is none, once the first has been refused, shows its value
        // before in the new unit without a second message.
        const std::optional<double> perCelsius =
            text == shown.text || IsNumericText(text) ? std::optional(coefficientOf(shown, text, entries.celsius, list))
                                                      : std::nullopt;
        const bool usable = perCelsius && IsUsableValue(ValueKind::Coefficient, *perCelsius);
        // Only the first refused box produces a message; the second box is reset silently to its
        // earlier value.
        if (!usable && refused) {
            shown.text = coefficientText(shown.value, celsius);
            return;
        }
        if (!usable) {
            // Refused before it is converted: the box shows its value before, in the new unit.
            refused = ConfigurationRejection{box, InvalidValueText(QString::fromLatin1(field), text), {}};
            shown.text = coefficientText(shown.value, celsius);
            // The box and the rejection's reset text both become the earlier value written in the
            // new unit.
            text = refused->resetText = shown.text;
            return;
        }
        // An accepted typed value becomes the box's exact value from here on, so a later switch
        // back restores it without rounding.
        shown = {*perCelsius, coefficientText(*perCelsius, celsius)};
        text = shown.text;
    };
    convert(Box::GaugeCoefficient, kGaugeCoefficientField, gauge_, entries.gaugeCoefficient, kGaugeCoefficients);
    convert(Box::CalibratorCoefficient, kCalibratorCoefficientField, calibrator_, entries.calibratorCoefficient,
            kCalibratorCoefficients);
    entries.celsius = celsius;
    return refused;
}

std::optional<double> ConfigurationModel::reliabilityOf(const QString& text) const
{
    // The result is scaled by 1000 into the unit of ReliabilitySetting, the same unit
    // reliability_.value holds, so accept's kept can use either one.
    const std::optional<double> mm = ValueOfText(ValueKind::Length, text, {.largeFactor = units_.SmallFactor * 1000});
    return mm ? std::optional(*mm * 1000) : std::nullopt;
}

QString ConfigurationModel::reliabilityText(const QString& typed) const
{
    // An unchanged text, or one that is no length, stays exactly as typed.
    if (typed == reliability_.text || !reliabilityOf(typed))
        return typed;
    // The typed number is already in the small unit, so it is only reformatted with SmallFormat,
    // not converted.
    return FormatNumber(StrToDbl(typed), units_.SmallFormat, locale_);
}

ConfigurationResult ConfigurationModel::accept(const ConfigurationEntries& e, const Settings& current) const
{
    ConfigurationResult result;
    Settings& s = result.settings;
    // Settings the window does not edit keep their current values.
    s = current;
    // Each box's value by the rule of its kind; nullopt for a text that is none. A box showing
    // what it was filled with keeps that exact value.
    const auto kept = [](const Shown& shown, const QString& text, const std::optional<double>& typed) {
        return text == shown.text ? std::optional(shown.value) : typed;
    };
    const auto coefficient = [&](const Shown& shown, const QString& text,
                                 const QList<double>& list) -> std::optional<double> {
        if (text != shown.text && !IsNumericText(text))
            return std::nullopt;
        // Also one showing what it showed: its value may have come in through a unit switch.
        const double perCelsius = coefficientOf(shown, text, e.celsius, list);
        return IsUsableValue(ValueKind::Coefficient, perCelsius) ? std::optional(perCelsius) : std::nullopt;
    };
    // The scale factor is first read as a plain number; ScaleFactorOf then decides whether it is a
    // usable factor.
    const std::optional<double> typedFactor = ValueOfText(ValueKind::Number, e.scaleFactor);
    using Box = ConfigurationRejection::Box;
    // The order of this table matters: the store step below reads values by index 0 to 4.
    const struct {
        Box box;
        const char* field;
        const QString& typed;
        const QString& before;
        std::optional<double> value;
    } numberBoxes[] = {
        {Box::GaugeCoefficient, kGaugeCoefficientField, e.gaugeCoefficient, gauge_.text,
         coefficient(gauge_, e.gaugeCoefficient, kGaugeCoefficients)},
        {Box::CalibratorCoefficient, kCalibratorCoefficientField, e.calibratorCoefficient, calibrator_.text,
         coefficient(calibrator_, e.calibratorCoefficient, kCalibratorCoefficients)},
        {Box::ScaleFactor, "Scale Factor", e.scaleFactor, scaleFactor_.text,
         kept(scaleFactor_, e.scaleFactor, typedFactor ? ScaleFactorOf(*typedFactor) : std::nullopt)},
        {Box::StaticCount, "Static Measurements / Point", e.staticCount, staticCount_.text,
         kept(staticCount_, e.staticCount, ValueOfText(ValueKind::Count, e.staticCount))},
        {Box::Reliability, "Reliability of Ball Bar", e.reliability, reliability_.text,
         kept(reliability_, e.reliability, reliabilityOf(e.reliability))},
    };
    // A text that is no value of its kind: refused, the box back at what it showed before.
    for (const auto& number : numberBoxes) {
        // Only the first box in table order that fails is reported, and nothing is stored.
        if (!number.value) {
            result.rejection = {number.box, InvalidValueText(QString::fromLatin1(number.field), number.typed), number.before};
            return result;
        }
    }
    // A conversion that fails in here, such as a count out of range for CheckedInt16, ends up in
    // outcome and returns before the address checks.
    result.outcome = Trapped(QStringLiteral("Configuring"), [&] {
        s.TemperatureUnits = e.celsius ? QStringLiteral("Celsius") : QStringLiteral("Fahrenheit");
        s.GaugeExpCoeff = *numberBoxes[0].value;
        s.CalibratorExpCoeff = *numberBoxes[1].value;
        s.ScaleFactor = *numberBoxes[2].value;
        s.StaticMeasurements = CheckedInt16(*numberBoxes[3].value);
        s.ReliabilitySetting = CheckedSingle(*numberBoxes[4].value);
        // A type outside the enum keeps the current setting's type.
        if (e.ballBarType >= kRenishawQC10 && e.ballBarType <= kOwnGauge)
            s.BallBarType = int16_t(e.ballBarType);
        // A port shown as loaded keeps the setting's own spelling (an old "COMn").
        const QString port = (s.BallBarType == kOwnGauge ? e.ownGaugePort : e.commPort).trimmed();
        // If the loaded setting was "COM1" and the box still shows SerialDevicePath("COM1"), then
        // "COM1" itself is stored.
        s.CommPort = port == SerialDevicePath(loaded_.CommPort) ? loaded_.CommPort : port;
        // AutoDetect is taken from the window only when the own gauge is chosen.
        if (s.BallBarType == kOwnGauge)
            s.AutoDetect = e.autoDetect;
        if (e.axisNumber == 1 || e.axisNumber == 2)
            s.AxisNumber = int16_t(e.axisNumber);
    });
    if (!result.outcome.ok())
        return result;

    // Every check runs whatever type is chosen; the first that fails stores nothing.
    const int32_t base = HexToLong(e.baseAddress);
    if (base < kLowestBaseAddress || base > kHighestBaseAddress) {
        result.rejection = rejection(Box::BaseAddress, "Base Address must be between", " C0000 - CFF00", "C8000");
        return result;
    }
    const int32_t io = HexToLong(e.ioAddress);
    // An address of 0 is refused as well as anything from 500 up.
    if (io >= kIoAddressLimit || io <= 0) {
        result.rejection = rejection(Box::IoAddress, "I/O-port address must be between", " 0 - 500", "330");
        return result;
    }
    // The leading number is rounded to the nearest integer, so "12" passes and "16" is refused.
    const double irq = std::nearbyint(LeadingNumber(e.irqNumber));
    if (irq < 0 || irq > kHighestInterrupt) {
        result.rejection = rejection(Box::IrqNumber, "IRQ-number must be between", " 0 - 15", "12");
        return result;
    }
    // These three fields are written only after all three checks pass; a rejected result still
    // carries the window's other values, so callers decide by accepted().
    s.BaseAddress = base;
    s.IoAddress = int16_t(io);
    s.IrqNumber = int16_t(irq);
    return result;
}

} // namespace sarvo
