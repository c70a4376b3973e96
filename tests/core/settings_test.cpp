// The settings file as the program reads it at start-up and writes it at exit.
#include "core/ini_file.h"
#include "core/settings_file.h"
#include "tests/support/core_test.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <tuple>

using namespace sarvo;
using sarvo::test::CoreTest;

// Fixture that reads and writes the settings through the fixture's own ini file. stored() reads
// one key back with "<missing>" as its fallback, so a key that is absent is told apart from one
// written empty.
class SettingsFile : public CoreTest {
protected:
    Settings& s() { return settings; }
    QString stored(const QString& section, const QString& key) { return IniFile(iniFile).get(section, key, "<missing>"); }
    void writeIni(const QByteArray& text) { writeFile("Sarvotex.ini", text); }
    // Reads as the program does, reporting a failure.
    SettingsReadResult read()
    {
        // ReadSettings shows nothing itself; ReportOutcome then turns its outcome into at most one
        // prompt, so prompts.messages counts what a user would see.
        SettingsReadResult result = ReadSettings(appPath, iniFile);
        settings = result.settings;
        ReportOutcome(result.outcome);
        return result;
    }
    // Returns the ReportOutcome result for the write's outcome, which the first test expects to be
    // true.
    bool write() { return ReportOutcome(WriteSettings(settings, iniFile)); }

    Settings settings;
};

TEST_F(SettingsFile, FirstStartGivesEveryDefaultAndExitWritesEveryKey)
{
    // With no ini file written yet, every field takes its default and no key is counted bad.
    const SettingsReadResult result = read();
    EXPECT_TRUE(result.fileReadable);
    EXPECT_TRUE(result.badKeys.isEmpty());
    EXPECT_EQ(s().Language, "English");
    EXPECT_FALSE(s().UnitsInch);
    // The fault tree path defaults to a file in appPath.
    EXPECT_EQ(s().FaultTreePath, appPath + "trezel.exe");
    EXPECT_EQ(s().GraphScale, 10.0);
    EXPECT_TRUE(s().ToolbarVisible);
    EXPECT_EQ(s().DefaultExtension, "rtb");
    EXPECT_EQ(s().MaxPoints, 2500);
    EXPECT_EQ(s().Calibration.CalibratorCount, 0);
    EXPECT_EQ(s().SerialNumber, "123456789");
    EXPECT_EQ(s().GaugeExpCoeff, 11.5);
    EXPECT_EQ(s().TemperatureUnits, "Celsius");
    EXPECT_EQ(s().ScaleFactor, 1.0);
    EXPECT_EQ(s().StaticMeasurements, 10);
    EXPECT_EQ(s().ReliabilitySetting, 5.0f);
    EXPECT_EQ(s().MaxGraphUpdate, 10);
    EXPECT_EQ(s().BallBarType, 0);
    EXPECT_EQ(s().CommPort, "COM1");
    EXPECT_TRUE(s().AutoDetect);
    // 819200 is 0xC8000 and 816 is 0x330, which is how they are written at 475 and 476.
    EXPECT_EQ(s().BaseAddress, 819200);
    EXPECT_EQ(s().IoAddress, 816);
    EXPECT_EQ(s().IrqNumber, 12);
    EXPECT_EQ(s().AxisNumber, 1);
    EXPECT_EQ(s().BallBarLength, 150.0f);
    EXPECT_EQ(s().DefaultTestRadius, 150.0f);
    EXPECT_EQ(s().BaseTemperature, 20.0);

    EXPECT_TRUE(write());
    // Booleans are written per key: Units as "0" for false, Toolbar as "True".
    EXPECT_EQ(stored("Universal", "Units"), "0");
    EXPECT_EQ(stored("Graph", "Grid"), "10");
    EXPECT_EQ(stored("Others", "Toolbar"), "True");
    EXPECT_EQ(stored("Others", "Maximum points"), "2500");
    EXPECT_EQ(stored("Configure", "Gauge Exp Coeff."), "11.5");
    // Floating values are written with at least one decimal, so "1.0", "5.0" and "10.0" for the
    // graph update, though that field is compared as 10.
    EXPECT_EQ(stored("Configure", "Scale Factor"), "1.0");
    EXPECT_EQ(stored("Configure", "Reliability"), "5.0");
    EXPECT_EQ(stored("Configure", "Max. Graph Update (ms)"), "10.0");
    EXPECT_EQ(stored("Configure", "Static Measurements"), "10");
    EXPECT_EQ(stored("Configure", "Base Address"), "C8000");
    EXPECT_EQ(stored("Configure", "I/O Address"), "330");
    EXPECT_EQ(stored("Configure", "AutoDetect"), "True");
    EXPECT_EQ(stored("Default", "Ball Bar Length"), "150.0");
    EXPECT_EQ(stored("Default", "Measured By"), "");
    EXPECT_EQ(stored("Recent File List", "ID 3"), "0");
    // The format keys are never written, and calibrator keys are not written while the count is 0.
    EXPECT_EQ(stored("Format", "Metric small format"), "<missing>"); // never written
    EXPECT_EQ(stored("Calibrator", "Length 0"), "<missing>");

    // What was written reads back to the same settings.
    const Settings again = ReadSettings(appPath, iniFile).settings;
    EXPECT_EQ(again.GaugeExpCoeff, s().GaugeExpCoeff);
    EXPECT_EQ(again.ScaleFactor, s().ScaleFactor);
    EXPECT_EQ(again.IoAddress, s().IoAddress);
    EXPECT_EQ(again.FaultTreePath, s().FaultTreePath);
    EXPECT_EQ(again.ToolbarVisible, s().ToolbarVisible);
    EXPECT_EQ(again.BallBarLength, s().BallBarLength);
}

