/*
 * Tests how the display's unit state, temperature scale and typed values follow the settings, the
 * INI file and the text language. UnitsTest keeps one Settings and one UnitState. Every
 * computation builds a new IniFile over the fixture's file, so a test writes the file before it
 * recomputes. UnitsTemperature saves the default QLocale in SetUp and restores it in TearDown,
 * because its conversion checks change that locale. The ValueKinds test needs no fixture: it runs
 * ValueOfText over a table of accepted and refused texts at the edges of each kind.
 */
#include "core/units.h"

#include "core/ini_file.h"
#include "core/language_db.h"
#include "core/number_format.h"
#include "core/number_text.h"
#include "core/settings.h"
#include "tests/support/core_test.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace sarvo {
namespace {

// The micro sign that starts the default metric small and scale-error captions; it is also the key
// those captions are translated by.
const QString kMicro = QStringLiteral("\u00B5");

class UnitsTest : public test::CoreTest {
protected:
    // Writes the same file that IniFile(iniFile) reads, as the temperature caption test shows by
    // reading back what writeFile put there.
    void writeIni(const QByteArray& text) { writeFile("Sarvotex.ini", text); }
    // Returns a reference to the fixture's own member, so a reference taken earlier sees every
    // later recomputation.
    const UnitState& setUnits(bool inch)
    {
        settings.UnitsInch = inch;
        return computeUnits();
    }
    const UnitState& computeUnits()
    {
        // A fresh IniFile at each call means a rewritten file takes effect at the next
        // computation.
        ComputeUnits(units, settings, IniFile(iniFile));
        return units;
    }
    // An internal value as the display shows it.
    static QString shown(double value, double factor, const QString& format)
    {
        // The C locale keeps a point as the decimal separator whatever default locale a test has
        // set.
        return FormatNumber(value * factor, format, QLocale::c());
    }

