/*
 * Turns raw numbers and texts from measurement files into checked case values for every format
 * reader, raising an AppError that names the field when a value cannot be used. A malformed file
 * gets FormatError, a file that is cut short gets ShortFileError, and a value beyond its type or
 * kind gets the overflow code. Numbers usually come through FieldNumber or CheckedLeadingNumber,
 * then through a kind, length or single-precision check before any narrowing cast. The arc helpers
 * first normalise a header's start and stop, then check them and store them. After the runs are
 * filled, FinishRuns derives the run totals, and WriteWholeFile saves through QSaveFile so that an
 * earlier file is replaced only by a complete one.
 */
#include "files/reader_support.h"

#include "core/language_db.h"
#include "core/number_format.h"
#include "core/pi.h"
#include "core/units.h"
#include "core/utilities.h"
#include "files/text_items.h"

#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sarvo::files {

namespace {
constexpr int kInvalidFileFormat = 321;
constexpr int kInputPastEnd = 62;

// Builds the one translated message shared by OutOfRangeError and every overflow check below, so
// that all of them word a refused value the same way.
QString outOfRange(const QString& name)
{
    return Translate("The value of \"%1\" is out of range.").arg(name);
}
} // namespace

AppError OutOfRangeError(const QString& name)
{
    return AppError(AppError::kOverflow, outOfRange(name));
}

double CheckedLeadingNumber(QStringView text, const QString& name)
{
    const auto value = LeadingNumberInRange(text);
    if (!value)
        throw OutOfRangeError(name);
    return *value;
}

std::optional<double> FieldNumber(QStringView text, const QString& name)
{
    const QStringView field = text.trimmed();
    if (field.isEmpty())
        return std::nullopt;
    // The parse is tried first, and only a failed parse is asked whether the text is a number too
    // large for a double. So "1e999" is refused as out of range and "abc" as not a number. A field
    // that is blank after trimming returns nullopt, leaving the default to the caller.
    if (const auto value = ParseNumber(field))
        return value;
    if (IsNumberBeyondRange(field))
        throw OutOfRangeError(name);
    throw FormatError(Translate("The value of \"%1\" is not a number: \"%2\".").arg(name, field.toString()));
}

AppError FormatError(const QString& reason)
{
    return AppError(kInvalidFileFormat, reason);
}

AppError ShortFileError(const QString& reason)
{
    return AppError(kInputPastEnd, reason);
}

double FiniteValue(double value, const QString& name)
{
    if (!std::isfinite(value))
        throw AppError(AppError::kOverflow, outOfRange(name));
    return value;
}

double PositiveValue(double value, const QString& name)
{
    if (!std::isfinite(value) || value <= 0.0)
        throw FormatError(Translate("The value of \"%1\" must be a positive number.").arg(name));
    return value;
}

double LengthValue(double value, const QString& name)
{
    // Called only for its throw: zero, a negative value or NaN is refused as a format error before
    // the float floor below is tested. For example, 1e-40 passes as positive but lies below the
    // smallest normal float, about 1.18e-38, so it is refused as overflow.
    PositiveValue(value, name);
    // Below the smallest normal single the case could not keep it.
    if (value < double(std::numeric_limits<float>::min()))
        throw AppError(AppError::kOverflow, outOfRange(name));
    return KindValue(ValueKind::Length, value, name);
}

bool WithinSingleRange(double value)
{
    // The limit is inclusive, and NaN or an infinity fails the isfinite test first.
    return std::isfinite(value) && std::fabs(value) <= double(std::numeric_limits<float>::max());
}

double SingleRangeValue(double value, const QString& name)
{
    if (!WithinSingleRange(value))
        throw AppError(AppError::kOverflow, outOfRange(name));
    return value;
}

double BarReading(double mm, double barLength, int run, int64_t point)
{
    // The test is written negated so that a NaN reading, whose comparison is always false, is
    // refused as well. With a bar length of 150 mm, a reading of -150 is kept and 150.001 is
    // refused.
    if (!(std::fabs(mm) <= barLength))
        throw FormatError(Translate("Point %1 of run %2 reads %3 mm, more than the bar's length of %4 mm; no bar gives "
                                    "such a reading.")
                              .arg(point)
                              .arg(run)
                              .arg(QString::number(mm))
                              .arg(QString::number(barLength)));
    return mm;
}