TEST_F(SettingsFile, NumbersReadWhateverTheDecimalSeparator)
{
    // Mixed number forms: comma decimals, an &H hexadecimal prefix, a bare hexadecimal base
    // address, a D exponent (2D1) and an E exponent (1E2).
    writeIni("[Universal]\nUnits=1\n[Graph]\nGrid=12,5\n"
             "[Configure]\nGauge Exp Coeff.=11,5\nMax. Graph Update (ms)=10.0\nBall Bar Type=3\n"
             "Reliability=2,5\nI/O Address=&HFFFF\nBase Address=D0000\n"
             "[Default]\nBall Bar Length=100,25\nBase Temperature=2D1\nTest Radius=1E2\n");
    read();
    // Units=1 reads as inch; any non-zero value counts.
    EXPECT_TRUE(s().UnitsInch);
    EXPECT_EQ(s().GraphScale, 12.5);
    EXPECT_EQ(s().GaugeExpCoeff, 11.5);
    EXPECT_EQ(s().MaxGraphUpdate, 10);
    EXPECT_EQ(s().BallBarType, 3);
    EXPECT_EQ(s().ReliabilitySetting, 2.5f);
    // &HFFFF reads as a signed 16-bit value, -1.
    EXPECT_EQ(s().IoAddress, -1);
    EXPECT_EQ(s().BaseAddress, 0xD0000);
    EXPECT_EQ(s().BallBarLength, 100.25f);
    // 2D1 is 2 × 10^1 = 20.
    EXPECT_EQ(s().BaseTemperature, 20.0);
    EXPECT_EQ(s().DefaultTestRadius, 100.0f);

    write();
    // True is written as -1.
    EXPECT_EQ(stored("Universal", "Units"), "-1"); // 1 means inch and is written as the true value
    EXPECT_EQ(stored("Graph", "Grid"), "12.5");   // always with "."
    // The -1 is written back as four hexadecimal digits, with no &H prefix.
    EXPECT_EQ(stored("Configure", "I/O Address"), "FFFF");
    EXPECT_EQ(stored("Default", "Ball Bar Length"), "100.25");
}

