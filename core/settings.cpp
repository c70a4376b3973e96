/*
 * Reads and writes the settings ini file through tables of KeySpec. Each KeySpec ties a section
 * and key to a default text and to lambdas that read into, or write from, a Settings captured by
 * reference. ReadSettings walks the flat keys, then the calibration table, the configure keys and
 * the recent files. A value that fails takes its default, and all failures are folded into one
 * AppError. WriteSettings builds its entries from the same tables on a copy. The file also maps
 * the "Maximum points" value to its list item and a COM port name to a serial device path.
 */
#include "core/settings_file.h"

#include "core/app_error.h"
#include "core/progress.h"
#include "core/checked_math.h"
#include "core/ini_file.h"
#include "core/language_db.h"
#include "core/number_format.h"
#include "core/number_text.h"
#include "core/units.h"
#include "core/utilities.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace sarvo {

namespace {

// The highest number of points per run; it is also the last of kMaxPointsItems.
constexpr int32_t kMaxPointsLimit = 8000;

// One key of the file: its default text, how its text is read into the settings (throwing
// AppError for a value that cannot be read) and how the settings are written back.
struct KeySpec {
    QString section;
    QString key;
    // Used both when the key is missing and when its text fails to read, so the read lambda must
    // accept it without throwing.
    QString defaultText;
    // Throws AppError for a text it cannot use; it stores into the Settings or CalibrationTable
    // the lambda refers to.
    std::function<void(const QString&)> read;
    std::function<QString()> write;
};

// Accepts True/False in any case, or else a number where any non-zero value is true. A comma is
// read as a decimal point, so "0,5" is true. Any other text throws a type mismatch.
bool readTruth(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare("True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare("False", Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const double v = QLocale::c().toDouble(QString(t).replace(',', '.'), &isNumber);
    if (!isNumber)
        throw AppError::typeMismatch();
    return v != 0.0;
}

QString truthText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString plain(qint64 value)
{
    return QString::number(value);
}

QString formatted(double value, const char* pattern)
{
    return FormatNumber(value, QString::fromLatin1(pattern), QLocale::c());
}

// A number as a box takes it: the whole text one number (ParseNumber); any other is told at start
// and the key takes its default.
double readNumber(const QString& text)
{
    if (const std::optional<double> number = ParseNumber(text))
        return *number;
    // Tells a number too large to hold apart from text that is no number at all.
    throw IsNumberBeyondRange(text) ? AppError::overflow() : AppError::typeMismatch();
}

// A value of its kind, by the rule every box of that kind applies.
// perMm: how many of the key's unit make a mm (1000 for µm).
double readKind(ValueKind kind, const QString& text, double perMm = 1)
{
    const double v = readNumber(text);
    if (!IsUsableValue(kind, v / perMm))
        throw AppError::invalidCall();
    return v;
}

// "0" gives 1, "3" throws invalidCall, and text that is no number throws from readNumber.
double readScaleFactor(const QString& text)
{
    const std::optional<double> factor = ScaleFactorOf(readNumber(text));
    if (!factor)
        throw AppError::invalidCall();
    return *factor;
}

int16_t leadingInt16(const QString& text)
{
    return CheckedInt16(LeadingNumber(text));
}

int32_t leadingInt32(const QString& text)
{
    return CheckedInt32(LeadingNumber(text));
}

// The lambdas refer to s, so the returned keys must not be used after that Settings is gone.
std::vector<KeySpec> flatKeys(Settings& s, const QString& appPath)
{
    const QString universal = "Universal", graph = "Graph", others = "Others";
    // "Units" reads any non-zero leading number as inch and writes inch back as -1.
    return {
        {universal, "Language", "English", [&](const QString& t) { s.Language = t; }, [&] { return s.Language; }},
        {universal, "Units", "0", [&](const QString& t) { s.UnitsInch = leadingInt16(t) != 0; },
         [&] { return plain(s.UnitsInch ? -1 : 0); }},
        {universal, "Fault tree", appPath + "trezel.exe", [&](const QString& t) { s.FaultTreePath = t; },
         [&] { return s.FaultTreePath; }},
        // Read locale-free and written with ".", so a change of the user's locale never breaks the file.
        {graph, "Grid", "10", [&](const QString& t) { s.GraphScale = StrToDbl(t); },
         [&] { return ShortestDecimal(s.GraphScale); }},
        {others, "Toolbar", "True", [&](const QString& t) { s.ToolbarVisible = readTruth(t); },
         [&] { return truthText(s.ToolbarVisible); }},
        {others, "Extension", "rtb", [&](const QString& t) { s.DefaultExtension = t; }, [&] { return s.DefaultExtension; }},
        {others, "Maximum points", "2500", [&](const QString& t) { s.MaxPoints = SetMaxPoints(leadingInt32(t)); },
         [&] { return plain(s.MaxPoints); }},
    };
}

// The coefficient keys are read as ppm per degree Celsius, the program's unit, whatever
// "Temperature Units" holds.
std::vector<KeySpec> configureKeys(Settings& s)
{
    const QString configure = "Configure", defaults = "Default";
    return {
        {configure, "Serial Number", "123456789", [&](const QString& t) { s.SerialNumber = t; }, [&] { return s.SerialNumber; }},
        {configure, "Gauge Exp Coeff.", "11.5",
         [&](const QString& t) { s.GaugeExpCoeff = readKind(ValueKind::Coefficient, t); },
         [&] { return formatted(s.GaugeExpCoeff, "##0.0#####"); }},
        {configure, "Calibrator Exp Coeff.", "11.5",
         [&](const QString& t) { s.CalibratorExpCoeff = readKind(ValueKind::Coefficient, t); },
         [&] { return formatted(s.CalibratorExpCoeff, "##0.0#####"); }},
        {configure, "Machine Exp Coeff.", "0",
         [&](const QString& t) { s.MachineExpCoeff = readKind(ValueKind::Coefficient, t); },
         [&] { return formatted(s.MachineExpCoeff, "##0.0#####"); }},
        {configure, "Temperature Units", Translate("Celsius"), [&](const QString& t) { s.TemperatureUnits = t; },
         [&] { return s.TemperatureUnits; }},
        {configure, "Scale Factor", "1", [&](const QString& t) { s.ScaleFactor = readScaleFactor(t); },
         [&] { return formatted(s.ScaleFactor, "##0.0##########"); }},
        // The readings of a static point are averaged over this count.
        {configure, "Static Measurements", "10",
         [&](const QString& t) { s.StaticMeasurements = int16_t(readKind(ValueKind::Count, t)); },
         [&] { return formatted(s.StaticMeasurements, "##0"); }},
        // The bar's noise in µm: a length.
        {configure, "Reliability", "5.00",
         [&](const QString& t) { s.ReliabilitySetting = float(readKind(ValueKind::Length, t, 1000)); },
         [&] { return formatted(s.ReliabilitySetting, "##0.0#####"); }},
        {configure, "Max. Graph Update (ms)", "10", [&](const QString& t) { s.MaxGraphUpdate = CheckedInt32(StrToDbl(t)); },
         [&] { return formatted(s.MaxGraphUpdate, "##0.0#####"); }},
        {configure, "Ball Bar Type", "0",
         [&](const QString& t) {
             // Only types 0 to 3 are accepted: "4" throws, and the key falls back to 0.
             const int16_t type = CheckedInt16(StrToDbl(t));
             if (type < 0 || type > 3)
                 throw AppError::invalidCall();
             s.BallBarType = type;
         },
         [&] { return plain(s.BallBarType); }},
        {configure, "Communication", "COM1", [&](const QString& t) { s.CommPort = t; }, [&] { return s.CommPort; }},
        {configure, "AutoDetect", "True", [&](const QString& t) { s.AutoDetect = readTruth(t); },
         [&] { return truthText(s.AutoDetect); }},
        {configure, "Base Address", "C8000", [&](const QString& t) { s.BaseAddress = HexToLong(t); },
         [&] { return HexText32(s.BaseAddress); }},
        {configure, "I/O Address", "330", [&](const QString& t) { s.IoAddress = CheckedInt16(HexToLong(t)); },
         [&] { return HexText16(s.IoAddress); }},
        {configure, "IRQ Number", "12", [&](const QString& t) { s.IrqNumber = leadingInt16(t); }, [&] { return plain(s.IrqNumber); }},
        {configure, "Axis Number", "1", [&](const QString& t) { s.AxisNumber = leadingInt16(t); }, [&] { return plain(s.AxisNumber); }},
        {defaults, "Ball Bar Length", "150.000",
         [&](const QString& t) { s.BallBarLength = float(readKind(ValueKind::Length, t)); },
         [&] { return formatted(s.BallBarLength, "###0.0#####"); }},
        {defaults, "Test Radius", "150",
         [&](const QString& t) { s.DefaultTestRadius = float(readKind(ValueKind::Length, t)); },
         [&] { return formatted(s.DefaultTestRadius, "###0.0#####"); }},
        {defaults, "Base Temperature", "20",
         [&](const QString& t) { s.BaseTemperature = readKind(ValueKind::Temperature, t); },
         [&] { return formatted(s.BaseTemperature, "##0.0#####"); }},
        {defaults, "Measured By", "", [&](const QString& t) { s.MeasuredBy = t; }, [&] { return s.MeasuredBy; }},
        {defaults, "Data path", "", [&](const QString& t) { s.DataPath = t; }, [&] { return s.DataPath; }},
    };
}

// Two keys per slot, "File i" and "ID i" for i from 0; each lambda captures its own slot by value.
std::vector<KeySpec> recentKeys(Settings& s)
{
    std::vector<KeySpec> keys;
    for (int i = 0; i < kRecentListed; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        keys.push_back({"Recent File List", QString("File %1").arg(i), "",
                        [&s, slot](const QString& t) { s.RecentFile[slot] = t; }, [&s, slot] { return s.RecentFile[slot]; }});
        keys.push_back({"Recent File List", QString("ID %1").arg(i), "0",
                        [&s, slot](const QString& t) { s.RecentID[slot] = leadingInt32(t); },
                        [&s, slot] { return plain(s.RecentID[slot]); }});
    }
    return keys;
}

// The calibration entries i: Length i, Calibrator Length i (default: the entry's length), Offset i,
// Calibrated i; the first entry whose length is 0 ends the table.
std::vector<KeySpec> calibrationKeys(CalibrationTable& t, int i)
{
    const auto e = static_cast<std::size_t>(i);
    const QString section = "Calibrator";
    // A value of an entry with a length, by its kind; the entry that ends the table is kept as read.
    const auto entryValue = [&t, e](ValueKind kind, const QString& v) {
        return t.NominalLength[e] == 0.0 ? StrToDbl(v) : readKind(kind, v);
    };
    const QString noLength = "none";
    return {
        {section, QString("Length %1").arg(i), noLength,
         [&t, e, noLength](const QString& v) {
             // None (the key missing) or 0 ends the table; any other is a bar's length.
             t.NominalLength[e] = v == noLength || ParseNumber(v) == 0.0 ? 0.0 : readKind(ValueKind::Length, v);
         },
         [&t, e] { return formatted(t.NominalLength[e], "###0.0#####"); }},
        {section, QString("Calibrator Length %1").arg(i), QString(),
         [&t, e, entryValue](const QString& v) { t.CalibratorLength[e] = entryValue(ValueKind::Length, v); },
         [&t, e] { return formatted(t.CalibratorLength[e], "###0.0#####"); }},
        {section, QString("Offset %1").arg(i), "0",
         [&t, e, entryValue](const QString& v) { t.LengthOffset[e] = entryValue(ValueKind::SignedLength, v); },
         [&t, e] { return formatted(t.LengthOffset[e], "##0.0#####"); }},
        {section, QString("Calibrated %1").arg(i), "0",
         [&t, e](const QString& v) { t.LengthCalibrated[e] = CheckedInt16(StrToDbl(v)); },
         [&t, e] { return plain(t.LengthCalibrated[e]); }},
    };
}

// A stored value, shortened where a damaged file holds pages of it.
QString shownValue(const QString& text)
{
    // Keeps the first 60 characters and appends "..." to anything longer.
    constexpr qsizetype kShown = 60;
    return text.size() <= kShown ? text : text.left(kShown) + QStringLiteral("...");
}

// Reads each key into the settings. On an AppError it records the key, queues a message, and reads
// the default instead. The default's read runs inside the handler, so an error from it is not
// caught there.
class SettingsReader {
public:
    SettingsReader(const IniDocument& doc, SettingsReadResult& result) : doc_(doc), result_(result) {}

    void read(const KeySpec& k, const QString& defaultText)
    {
        // A missing key silently takes the default text and is not reported as bad.
        const QString text = doc_.value(k.section, k.key).value_or(defaultText);
        try {
            k.read(text);
        } catch (const AppError& e) {
            // A bad value takes its default and reading goes on; one message tells them all.
            if (result_.badKeys.isEmpty())
                firstError_ = e;
            result_.badKeys << k.section + "/" + k.key;
            told_ << Translate(QStringLiteral("[%1] %2=%3 cannot be used; %4 is used instead."))
                         .arg(k.section, k.key, shownValue(text), defaultText);
            k.read(defaultText);
        }
    }
    void read(const KeySpec& k) { read(k, k.defaultText); }

    // The first error, its description naming every bad key and the default it took.
    std::optional<AppError> error() const
    {
        if (!firstError_)
            return std::nullopt;
        // Keeps the first error's number; its description is followed by every queued message,
        // joined by spaces.
        return AppError(firstError_->number(), firstError_->description() + QStringLiteral(": ") + told_.join(u' '));
    }

private:
    const IniDocument& doc_;
    SettingsReadResult& result_;
    std::optional<AppError> firstError_;
    QStringList told_;
};

} // namespace

int32_t SetMaxPoints(int32_t n)
{
    // For example, 0 becomes 1 and 9000 becomes 8000.
    return std::clamp(n, int32_t(1), kMaxPointsLimit);
}

namespace {
// The points per run of the "Max. number of points" items 0..4.
constexpr int32_t kMaxPointsItems[] = {500, 1000, 2000, 4000, 8000};
} // namespace

int MaxPointsItem(int32_t n)
{
    // Only the first four items are matched exactly; any other count, such as the default 2500,
    // maps to item 4.
    for (int i = 0; i < 4; ++i) {
        if (n == kMaxPointsItems[i])
            return i;
    }
    return 4; // "8000 points" for every other value
}

int32_t MaxPointsOfItem(int item)
{
    // An item outside 0..4 is clamped: -1 gives 500 and 9 gives 8000.
    return kMaxPointsItems[std::clamp(item, 0, 4)];
}

SettingsReadResult ReadSettings(const QString& appPath, const QString& iniPath)
{
    SettingsReadResult result;
    Settings& settings = result.settings;
    IniDocument doc;
    // An unreadable file yields an empty document, so every key takes its default; the outcome
    // later reports the path.
    if (doc.load(iniPath) == IniDocument::LoadStatus::Unreadable) {
        result.fileReadable = false;
        doc = IniDocument(); // every key takes its default
    }
    SettingsReader reader(doc, result);

    for (const KeySpec& k : flatKeys(settings, appPath))
        reader.read(k);

    CalibrationTable& table = settings.Calibration;
    table = CalibrationTable();
    // The count starts at the full table and drops to the index of the first entry with length 0.
    // With lengths in entries 0 and 1 only, it becomes 2. That entry's other keys are still read
    // before the loop stops.
    table.CalibratorCount = kCalibrationEntries;
    for (int i = 0; i < kCalibrationEntries; ++i) {
        const auto keys = calibrationKeys(table, i);
        reader.read(keys[0]);
        // Calibrator Length defaults to the entry's own nominal length, read just before it.
        reader.read(keys[1], ShortestDecimal(table.NominalLength[static_cast<std::size_t>(i)]));
        reader.read(keys[2]);
        reader.read(keys[3]);
        if (table.NominalLength[static_cast<std::size_t>(i)] == 0.0) {
            table.CalibratorCount = static_cast<int16_t>(i);
            break;
        }
    }

    for (const KeySpec& k : configureKeys(settings))
        reader.read(k);
    for (const KeySpec& k : recentKeys(settings))
        reader.read(k);

    const QString location = QStringLiteral("gsReadIni(RENI)");
    // An unreadable file is reported in place of any bad-key error.
    if (!result.fileReadable)
        result.outcome = Outcome::failure(location, AppError::standard(AppError::kPathFileAccess, iniPath));
    else if (const std::optional<AppError> error = reader.error())
        result.outcome = Outcome::failure(location, *error);
    return result;
}

// Writes every key in one setMany call, in the order flat, calibration, configure, recent.
Outcome WriteSettings(const Settings& settings, const QString& iniPath)
{
    // The key table reads through references; writing works on a copy.
    Settings s = settings;

    std::vector<IniFile::Entry> entries;
    auto add = [&entries](const KeySpec& k) { entries.push_back({{k.section, k.key}, k.write()}); };
    for (const KeySpec& k : flatKeys(s, QString()))
        add(k);
    // Only entries below CalibratorCount are written. The entry that ends the table is left out,
    // so on reading it is missing, reads "none", and ends the table again.
    for (int i = 0; i < s.Calibration.CalibratorCount && i < kCalibrationEntries; ++i) {
        const auto keys = calibrationKeys(s.Calibration, i);
        add(keys[0]); // Length, Calibrated, Calibrator Length, Offset
        add(keys[3]);
        add(keys[1]);
        add(keys[2]);
    }
    for (const KeySpec& k : configureKeys(s))
        add(k);
    for (const KeySpec& k : recentKeys(s))
        add(k);

    // A failed write is reported as a path/file access error naming the ini path.
    if (!IniFile(iniPath).setMany(entries))
        return Outcome::failure(QStringLiteral("Writing ini-file"), AppError::standard(AppError::kPathFileAccess, iniPath));
    return {};
}

// "COM1" gives "/dev/ttyS0" and "com3" gives "/dev/ttyS2". "COM0", "COMx" or any other name is
// returned as given, with surrounding blanks trimmed.
QString SerialDevicePath(const QString& commPort)
{
    const QString port = commPort.trimmed();
    if (port.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive)) {
        bool isNumber = false;
        const int n = port.mid(3).toInt(&isNumber);
        if (isNumber && n >= 1)
            return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    }
    return port;
}

} // namespace sarvo