    Settings settings;
    UnitState units;
};

TEST_F(UnitsTest, InchModeShowsMetricValuesInInches)
{
    const UnitState& u = setUnits(true);
    // 25.4 internal units shown with the inch small factor and format read 0.001 in, padded to
    // five decimals by the default inch format.
    EXPECT_EQ(shown(25.4, u.SmallFactor, u.SmallFormat), "0.00100");
    // One unit per metre shown as inch per foot: 12 x 25.4 / 1000 x 1 / (1000 x 25.4) gives
    // 0.000012.
    EXPECT_EQ(shown(1, u.ScaleErrFactor, "0.000000"), "0.000012");
    EXPECT_EQ(shown(25.4, u.LargeFactor, u.LargeFormat), "1.00");
    EXPECT_EQ(shown(25.4, u.LargeFactor, u.LongFormat), "1.00000");
    EXPECT_DOUBLE_EQ(0.001 / u.SmallFactor, 25.4); // typed inches go back through the factor
    // 12 x 25.4 as a double lies one unit in the last place below the double nearest 304.8.
    ASSERT_LT(12 * 25.4, 304.8);
    // Exact equality, not DOUBLE_EQ, ties the factor to this order of operations; a differently
    // ordered product can differ in the last bit.
    EXPECT_EQ(u.ScaleErrFactor, 12 * 25.4 / 1000 * (1.0 / 1000 / 25.4));
    EXPECT_EQ(u.SmallCaption + u.ScaleErrCaption + u.LargeCaption, "inin/ftin");
}

TEST_F(UnitsTest, SwitchingBackToMetricRestoresExactlyOneAndTheDefaults)
{
    setUnits(true);
    const UnitState& u = setUnits(false);
    // Exactly 1.0, not the inch factor multiplied back by its inverse, so metric values pass
    // through unchanged.
    EXPECT_EQ(u.SmallFactor, 1.0);
    EXPECT_EQ(u.LargeFactor, 1.0);
    EXPECT_EQ(u.ScaleErrFactor, 1.0);
    EXPECT_EQ(QStringList({u.SmallFormat, u.LargeFormat, u.LongFormat}), QStringList({"####0", "###0", "###0.##0"}));
    EXPECT_EQ(QStringList({u.SmallCaption, u.ScaleErrCaption, u.LargeCaption}),
              QStringList({kMicro + "m", kMicro + "m/m", "mm"}));
}

TEST_F(UnitsTest, TheFileSetsFormatsOfBothSystemsButCaptionsOfMetricOnly)
{
    // Section and key names in mixed case are still found. The inch captions given here are never
    // used, as the inch checks below show.
    writeIni("[format]\n"
             "metric SMALL format=0.0\nMetric large format=#0.0\nMetric long format=0.00000\n"
             "Inch small format=0.000\nInch large format=0.0\nInch long format=0.00\n"
             "Metric small caption=um\nMicrometer per meter caption=um/m\nMetric large caption=millimetre\n"
             "Inch small caption=thou\nInch large caption=inch\n");
    const UnitState& u = setUnits(false);
    EXPECT_EQ(QStringList({u.SmallFormat, u.LargeFormat, u.LongFormat}), QStringList({"0.0", "#0.0", "0.00000"}));
    EXPECT_EQ(QStringList({u.SmallCaption, u.ScaleErrCaption, u.LargeCaption}), QStringList({"um", "um/m", "millimetre"}));
    setUnits(true);
    // The same reference now holds the inch formats from the file, while the captions stay the
    // built-in inch ones.
    EXPECT_EQ(QStringList({u.SmallFormat, u.LargeFormat, u.LongFormat}), QStringList({"0.000", "0.0", "0.00"}));
    EXPECT_EQ(QStringList({u.SmallCaption, u.ScaleErrCaption, u.LargeCaption}), QStringList({"in", "in/ft", "in"}));
    // The file's three-decimal inch format shortens the default "0.00100" to "0.001".
    EXPECT_EQ(shown(25.4, u.SmallFactor, u.SmallFormat), "0.001");

    writeIni("[Format]\nInch small format=0.0000\n"); // read again at every call
    setUnits(true);
    EXPECT_EQ(u.SmallFormat, "0.0000");
}

TEST_F(UnitsTest, OnlyDefaultCaptionsAreTranslated)
{
    // Each row is a category, a key and its German text; the scale-error caption µm/m has no row.
    openFixtureLanguageDb({{"Message", "mm", "Millimeter"}, {"Message", kMicro + "m", "Mikrometer"},
                           {"Message", "in", "Zoll"}, {"Message", "in/ft", "Zoll/Fuss"}});
    SetTextLanguage("German");
    // The file's caption is itself a key of the database: it must stay as written.
    writeIni(QString("[Format]\nMetric large caption=" + kMicro + "m\n").toUtf8());

    const UnitState& u = setUnits(false);
    // The default small caption is translated. The default scale-error caption has no row and
    // stays as it is. The file's large caption stays as written although it matches a key.
    EXPECT_EQ(QStringList({u.SmallCaption, u.ScaleErrCaption, u.LargeCaption}),
              QStringList({"Mikrometer", kMicro + "m/m", kMicro + "m"})); // µm/m: no translation yet
    setUnits(true);
    EXPECT_EQ(QStringList({u.SmallCaption, u.ScaleErrCaption, u.LargeCaption}), QStringList({"Zoll", "Zoll/Fuss", "Zoll"}));

    // A language change shows when the units are computed next, not before.
    SetTextLanguage("English");
    // The state holds captions already translated, so a language change alone leaves them as they
    // are.
    EXPECT_EQ(u.SmallCaption, "Zoll");
    computeUnits();
    EXPECT_EQ(u.SmallCaption, "in");
}

class UnitsTemperature : public test::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        saved_ = QLocale();
    }
    void TearDown() override
    {
        QLocale::setDefault(saved_);
        CoreTest::TearDown();
    }
    void use(const char* temperatureUnits) { settings.TemperatureUnits = temperatureUnits; }
    // Reads the scale from the fixture's settings at each call, so use() takes effect at once.
    double toCelsius(const QString& text) const { return TempToCelsius(text, settings); }
    QString format(double celsius) const { return FormatTemp(celsius, settings); }
    // Builds a new IniFile at each call, so a caption written to the file after the fixture was
    // set up is seen.
    QString caption() const { return TempUnitCaption(settings, IniFile(iniFile)); }

    Settings settings;

private:
    QLocale saved_;
};