TEST_F(SettingsFile, ABadValueTakesItsDefaultReportsOnceAndReadingGoesOn)
{
    // Four bad values in three sections, alongside two good keys that must still be read.
    writeIni("[Others]\nToolbar=maybe\nMaximum points=4000\n"
             "[Configure]\nAutoDetect=sometimes\nSerial Number=SN-77\nBall Bar Type=9\n"
             "[Universal]\nUnits=99999\n");
    // The reading itself shows nothing; the outcome carries the first bad value.
    const Outcome quiet = ReadSettings(appPath, iniFile).outcome;
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(quiet.location(), "gsReadIni(RENI)");
    const SettingsReadResult result = read();
    // Four bad keys still give one message.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.endsWith("gsReadIni(RENI)."));
    // Each bad value by its key, with the default it took.
    EXPECT_TRUE(prompts.messages[0].text.contains("[Configure] Ball Bar Type=9 cannot be used; 0 is used instead."));
    EXPECT_TRUE(prompts.messages[0].text.contains("[Others] Toolbar=maybe cannot be used; True is used instead."));
    EXPECT_TRUE(result.fileReadable);
    // Bad keys are listed as section/key; Maximum points and Serial Number are not among them.
    EXPECT_EQ(QSet<QString>(result.badKeys.begin(), result.badKeys.end()),
              QSet<QString>({"Others/Toolbar", "Configure/AutoDetect", "Configure/Ball Bar Type", "Universal/Units"}));
    EXPECT_TRUE(s().ToolbarVisible);                // default True
    EXPECT_TRUE(s().AutoDetect);                    // default True
    // 99999 does not fit the 16-bit field, so the key takes its default rather than a wrapped
    // value.
    EXPECT_FALSE(s().UnitsInch);                    // overflow: default 0
    EXPECT_EQ(s().BallBarType, 0);                  // no such gauge: default
    EXPECT_EQ(s().MaxPoints, 4000);                 // read after the bad value
    EXPECT_EQ(s().SerialNumber, "SN-77");
}