double KindValue(ValueKind kind, double value, const QString& name)
{
    if (!IsUsableValue(kind, value))
        throw AppError(AppError::kOverflow, outOfRange(name));
    return value;
}

double TemperatureValue(double celsius, const QString& name)
{
    return KindValue(ValueKind::Temperature, celsius, name);
}

double CoefficientValue(double ppmPerDegree, const QString& name)
{
    return KindValue(ValueKind::Coefficient, ppmPerDegree, name);
}

double FeedrateValue(double mmPerMin, const QString& name)
{
    return KindValue(ValueKind::Feedrate, mmPerMin, name);
}

double ScaleFactorValue(double factor, const QString& name)
{
    // An empty result means the factor is neither 0 nor an accepted calibration ratio, and it is
    // reported as out of range.
    const std::optional<double> scale = ScaleFactorOf(factor);
    if (!scale)
        throw OutOfRangeError(name);
    return *scale;
}

double DynamicFeedrate(const Case& c)
{
    // Only the leading number counts, so a header text of "400 mm/min" reads as 400.
    const double feedrate = CheckedLeadingNumber(c.Header[HdrFeedrate], QStringLiteral("Feedrate")); // mm/min
    if (!IsUsableFeedrate(feedrate, true))
        throw FormatError(Translate("A dynamic test needs a positive feedrate."));
    return feedrate;
}

QString PlaneText(QStringView text)
{
    const QString plane = text.trimmed().toString().toLower();
    const auto axis = [](QChar c) { return c == u'x' || c == u'y' || c == u'z'; };
    // The plane must be exactly two characters and two different axes. For example, " ZX " gives
    // "zx", while "xx", "xyz" and "" all give an empty plane.
    if (plane.size() == 2 && axis(plane[0]) && axis(plane[1]) && plane[0] != plane[1])
        return plane;
    return {};
}

float SingleValue(double value, const QString& name)
{
    return static_cast<float>(SingleRangeValue(value, name));
}

int16_t WholeInt16(double value, const QString& name)
{
    // nearbyint follows the current rounding mode, which is round-half-to-even by default, so 2.5
    // becomes 2. The bounds are tested after rounding: 32767.4 is kept, while 32767.6 rounds to
    // 32768 and is refused.
    const double r = std::nearbyint(value);
    if (!std::isfinite(r) || r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max())
        throw AppError(AppError::kOverflow, outOfRange(name));
    return static_cast<int16_t>(r);
}

int64_t WholeInt64(double value, const QString& name)
{
    const double r = std::nearbyint(value);
    // Well inside the 64-bit range, so that sums of counts cannot overflow either.
    constexpr double kLimit = 1.0e15;
    // 1e15 is far below the int64 limit of about 9.2e18, so the cast is exact and sums of many
    // counts stay in range.
    if (!std::isfinite(r) || std::fabs(r) > kLimit)
        throw AppError(AppError::kOverflow, outOfRange(name));
    return static_cast<int64_t>(r);
}

QDateTime RolledDate(int64_t year, int64_t month, int64_t day)
{
    const auto outOfRange = [] { return FormatError(Translate("The date lies outside the years 100 to 9999.")); };
    // kSpan, 3,660,000, bounds the month and day so that int(month - 1) and the day offset fit in
    // an int before the date arithmetic.
    constexpr int64_t kSpan = 10000LL * 366;
    if (year < 100 || year > 9999 || std::abs(month) > kSpan || std::abs(day) > kSpan)
        throw outOfRange();
    // Overflowing parts roll over: year 2020, month 13, day 1 gives 2021-01-01, and month 0 gives
    // December of 2019. The year is checked again after rolling.
    const QDate date = QDate(int(year), 1, 1).addMonths(int(month - 1)).addDays(day - 1);
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        throw outOfRange();
    return QDateTime(date, QTime(0, 0), Qt::UTC);
}

void CheckRunPoints(int64_t points, int maxPoints, int run)
{
    if (points < kMinRunPoints)
        throw FormatError(Translate("Run %1 has fewer than three points.").arg(run));
    if (points > RunPointLimit(maxPoints))
        throw FormatError(Translate("Run %1 has more points than a run can hold.").arg(run));
}