TEST_F(UnitsTemperature, TheFirstLetterChoosesTheScale)
{
    Settings s;
    // Only a first letter C in either case gives Celsius. Empty text, a leading space and any
    // other letter do not.
    const std::pair<const char*, bool> rows[] = {{"Celsius", true},     {"celsius", true}, {"C", true},
                                                 {"Centigrade", true},  {"Fahrenheit", false}, {"", false},
                                                 {" Celsius", false},   {"Kelvin", false}};
    for (const auto& [text, celsius] : rows) {
        s.TemperatureUnits = text;
        EXPECT_EQ(TemperaturesInCelsius(s), celsius) << text;
    }
}

TEST_F(UnitsTemperature, ConversionBothWays)
{
    QLocale::setDefault(QLocale::c());
    use("Fahrenheit");
    EXPECT_DOUBLE_EQ(toCelsius("68"), 20.0);
    EXPECT_DOUBLE_EQ(toCelsius("-40"), -40.0);
    // Text that does not read as a number counts as 0 in the shown scale: 0 °F is about -17.78 °C.
    EXPECT_DOUBLE_EQ(toCelsius("abc"), (0 - 32) * (5.0 / 9.0));
    // Shown to one decimal: 37 °C gives 37 x 9 / 5 + 32 = 98.6 °F.
    EXPECT_EQ(QStringList({format(20), format(-40), format(37)}), QStringList({"68.0", "-40.0", "98.6"}));
    use("celsius");
    // A comma is read as the decimal separator even under the C locale.
    EXPECT_DOUBLE_EQ(toCelsius("20,5"), 20.5);
    // 19.96 rounds to 20.0, and -0.04 shows as 0.0 with no minus sign.
    EXPECT_EQ(QStringList({format(20), format(19.96), format(-0.04)}), QStringList({"20.0", "20.0", "0.0"}));

    // Formatting follows the default locale: German shows a decimal comma.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(format(20), "20,0");
    use("Fahrenheit");
    EXPECT_EQ(format(20), "68,0");
    // What is shown reads back to the stored value within the shown decimal.
    for (const char* scale : {"Celsius", "Fahrenheit"}) {
        use(scale);
        // The 0.37 step samples many fractions. The tolerance is half the shown decimal, plus a
        // little for floating-point rounding.
        for (double c = -30; c <= 60; c += 0.37)
            EXPECT_NEAR(toCelsius(format(c)), c, 0.05 + 1e-9) << scale << " " << c;
    }
}