// Temperatures and expansion coefficients the temperature compensation cannot work with (colder
// than absolute zero, a million degrees or ppm per degree and beyond, 1e300 that overflows it)
// take their defaults and are told in the one message with their keys; every real value stays.
TEST_F(SettingsFile, ATemperatureOrCoefficientTheCompensationCannotUseIsToldByKeyAndTakesItsDefault)
{
    // Every one of these is out of range or overflows a double; each takes its own default.
    writeIni("[Configure]\nGauge Exp Coeff.=1e300\nCalibrator Exp Coeff.=-1000000\nMachine Exp Coeff.=1E999\n"
             "[Default]\nBase Temperature=1e300\n");
    read();
    ASSERT_EQ(prompts.messages.size(), 1u);
    const QString text = prompts.messages[0].text;
    // All four keys share one message.
    EXPECT_TRUE(text.startsWith("5:") && text.endsWith("gsReadIni(RENI).")) << text.toStdString();
    for (const char* told : {"[Configure] Gauge Exp Coeff.=1e300 cannot be used; 11.5 is used instead.",
                             "[Configure] Calibrator Exp Coeff.=-1000000 cannot be used; 11.5 is used instead.",
                             "[Configure] Machine Exp Coeff.=1E999 cannot be used; 0 is used instead.",
                             "[Default] Base Temperature=1e300 cannot be used; 20 is used instead."})
        EXPECT_TRUE(text.contains(QString::fromLatin1(told))) << told << "\n" << text.toStdString();
    // The calibrator's default is 11.5, the same as the gauge's, and the machine's is 0.
    EXPECT_EQ(s().GaugeExpCoeff, 11.5);
    EXPECT_EQ(s().CalibratorExpCoeff, 11.5);
    EXPECT_EQ(s().MachineExpCoeff, 0.0);
    EXPECT_EQ(s().BaseTemperature, 20.0);
    write();
    // The exit writes the defaults that were taken, not the bad texts.
    EXPECT_EQ(stored("Default", "Base Temperature"), "20.0");
    EXPECT_EQ(stored("Configure", "Gauge Exp Coeff."), "11.5");

    // Every real value stays, up to the edges, and is written back as read; beyond them, or a
    // text no box of the kind takes, told: the key takes the value a missing key gives, and the
    // exit writes that.
    const Settings defaults = ReadSettings(appPath, path("none.ini")).settings;
    const QString defaultsFile = path("defaults.ini");
    ASSERT_TRUE(WriteSettings(defaults, defaultsFile).ok());
    // Each row puts one key alone into the file with a text and says whether reading must tell
    // about it. The edges: temperatures from -273.15 up to just below a million, coefficients with
    // magnitude below a million, a positive scale factor within limits, and only a whole text that
    // is a number.
    const struct {
        const char* section;
        const char* key;
        double Settings::*field;
        const char* text;
        bool told;
    } edges[] = {
        {"Default", "Base Temperature", &Settings::BaseTemperature, "-273.15", false},
        {"Default", "Base Temperature", &Settings::BaseTemperature, "999999.9", false},
        {"Default", "Base Temperature", &Settings::BaseTemperature, "-273.16", true},
        {"Default", "Base Temperature", &Settings::BaseTemperature, "1000000", true},
        {"Default", "Base Temperature", &Settings::BaseTemperature, "nan", true},
        {"Configure", "Machine Exp Coeff.", &Settings::MachineExpCoeff, "-inf", true},
        {"Configure", "Machine Exp Coeff.", &Settings::MachineExpCoeff, "-999999.5", false},
        {"Configure", "Gauge Exp Coeff.", &Settings::GaugeExpCoeff, "999999.5", false},
        {"Configure", "Calibrator Exp Coeff.", &Settings::CalibratorExpCoeff, "-0.5", false},
        {"Configure", "Scale Factor", &Settings::ScaleFactor, "1.00012", false},
        {"Configure", "Scale Factor", &Settings::ScaleFactor, "0.5", false},
        {"Configure", "Scale Factor", &Settings::ScaleFactor, "1e300", true},
        {"Configure", "Scale Factor", &Settings::ScaleFactor, "-5", true},
        {"Configure", "Scale Factor", &Settings::ScaleFactor, "1e-30", true},
        {"Configure", "Scale Factor", &Settings::ScaleFactor, "abc", true},
        {"Default", "Base Temperature", &Settings::BaseTemperature, "abc", true},
        {"Default", "Base Temperature", &Settings::BaseTemperature, "21 C", true},
        {"Configure", "Gauge Exp Coeff.", &Settings::GaugeExpCoeff, "abc", true},
        {"Configure", "Calibrator Exp Coeff.", &Settings::CalibratorExpCoeff, "", true},
        {"Configure", "Machine Exp Coeff.", &Settings::MachineExpCoeff, "1,2.5", true},
    };
    // A fresh file for each row: a told row takes its default, and an untold one keeps its value
    // and writes its own text back exactly.
    for (const auto& e : edges) {
        SCOPED_TRACE(e.text);
        prompts.messages.clear();
        writeIni(QString("[%1]\n%2=%3\n").arg(e.section, e.key, e.text).toUtf8());
        read();
        EXPECT_EQ(prompts.messages.size(), e.told ? 1u : 0u);
        if (e.told)
            continue;
        EXPECT_EQ(s().*e.field, QString::fromLatin1(e.text).toDouble());
        write();
        // "999999.9" comes back as "999999.9" and "-0.5" as "-0.5", with no added digits.
        EXPECT_EQ(stored(e.section, e.key), e.text);
    }
    // A damaged file's page of a value is not shown whole.
    prompts.messages.clear();
    // A 100000-digit value is refused, and its text in the message is shortened to keep the
    // message under 400 characters.
    writeIni("[Default]\nBase Temperature=" + QByteArray(100000, '9') + "\n");
    read();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_LT(prompts.messages[0].text.size(), 400);
}

