/*
 * Exercises the configuration dialog's model, which turns Settings and UnitState into the texts
 * the boxes show, converts the coefficient texts when the temperature unit is switched, and on
 * accept parses every box into a copy of the settings or stops at a rejection naming the box, its
 * message and the text to reset it to. The fixture reads the defaults from the fixture's ini file
 * and then gives the calibrator coefficient and reliability values of their own, so a mixed-up or
 * rounded field shows. model() builds from the settings and units as they stand, so setInch runs
 * after any change to the inch flag and before model().
 */
#include "core/configuration.h"

#include "core/ini_file.h"
#include "core/number_text.h"
#include "core/settings_file.h"
#include "tests/support/core_test.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace sarvo {
namespace {

class ConfigurationTest : public test::CoreTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first; the read below uses its appPath and iniFile.
        CoreTest::SetUp();
        settings = ReadSettings(appPath, iniFile).settings; // the defaults: Celsius, gauge 11.5, COM1
        // 10.7 differs from the gauge's 11.5, so swapping the two coefficients would be caught.
        settings.CalibratorExpCoeff = 10.7;
        // 5.5 lies between whole numbers: the metric box shows it as "6", yet accepting that
        // untouched text must still store 5.5.
        settings.ReliabilitySetting = 5.5f;
        // Computes the units once before any model exists; without it units would hold no factors
        // or captions.
        setInch(false);
    }
    void setInch(bool inch)
    {
        settings.UnitsInch = inch;
        // ComputeUnits derives the factors and captions from the settings and the ini file;
        // changing UnitsInch without this call would leave units on the old system.
        ComputeUnits(units, settings, IniFile(iniFile));
    }
    ConfigurationModel model() const { return ConfigurationModel(settings, units, QLocale::c()); }

    Settings settings;
    UnitState units;
};

TEST_F(ConfigurationTest, UnchangedEntriesStoreTheSettingsAsTheyWere)
{
    // Every pairing of length unit and temperature unit must give back the settings unchanged when
    // nothing is typed.
    for (const bool inch : {false, true}) {
        for (const char* unit : {"Celsius", "Fahrenheit"}) {
            settings.TemperatureUnits = unit;
            setInch(inch);
            const ConfigurationModel m = model();
            const ConfigurationResult r = m.accept(m.initialEntries(), settings);
            ASSERT_TRUE(r.accepted());
            // Holds in Fahrenheit too, where the box shows a converted, rounded text rather than
            // 11.5.
            EXPECT_EQ(r.settings.GaugeExpCoeff, 11.5) << unit;
            EXPECT_EQ(r.settings.CalibratorExpCoeff, 10.7) << unit;
            EXPECT_EQ(r.settings.ReliabilitySetting, 5.5f) << inch; // shown as "6" or "0.00022"
            EXPECT_EQ(r.settings.CommPort, "COM1");
        }
    }
    // The stored COM1 is shown as a serial device path; COM12 gives /dev/ttyS11 in the last test,
    // so COMn maps to ttyS(n-1).
    EXPECT_EQ(model().initialEntries().commPort, "/dev/ttyS0");
}

TEST_F(ConfigurationTest, UnitSwitchConvertsTheShownCoefficients)
{
    ConfigurationModel m = model();
    ConfigurationEntries e = m.initialEntries();
    // false selects Fahrenheit, as the stored unit at 228 shows. Per degree Fahrenheit a
    // coefficient is 5/9 of its Celsius value: 11.5 × 5/9 = 6.39 shows "6.4" and 10.7 × 5/9 = 5.94
    // shows "5.9".
    m.switchTemperatureUnit(e, false);
    EXPECT_EQ(e.gaugeCoefficient, "6.4");
    EXPECT_EQ(e.calibratorCoefficient, "5.9");
    ConfigurationResult r = m.accept(e, settings);
    EXPECT_EQ(r.settings.TemperatureUnits, "Fahrenheit");
    // An untouched converted text gives back the stored 11.5 exactly, not 6.4 × 9/5 = 11.52.
    EXPECT_EQ(r.settings.GaugeExpCoeff, 11.5);

    // A typed coefficient is stored as the user sees it, per degree Celsius, and survives a round trip.
    e.gaugeCoefficient = "5";
    // A typed 5 per degree Fahrenheit is 5 × 9/5 = 9 per degree Celsius.
    EXPECT_DOUBLE_EQ(m.accept(e, settings).settings.GaugeExpCoeff, 9.0);
    e.gaugeCoefficient = "6.43";
    // Back in Celsius the box shows 6.43 × 9/5 = 11.574 rounded to "11.6"; switching to Fahrenheit
    // again must give 6.43 back rather than 11.6 × 5/9, so the typed value is what gets stored.
    m.switchTemperatureUnit(e, true);
    EXPECT_EQ(e.gaugeCoefficient, "11.6");
    m.switchTemperatureUnit(e, false);
    r = m.accept(e, settings);
    EXPECT_EQ(r.settings.TemperatureUnits, "Fahrenheit");
    EXPECT_DOUBLE_EQ(r.settings.GaugeExpCoeff, 6.43 * 9 / 5);

    // A text that is no number is refused at the switch: the box shows its value before in the
    // new unit, which OK then stores.
    e.calibratorCoefficient = "xyz";
    // The switch returns the rejection instead of converting the text.
    const std::optional<ConfigurationRejection> refused = m.switchTemperatureUnit(e, true);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->box, ConfigurationRejection::Box::CalibratorCoefficient);
    EXPECT_EQ(refused->message, InvalidValueText("Calibrator Expansion Coefficient", "xyz"));
    // The refused box falls back to its value from before the edit, shown in the new unit,
    // Celsius: 10.7.
    EXPECT_EQ(e.calibratorCoefficient, "10.7");
    r = m.accept(e, settings);
    ASSERT_TRUE(r.accepted());
    EXPECT_EQ(r.settings.CalibratorExpCoeff, 10.7);
}