void SetCheckedAngles(CaseData& d, int64_t start, int64_t stop)
{
    // A sweep of at least one degree rejects empty arcs. Within these bounds the sweep is at most
    // 1080, so all three int16 casts fit.
    if (start < -360 || stop > 720 || stop - start < 1)
        throw FormatError(Translate("The measured arc %1 to %2 degrees lies outside -360 to 720 degrees.")
                              .arg(start)
                              .arg(stop));
    d.StartAngle = static_cast<int16_t>(start);
    d.StopAngle = static_cast<int16_t>(stop);
    d.SweepAngle = static_cast<int16_t>(stop - start);
}

void SetArcFromHeader(CaseData& d, int64_t start, int64_t stop)
{
    // Traced cases: 90 to 90 becomes -270..90 (a full circle), 400 to 500 becomes 40..140, and 10
    // to -380 is swapped to -380..10 and then shifted to -20..370.
    if (stop < start)
        std::swap(start, stop);
    else if (stop == start)
        start -= 360; // equal angles mean a full circle
    if (start >= 360) {
        start -= 360;
        stop -= 360;
    }
    if (start < -360) {
        start += 360;
        stop += 360;
    }
    SetCheckedAngles(d, start, stop);
}

QString SamplingRateText(const Case& c)
{
    return SamplingRateText(c, c.Data.MaxTargets);
}

QString SamplingRateText(const Case& c, int64_t points)
{
    // An empty text means no rate could be derived from these points. DynamicFeedrate has already
    // refused a feedrate that cannot be used.
    const QString rate = PointSamplingRateText(c.Data, DynamicFeedrate(c), points);
    if (rate.isEmpty())
        throw OutOfRangeError(QStringLiteral("Sample Rate"));
    return rate;
}

QString FixedText(double value, const char* pattern)
{
    return FormatNumber(value, QString::fromLatin1(pattern), QLocale::c());
}

void ResetRuns(Case& c)
{
    c.Data.clearRuns();
    c.Data.MeasuredFeedrateAverage = 0;
    // The results are invalidated so that results computed from the previous runs are not shown
    // against the new ones.
    c.Results.invalidate();
}

void ClearUncarriedFields(Case& c)
{
    for (int slot : {HdrName, HdrEquipmentManufacturer, HdrEquipmentModel, HdrEquipmentSerial})
        c.Header[slot].clear();
    c.Data.OvershootAngle = 0;
    c.Data.ScaleFactor = 1.0;
}

void FinishRuns(CaseData& d, int runs)
{
    if (runs < 1)
        throw FormatError(Translate("The file holds no run."));
    d.RunCount = static_cast<int16_t>(runs);
    // Run targets are indexed from 1, so runs must not exceed the array's run slots. MaxTargets
    // becomes the longest of runs 1 through runs.
    d.MaxTargets = *std::max_element(d.RunTargets.begin() + 1, d.RunTargets.begin() + 1 + runs);
    // Every stage places a static run's points 45 degrees apart from the start: the run must hold
    // the positions of its arc, as a static capture takes them.
    if (!d.Dynamic) {
        for (int r = 1; r <= runs; ++r) {
            const int points = d.RunTargets[static_cast<std::size_t>(r)];
            if (points != StaticRunPoints(d.SweepAngle))
                throw FormatError(Translate("A static run holds one point every 45 degrees: %1 points do not fit an arc "
                                            "of %2 degrees.")
                                      .arg(points)
                                      .arg(d.SweepAngle));
        }
    }
    d.AngleStep = d.StepOfRuns();
}

ReadResult ConfirmMachine(Case& c, const ReadContext& ctx)
{
    const QString machine = ctx.machineFor(c.Header[HdrMachine]);
    // An empty answer means the user chose no machine. The read then ends with noMachineChosen for
    // the file, and the header keeps the name written in the file.
    if (machine.isEmpty())
        return ReadResult::noMachineChosen(c.Header[HdrFilename]);
    c.Header[HdrMachine] = machine;
    return ReadResult::success();
}

void WriteWholeFile(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit. If an exception
    // is thrown before commit, the temporary is discarded and the earlier file stays. A short
    // write or a failed commit is reported as a device I/O error.
    if (!file.open(QIODevice::WriteOnly))
        throw AppError::standard(AppError::kPathFileAccess, fileName);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw AppError::standard(AppError::kDeviceIoError, fileName);
}

} // namespace sarvo::files