TEST_F(SettingsFile, ValuesThatWouldBreakCapturesAreCorrected)
{
    // A zero scale factor becomes 1 and zero maximum points become 1, both without a message.
    writeIni("[Configure]\nScale Factor=0\n[Others]\nMaximum points=0\n");
    read();
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(s().ScaleFactor, 1.0); // a factor never set
    EXPECT_EQ(s().MaxPoints, 1);
    // A count, a length and a signed length by their kinds' rules: told at start, the default taken.
    writeIni("[Configure]\nScale Factor=1e300\nStatic Measurements=0\nReliability=-5\n"
             "[Default]\nBall Bar Length=-150\nTest Radius=0\n"
             "[Calibrator]\nLength 0=150\nCalibrator Length 0=0\nOffset 0=1e300\nLength 1=-300\n");
    // The values in the file just written are refused by the rules of their kind, all in one
    // message.
    read();
    ASSERT_EQ(prompts.messages.size(), 1u);
    // Each default is shown in the format of its kind: "1" for the scale factor, "5.00" for
    // reliability, "150.000" for the bar length, and "none" for a calibration length, which has no
    // default and ends the table.
    for (const char* told : {"Scale Factor=1e300 cannot be used; 1 is used instead.",
                             "Static Measurements=0 cannot be used; 10 is used instead.",
                             "Reliability=-5 cannot be used; 5.00 is used instead.",
                             "Ball Bar Length=-150 cannot be used; 150.000 is used instead.",
                             "Test Radius=0 cannot be used; 150 is used instead.",
                             "Calibrator Length 0=0 cannot be used; 150 is used instead.",
                             "Offset 0=1e300 cannot be used; 0 is used instead.",
                             "Length 1=-300 cannot be used; none is used instead."})
        EXPECT_TRUE(prompts.messages[0].text.contains(QString::fromLatin1(told))) << told;
    EXPECT_EQ(std::tuple(s().ScaleFactor, s().StaticMeasurements, s().ReliabilitySetting, s().BallBarLength,
                         s().DefaultTestRadius),
              std::tuple(1.0, int16_t(10), 5.0f, 150.0f, 150.0f));
    const CalibrationTable& t = s().Calibration;
    // Calibrator Length 0=0 falls back to the entry's length, 150, the bad offset takes 0, and
    // Length 1=-300 ends the table at a count of 1.
    EXPECT_EQ(std::tuple(t.CalibratorCount, t.CalibratorLength[0], t.LengthOffset[0]),
              std::tuple(int16_t(1), 150.0, 0.0));
    prompts.messages.clear();
    writeIni("[Others]\nMaximum points=9000\n");
    read();
    // 9000 is clamped to 8000 without a message.
    EXPECT_EQ(s().MaxPoints, 8000);
}

TEST(MaxPoints, ClampedAndTheMenuItemOfTheClampedValue)
{
    // SetMaxPoints clamps to the range 1 to 8000.
    EXPECT_EQ(SetMaxPoints(500), 500);
    EXPECT_EQ(SetMaxPoints(2500), 2500);
    EXPECT_EQ(SetMaxPoints(8000), 8000);
    EXPECT_EQ(SetMaxPoints(9000), 8000);
    EXPECT_EQ(SetMaxPoints(0), 1);
    EXPECT_EQ(SetMaxPoints(-7), 1);
    // Items 0 to 3 stand for 500, 1000, 2000 and 4000.
    EXPECT_EQ(MaxPointsItem(500), 0);
    EXPECT_EQ(MaxPointsItem(1000), 1);
    EXPECT_EQ(MaxPointsItem(2000), 2);
    EXPECT_EQ(MaxPointsItem(4000), 3);
    // Every value not listed is shown as the last item.
    EXPECT_EQ(MaxPointsItem(8000), 4);
    EXPECT_EQ(MaxPointsItem(2500), 4);
    EXPECT_EQ(MaxPointsItem(SetMaxPoints(0)), 4);
    // The menu items give their own points back, and nothing outside the items.
    for (int item = 0; item < 5; ++item)
        EXPECT_EQ(MaxPointsItem(MaxPointsOfItem(item)), item);
    EXPECT_EQ(MaxPointsOfItem(1), 1000);
    // An item out of range takes the nearest end: -3 gives 500 and 9 gives 8000.
    EXPECT_EQ(MaxPointsOfItem(-3), 500);
    EXPECT_EQ(MaxPointsOfItem(9), 8000);
}