// A coefficient the temperature compensation cannot work with is refused as text is, judged per
// degree Celsius whatever unit it is typed in; the largest real one is kept.
TEST_F(ConfigurationTest, CoefficientsTheCompensationCannotUseAreRefused)
{
    ConfigurationModel m = model();
    ConfigurationEntries e = m.initialEntries();
    // The resetText of a refused box is its initial shown text, "11.5".
    e.gaugeCoefficient = "1e300";
    ConfigurationResult r = m.accept(e, settings);
    ASSERT_TRUE(r.rejection);
    EXPECT_EQ(r.rejection->box, ConfigurationRejection::Box::GaugeCoefficient);
    EXPECT_EQ(r.rejection->message, InvalidValueText("Gauge Expansion Coefficient", "1e300"));
    EXPECT_EQ(r.rejection->resetText, "11.5");

    // 999999 passes while -1000000 is refused, so a magnitude of a million is beyond the limit in
    // either sign; the gauge box passes here and the calibrator box is the one named.
    e.gaugeCoefficient = "999999";
    e.calibratorCoefficient = "-1000000";
    r = m.accept(e, settings);
    ASSERT_TRUE(r.rejection);
    EXPECT_EQ(r.rejection->box, ConfigurationRejection::Box::CalibratorCoefficient);
    e.calibratorCoefficient = "-999999";
    r = m.accept(e, settings);
    ASSERT_TRUE(r.accepted());
    EXPECT_EQ(r.settings.GaugeExpCoeff, 999999.0);

    // 600000 per degree Fahrenheit is 1080000 per degree Celsius.
    m.switchTemperatureUnit(e, false);
    e.gaugeCoefficient = "600000";
    e.calibratorCoefficient = "5.9";
    r = m.accept(e, settings);
    ASSERT_TRUE(r.rejection);
    EXPECT_EQ(r.rejection->box, ConfigurationRejection::Box::GaugeCoefficient);
}

// Each number box by the rule of its kind: a sane value stored, an absurd one (an engine's
// overflow included) refused naming the box and storing nothing.
TEST_F(ConfigurationTest, NumberBoxes)
{
    const ConfigurationModel m = model();
    ConfigurationEntries e = m.initialEntries();
    // The scale factor is shown with six decimals and reliability as a whole number.
    EXPECT_EQ(e.scaleFactor, "1.000000");
    EXPECT_EQ(e.reliability, "6");
    // A comma reads as the decimal point and the result is rounded to a whole number: "7,4" gives
    // "7".
    EXPECT_EQ(m.reliabilityText("7,4"), "7");
    // A zero scale factor is stored as 1 and is not refused.
    e.scaleFactor = "0"; // a factor never set
    EXPECT_EQ(m.accept(e, settings).settings.ScaleFactor, 1.0);
    e.scaleFactor = "1,00012";
    e.staticCount = "20";
    e.reliability = "3";
    ConfigurationResult r = m.accept(e, settings);
    ASSERT_TRUE(r.accepted());
    EXPECT_EQ(std::tuple(r.settings.ScaleFactor, r.settings.StaticMeasurements, r.settings.ReliabilitySetting),
              std::tuple(1.00012, int16_t(20), 3.0f));

    using Box = ConfigurationRejection::Box;
    // Each row is one box: its rejection tag, a pointer to its text in the entries, the caption
    // its message names and the texts it must refuse.
    const struct {
        Box box;
        QString ConfigurationEntries::*entry;
        const char* field;
        std::vector<const char*> typed;
    } refused[] = {
        {Box::ScaleFactor, &ConfigurationEntries::scaleFactor, "Scale Factor", {"1e300", "-5", "1e-30", "2.5", ""}},
        {Box::StaticCount, &ConfigurationEntries::staticCount, "Static Measurements / Point",
         {"0", "-5", "1e300", "2.5", "40000"}},
        {Box::Reliability, &ConfigurationEntries::reliability, "Reliability of Ball Bar", {"-5", "0", "1e300"}},
    };
    // Each refused text goes into fresh initial entries on its own, so only that box can fail; a
    // rejection leaves the outcome ok, and the reset text is that box's initial text.
    for (const auto& box : refused) {
        for (const char* typed : box.typed) {
            ConfigurationEntries entries = m.initialEntries();
            entries.*box.entry = QString::fromLatin1(typed);
            r = m.accept(entries, settings);
            ASSERT_TRUE(r.rejection) << box.field << " " << typed;
            EXPECT_TRUE(r.outcome.ok()) << typed;
            EXPECT_EQ(r.rejection->box, box.box);
            EXPECT_EQ(r.rejection->message, InvalidValueText(box.field, typed));
            EXPECT_EQ(r.rejection->resetText, m.initialEntries().*box.entry);
        }
    }
}