// A box's text by its kind and the units it is shown in: the value in the program's units, or
// nothing for no number and for no value of the kind, at the edges of each rule.
TEST(ValueKinds, ATextIsAValueOfItsKindInTheUnitsItIsShownIn)
{
    // Default members give metric and Celsius. The inch case divides lengths by 25.4 for display
    // and uses Fahrenheit, so a typed 10 comes back as 254.
    const ShownUnits metric, inch{.largeFactor = 1 / 25.4, .celsius = false};
    // Each row gives a kind, a typed text, the units it is shown in, and the expected value in the
    // program's units, or nullopt where the text is refused. Lengths must be above 0 and at most
    // 100000, so 3937 in (99999.8) passes and 3937.1 does not. Counts are whole numbers from 1 to
    // 32767. An inch coefficient is scaled by 9/5, so 5 gives 9 and 600000 overflows the ±999999
    // range.
    const struct {
        ValueKind kind;
        const char* text;
        ShownUnits shown;
        std::optional<double> value;
    } cases[] = {
        {ValueKind::Number, "1e300", metric, 1e300},        {ValueKind::Number, "1,250.5", metric, std::nullopt},
        {ValueKind::Count, "1", metric, 1},                 {ValueKind::Count, "0", metric, std::nullopt},
        {ValueKind::Count, "32767", metric, 32767},         {ValueKind::Count, "1e300", metric, std::nullopt},
        {ValueKind::Count, "-5", metric, std::nullopt},     {ValueKind::Count, "2.5", metric, std::nullopt},
        {ValueKind::Length, "100000", metric, 100000},      {ValueKind::Length, "100000.1", metric, std::nullopt},
        {ValueKind::Length, "0.001", metric, 0.001},        {ValueKind::Length, "0", metric, std::nullopt},
        {ValueKind::Length, "10", inch, 254},               {ValueKind::Length, "-150", metric, std::nullopt},
        {ValueKind::Length, "3937", inch, 3937 * 25.4},     {ValueKind::Length, "3937.1", inch, std::nullopt},
        {ValueKind::SignedLength, "-100000", metric, -100000}, {ValueKind::SignedLength, "1e300", metric, std::nullopt},
        {ValueKind::SignedLength, "-10", inch, -254},       {ValueKind::SignedLength, "-3937.1", inch, std::nullopt},
        {ValueKind::Temperature, "-273.15", metric, -273.15}, {ValueKind::Temperature, "-300", metric, std::nullopt},
        {ValueKind::Temperature, "999999", metric, 999999}, {ValueKind::Temperature, "1e6", metric, std::nullopt},
        {ValueKind::Temperature, "-300", inch, (-300 - 32) * (5.0 / 9.0)}, {ValueKind::Temperature, "-460", inch, std::nullopt},
        {ValueKind::Coefficient, "-999999", metric, -999999}, {ValueKind::Coefficient, "1e300", metric, std::nullopt},
        {ValueKind::Coefficient, "5", inch, 9},              {ValueKind::Coefficient, "600000", inch, std::nullopt},
        {ValueKind::Feedrate, "3e38", metric, 3e38},        {ValueKind::Feedrate, "1e39", metric, std::nullopt},
        {ValueKind::Angle, "-720", metric, -720},           {ValueKind::Angle, "abc", metric, std::nullopt},
        {ValueKind::ScaleFactor, "1.00012", metric, 1.00012}, {ValueKind::ScaleFactor, "1e300", metric, std::nullopt},
        {ValueKind::ScaleFactor, "0.5", inch, 0.5},         {ValueKind::ScaleFactor, "-5", metric, std::nullopt},
        {ValueKind::ScaleFactor, "2", metric, 2},           {ValueKind::ScaleFactor, "1e-30", metric, std::nullopt},
        {ValueKind::SampleRate, "1440", inch, 1440},        {ValueKind::SampleRate, "0", metric, std::nullopt},
        {ValueKind::SampleRate, "3e38", metric, 3e38},      {ValueKind::SampleRate, "1e308", metric, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> value = ValueOfText(c.kind, QString::fromLatin1(c.text), c.shown);
        // ASSERT stops this test before the dereference below when presence differs.
        ASSERT_EQ(value.has_value(), c.value.has_value()) << int(c.kind) << " " << c.text;
        if (value)
            EXPECT_DOUBLE_EQ(*value, *c.value) << int(c.kind) << " " << c.text;
    }
    // A factor never set stands for 1; a dynamic test's feedrate is above 0, a static one's any.
    EXPECT_EQ(std::tuple(ScaleFactorOf(0), ScaleFactorOf(1.00012), ScaleFactorOf(-5)),
              std::tuple(std::optional(1.0), std::optional(1.00012), std::optional<double>()));
    EXPECT_EQ(std::tuple(IsUsableFeedrate(0, true), IsUsableFeedrate(-1000, true), IsUsableFeedrate(0.1, true),
                         IsUsableFeedrate(0, false)),
              std::tuple(false, false, true, true));
}

TEST_F(UnitsTemperature, CaptionsComeFromTheFileOrTranslatedDefaults)
{
    use("Celsius");
    // With no file entry the defaults are the degree sign followed by C or F.
    EXPECT_EQ(caption(), QStringLiteral("\u00B0C"));
    use("Fahrenheit");
    EXPECT_EQ(caption(), QStringLiteral("\u00B0F"));

    writeFile("Sarvotex.ini", "[Format]\nFahrenheit caption=deg F\n");
    // The file's Fahrenheit caption replaces the default and is not translated.
    EXPECT_EQ(caption(), "deg F");
    openFixtureLanguageDb({{"Message", QStringLiteral("\u00B0C"), "Grad C"}});
    SetTextLanguage("German");
    use("Celsius");
    // The file gives no Celsius caption, so the default is used and then translated into German.
    EXPECT_EQ(caption(), "Grad C");
    // The settings and the file passed are the ones read.
    Settings other;
    other.TemperatureUnits = "F";
    EXPECT_EQ(TempUnitCaption(other, IniFile(iniFile)), "deg F");
    // An IniFile built with no file gives the default caption, which has no German translation
    // here.
    EXPECT_EQ(TempUnitCaption(other, IniFile()), QStringLiteral("\u00B0F"));
}

} // namespace
} // namespace sarvo