TEST_F(SettingsFile, CalibrationTableEndsAtTheFirstZeroLength)
{
    // Length 1 is missing, so the table ends there even though Length 2 is set.
    writeIni("[Calibrator]\nLength 0=150\nOffset 0=0,0125\nCalibrated 0=-1\n"
             "Length 2=300\n");
    read();
    const CalibrationTable& t = s().Calibration;
    EXPECT_EQ(t.CalibratorCount, 1);
    EXPECT_EQ(t.NominalLength[0], 150.0);
    EXPECT_EQ(t.CalibratorLength[0], 150.0); // defaults to the entry's length
    EXPECT_EQ(t.LengthOffset[0], 0.0125);
    // The Calibrated value -1 is kept as read.
    EXPECT_EQ(t.LengthCalibrated[0], -1);
    EXPECT_EQ(t.NominalLength[1], 0.0);
    // Entries past the count keep their zero.
    EXPECT_EQ(t.NominalLength[2], 0.0); // beyond the end: never read

    // Entries at and above the count stay in the file as they were.
    s().Calibration.CalibratorLength[0] = 149.9995;
    write();
    // The entry below the count is rewritten, and Length 2 stays as it was in the file.
    EXPECT_EQ(stored("Calibrator", "Calibrator Length 0"), "149.9995");
    EXPECT_EQ(stored("Calibrator", "Length 2"), "300");

    // A length or offset no box takes is told naming its key; a length so ends the table, and it
    // and the rows after it stay in the file.
    writeIni("[Calibrator]\nLength 0=150\nOffset 0=abc\nLength 1=abc\nLength 2=300\n");
    // Both bad texts are told in one message.
    read();
    ASSERT_EQ(prompts.messages.size(), 1u);
    for (const char* told : {"[Calibrator] Offset 0=abc cannot be used; 0 is used instead.",
                             "[Calibrator] Length 1=abc cannot be used; none is used instead."})
        EXPECT_TRUE(prompts.messages[0].text.contains(QString::fromLatin1(told))) << told;
    EXPECT_EQ(std::tuple(t.CalibratorCount, t.LengthOffset[0]), std::tuple(int16_t(1), 0.0));
    write();
    // The bad offset is replaced by its default, "0.0", while the bad Length 1 that ended the
    // table stays "abc".
    EXPECT_EQ(stored("Calibrator", "Offset 0"), "0.0");
    EXPECT_EQ(stored("Calibrator", "Length 1"), "abc");
    EXPECT_EQ(stored("Calibrator", "Length 2"), "300");
}