TEST_F(ConfigurationTest, RangeChecksOfAddressesAndInterrupt)
{
    const ConfigurationModel m = model();
    using Box = ConfigurationRejection::Box;
    const struct {
        QString ConfigurationEntries::*box;
        QStringList accepted, rejected;
        Box rejectedBox;
    } cases[] = {
        {&ConfigurationEntries::baseAddress, {"C0000", "CFF00"}, {"BFFFF", "CFF01"}, Box::BaseAddress},
        // 8000 is a negative 16-bit value.
        {&ConfigurationEntries::ioAddress, {"4FF"}, {"500", "0", "8000"}, Box::IoAddress},
        {&ConfigurationEntries::irqNumber, {"0", "15", "abc"}, {"16", "-1"}, Box::IrqNumber},
    };
    // Every accepted text gives no rejection and every rejected one names its own box.
    for (const auto& c : cases) {
        for (const bool rejected : {false, true}) {
            for (const QString& text : rejected ? c.rejected : c.accepted) {
                ConfigurationEntries e = m.initialEntries();
                e.*c.box = text;
                const ConfigurationResult r = m.accept(e, settings);
                ASSERT_TRUE(r.outcome.ok());
                EXPECT_EQ(r.rejection ? std::optional(r.rejection->box) : std::nullopt,
                          rejected ? std::optional(c.rejectedBox) : std::nullopt)
                    << text.toStdString();
            }
        }
    }

    // The checks run whatever the type, and the first that fails names its range and reset text.
    ConfigurationEntries e = m.initialEntries();
    // Even with the type set to kRenishawQC10, the address boxes are still checked.
    e.ballBarType = kRenishawQC10;
    e.baseAddress = "1234";
    e.irqNumber = "99";
    // The base address and IRQ boxes are both out of range here, and the rejection names the base
    // address.
    const ConfigurationResult r = m.accept(e, settings);
    ASSERT_TRUE(r.rejection);
    EXPECT_EQ(r.rejection->message, "Base Address must be between C0000 - CFF00");
    // "C8000" is the default base address 819200 written in hexadecimal.
    EXPECT_EQ(r.rejection->resetText, "C8000");
}

TEST_F(ConfigurationTest, EquipmentAndPorts)
{
    settings.AxisNumber = 7;
    settings.BallBarType = 9;
    settings.AutoDetect = true;
    settings.CommPort = "com3";
    const ConfigurationModel m = model();
    ConfigurationEntries e = m.initialEntries();
    // The stored type 9 is shown as kRenishawQC10 and the stored axis 7 as no axis, 0.
    EXPECT_EQ(e.ballBarType, kRenishawQC10);
    EXPECT_EQ(e.axisNumber, 0);
    // "com3" is shown as /dev/ttyS2, whatever its letter case.
    EXPECT_EQ(e.commPort, "/dev/ttyS2");
    ConfigurationResult r = m.accept(e, settings);
    // The stored port stays "com3" as typed, not the shown device path.
    EXPECT_EQ(r.settings.AxisNumber, 7); // no axis chosen leaves it
    EXPECT_EQ(r.settings.CommPort, "com3");

    // The own gauge takes its own port box and the automatic detection.
    e.ownGaugePort = " /dev/ttyACM1 ";
    e.autoDetect = false;
    e.ballBarType = kOwnGauge;
    e.axisNumber = 2;
    r = m.accept(e, settings);
    EXPECT_EQ(r.settings.BallBarType, kOwnGauge);
    EXPECT_EQ(r.settings.CommPort, "/dev/ttyACM1");
    EXPECT_FALSE(r.settings.AutoDetect);
    EXPECT_EQ(r.settings.AxisNumber, 2);
    EXPECT_EQ(SerialDevicePath("COM12"), "/dev/ttyS11");
}

} // namespace
} // namespace sarvo