TEST_F(SettingsFile, NewCalibrationEntriesAreWrittenLengthCalibratedCalibratorOffset)
{
    // Reads the defaults first, so the new entry is added to an empty table.
    read();
    CalibrationTable& t = s().Calibration;
    t.CalibratorCount = 1;
    t.NominalLength[0] = 200;
    t.CalibratorLength[0] = 200.001;
    t.LengthOffset[0] = -0.002;
    t.LengthCalibrated[0] = 1;
    write();
    const QString text = QString::fromUtf8(readFile("Sarvotex.ini"));
    // Finds a key at the start of a line; the leading newline keeps "Length 0=" from matching
    // inside "Calibrator Length 0=".
    const auto pos = [&](const char* key) { return text.indexOf("\n" + QString::fromLatin1(key)); };
    ASSERT_GE(pos("Length 0="), 0);
    // A new entry's keys are written in the order Length, Calibrated, Calibrator Length, Offset.
    EXPECT_LT(pos("Length 0="), pos("Calibrated 0="));
    EXPECT_LT(pos("Calibrated 0="), pos("Calibrator Length 0="));
    EXPECT_LT(pos("Calibrator Length 0="), pos("Offset 0="));
    EXPECT_EQ(stored("Calibrator", "Length 0"), "200.0");
    EXPECT_EQ(stored("Calibrator", "Calibrator Length 0"), "200.001");
    EXPECT_EQ(stored("Calibrator", "Offset 0"), "-0.002");
    EXPECT_EQ(stored("Calibrator", "Calibrated 0"), "1");
}

TEST_F(SettingsFile, AllElevenCalibrationEntries)
{
    QByteArray ini = "[Calibrator]\n";
    // The lengths run 100, 150, …, 600, none of them zero, so nothing ends the table early.
    for (int i = 0; i < 11; ++i)
        ini += QString("Length %1=%2\n").arg(i).arg(100 + i * 50).toUtf8();
    writeIni(ini);
    read();
    EXPECT_EQ(s().Calibration.CalibratorCount, 11);
    // Entry 10 is 100 + 10 × 50 = 600.
    EXPECT_EQ(s().Calibration.NominalLength[10], 600.0);
}

TEST_F(SettingsFile, LongValuesAreNotCut)
{
    // A value of more than 300 characters must be read and written back whole.
    const QString longPath = "/data/" + QString(300, 'x') + "/run.rtb";
    writeIni("[Recent File List]\nFile 0=" + longPath.toUtf8() + "\nID 0=42\n");
    read();
    EXPECT_EQ(s().RecentFile[0], longPath);
    EXPECT_EQ(s().RecentID[0], 42);
    write();
    EXPECT_EQ(stored("Recent File List", "File 0"), longPath);
}

TEST_F(SettingsFile, KeysWrittenWhileTheProgramRunsSurviveTheExit)
{
    // A comment line and a section the reader does not know must both survive the write.
    writeIni("[Universal]\nLanguage=English\n; kept\n[Places]\nResults top=10\n");
    read();
    // A key set by another IniFile while the program runs stays in the file after the write.
    IniFile(iniFile).set("BasicInput", "Customer", "ACME");
    s().Language = "German";
    write();
    EXPECT_EQ(stored("BasicInput", "Customer"), "ACME");
    EXPECT_EQ(stored("Places", "Results top"), "10");
    EXPECT_EQ(stored("Universal", "Language"), "German");
    EXPECT_TRUE(QString::fromUtf8(readFile("Sarvotex.ini")).contains("; kept\n"));
}

// Lines ended by CR alone (an old Mac editor) are lines, as CR LF and LF ones: the user's values
// are read, and the exit replaces them in place instead of appending defaults that win later.
TEST_F(SettingsFile, ASettingsFileWithCarriageReturnsAloneIsReadAndKept)
{
    for (const char* eol : {"\r", "\r\n", "\n"}) {
        SCOPED_TRACE(QByteArray(eol).toHex().constData());
        // The file is built with CR endings, which are then replaced by the line end under test.
        writeIni(QByteArray("[Others]\rMaximum points=6\r[Default]\rBase Temperature=25.5\r").replace("\r", eol));
        read();
        EXPECT_EQ(s().MaxPoints, 6);
        EXPECT_EQ(s().BaseTemperature, 25.5);
        write();
        const QString text = QString::fromUtf8(readFile("Sarvotex.ini"));
        // The value is replaced in place, so the key appears once rather than with a default added
        // after it.
        EXPECT_EQ(text.count("Maximum points="), 1);
        // With the file's own line end removed, any CR or LF left over would be a line written
        // with a different end.
        const QString others = QString(text).remove(QString::fromLatin1(eol)); // written with the file's own ends
        EXPECT_FALSE(others.contains(u'\r') || others.contains(u'\n')) << text.toStdString();
        // The file written at exit reads back to the same values.
        read();
        EXPECT_EQ(s().MaxPoints, 6);
        EXPECT_EQ(s().BaseTemperature, 25.5);
    }
}

// The program keeps such a file from being overwritten (its WriteIni skips it): the reading tells.
TEST_F(SettingsFile, AFileThatCannotBeReadIsReportedAndGivesTheDefaults)
{
    // A folder in the file's place makes the file unreadable.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Sarvotex.ini"));
    const SettingsReadResult result = read();
    EXPECT_FALSE(result.fileReadable);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.endsWith("gsReadIni(RENI)."));
    EXPECT_EQ(s().MaxPoints, 2500); // defaults all the same
    EXPECT_EQ(s().SerialNumber, "123456789");
    // The folder is still there; reading never replaces it.
    EXPECT_TRUE(QFileInfo(iniFile).isDir());
}

// A read-only settings file, or one in a read-only folder, is never replaced, also where root
// runs the program and the file system would let it.
TEST_F(SettingsFile, AFailedWriteIsReportedAndAReadOnlyFileStaysAsItWas)
{
    using P = QFileDevice;
    // Read for owner, group and others, and no write bits.
    const P::Permissions readOnly = P::ReadOwner | P::ReadGroup | P::ReadOther;
    ASSERT_TRUE(QDir(appPath).mkdir("locked"));
    const QString lockedFile = writeFile("Sarvotex.ini", "[Default]\nMeasured By=Ann\n");
    const QString inLockedFolder = writeFile("locked/Sarvotex.ini", "[Default]\nMeasured By=Ann\n");
    ASSERT_TRUE(QFile::setPermissions(lockedFile, readOnly));
    // The folder keeps its execute bits, so the file inside it can still be reached and read.
    ASSERT_TRUE(QFile::setPermissions(path("locked"), readOnly | P::ExeOwner | P::ExeGroup | P::ExeOther));
    // Three failing targets: a folder that does not exist, a read-only file, and a file in a
    // read-only folder.
    for (const QString& file : {path("no/such/folder/Sarvotex.ini"), lockedFile, inLockedFolder}) {
        prompts.messages.clear();
        const Outcome outcome = WriteSettings(Settings(), file);
        // WriteSettings shows nothing itself; the prompt comes only from ReportOutcome.
        EXPECT_TRUE(prompts.messages.empty()); // the program reports it
        ASSERT_FALSE(outcome.ok()) << file.toStdString();
        EXPECT_EQ(outcome.number(), AppError::kPathFileAccess);
        ReportOutcome(outcome);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(prompts.messages[0].text.endsWith("Writing ini-file."));
    }
    // With the current user's bits masked out, the file's permissions are still the read-only set.
    EXPECT_EQ(QFile::permissions(lockedFile) & ~P::Permissions(P::ReadUser | P::WriteUser | P::ExeUser), readOnly);
    // The owner gets write and execute back on the folder before both files are compared with the
    // text they were written with.
    QFile::setPermissions(path("locked"), readOnly | P::WriteOwner | P::ExeOwner);
    for (const char* name : {"Sarvotex.ini", "locked/Sarvotex.ini"})
        EXPECT_EQ(readFile(name), "[Default]\nMeasured By=Ann\n") << name;
}

TEST_F(SettingsFile, TheToolbarStateIsReadAndWritten)
{
    writeIni("[Others]\nToolbar=False\n");
    read();
    // "False" reads as false.
    EXPECT_FALSE(s().ToolbarVisible);
    s().ToolbarVisible = true;
    write();
    // True is written as "True" in this key.
    EXPECT_EQ(stored("Others", "Toolbar"), "True");
}
