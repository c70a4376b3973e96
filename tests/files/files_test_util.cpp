/*
 * Helpers for the measurement-file tests: they find sample data, build an in-memory read context
 * with fixed settings, and produce .rtb text, binary and text .dbb contents, and cut-short copies
 * of files. MakeRtb merges overrides into a default header key list before writing lines.
 * MakeBinaryDbb writes fields at fixed offsets of a 122-byte header and appends Real6 samples. A
 * test reads each copy from CutCopies and passes the result to CutReadFault, which says whether
 * that outcome is allowed.
 */
#include "tests/files/files_test_util.h"

#include "tests/files/case_invariants.h"

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace sarvo::test {

QString DataFile(const QString& name)
{
    // Adjacent literals join at compile time, so SARVOTEX_TEST_DATA must expand to a string
    // literal.
    return QStringLiteral(SARVOTEX_TEST_DATA "/") + name;
}

QByteArray DataBytes(const QString& name)
{
    QFile f(DataFile(name));
    // A failed open is reported without stopping the test, and readAll then gives an empty array.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(name);
    return f.readAll();
}

QDateTime FixedNow()
{
    return QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0), Qt::UTC);
}

files::ReadContext MemoryContext(files::MemoryFiles& files, int maxPoints)
{
    files::ReadContext ctx;
    ctx.maxPoints = maxPoints;
    ctx.baseTemperature = 20;
    ctx.now = [] { return FixedNow(); };
    ctx.resolveMachine = [](const QString& name) { return name; };
    ctx.files = &files;
    return ctx;
}

QByteArray MakeRtb(const QList<std::pair<QString, QString>>& overrides, const QList<RtbRun>& runs)
{
    // Max Targets is 8 with no runs, else the first run's point count.
    QList<std::pair<QString, QString>> keys = {
        {"Machine", "Mill 1"}, {"Date", "14:05 Jan 05 2000"}, {"By", "Joe"}, {"Length", "150.00000"},
        {"Plane", "XY"}, {"Radius", "150.00000"}, {"Feedrate", "1000.00000"}, {"Data Start", "0.00000"},
        {"Data End", "360.00000"}, {"Ang over", "0.00000"}, {"Stat/Dyn", "D"}, {"Dir", "A"},
        {"Cal Len", "C"}, {"Run Count", QString::number(runs.size())}, {"Serial Number", "123"},
        {"Gauge Exp Coeff", "0.00000"}, {"Machine Exp Coeff", "0.00000"},
        {"Max Targets", QString::number(runs.isEmpty() ? 8 : runs.front().values.size())}};
    for (const auto& [key, value] : overrides) {
        bool replaced = false;
        for (auto& entry : keys) {
            // Every entry with a matching key is replaced, and a key that matches none is appended
            // after the defaults.
            if (entry.first == key) {
                entry.second = value;
                replaced = true;
            }
        }
        if (!replaced)
            keys.append({key, value});
    }
    QStringList lines = {"HEADER::", "File type: RTB", "Owner: Ballbar", "Version no: 2.0", "", "MACHINE::"};
    for (const auto& [key, value] : keys) {
        // A null value drops the line, but an empty non-null value still writes "Key: ".
        if (!value.isNull())
            lines << key + ": " + value;
    }
    lines << "" << "DATA::";
    for (const RtbRun& run : runs) {
        // Given key lines replace the generated Direction and Data-count lines entirely.
        if (run.keyLines.isEmpty())
            lines << QString("Direction: %1").arg(run.direction) << QString("Data-count: %1").arg(run.values.size());
        else
            lines << run.keyLines;
        lines << "Point Raw-data:";
        for (int k = 0; k < run.values.size(); ++k)
            lines << QString("%1  %2").arg(k).arg(run.values[k]);
        lines << "";
    }
    lines << "" << "EOF::";
    return (lines.join("\r\n") + "\r\n").toLatin1();
}

QStringList RampValues(int count, double step)
{
    QStringList values;
    for (int k = 0; k < count; ++k)
        values << QString::number(step * (k + 1), 'f', 5);
    return values;
}

QByteArray Real6(double value)
{
    QByteArray bytes(6, '\0');
    if (value == 0.0)
        return bytes;
    int exponent = 0;
    // Example: 1.0 gives mantissa 0.5 and exponent 1, so bits = 2^39, byte 0 = 129 and the bytes
    // are 81 00 00 00 00 80 before the sign step.
    const double mantissa = std::frexp(std::fabs(value), &exponent); // 0.5 <= m < 1
    auto bits = static_cast<quint64>(std::llround(std::ldexp(mantissa, 40)));
    bytes[0] = char(exponent + 128);
    for (int i = 1; i <= 5; ++i) {
        bytes[i] = char(bits & 0xFF);
        bits >>= 8;
    }
    // Bit 39 is always set because the mantissa is at least 0.5, so it is cleared and holds the
    // sign instead: 1.0 ends in 00 and -1.0 in 80.
    bytes[5] = char((bytes[5] & 0x7F) | (value < 0 ? 0x80 : 0));
    return bytes;
}

QByteArray MakeBinaryDbb(const BinaryDbb& spec)
{
    // Samples start right after this 122-byte header.
    QByteArray b(122, '\0');
    b[0] = char(spec.prefix.size());
    b.replace(1, spec.prefix.size(), spec.prefix);
    b[9] = char(spec.date.size());
    b.replace(10, spec.date.size(), spec.date);
    b.replace(38, 6, Real6(spec.feedrate));
    b.replace(44, 6, Real6(spec.radius));
    b.replace(62, 6, Real6(spec.start));
    b.replace(68, 6, Real6(spec.stop));
    // A declared count lets a test make the header disagree with the samples that follow.
    const int declared = spec.declaredSamples.value_or(int(spec.samples.size()));
    qToLittleEndian<qint16>(qint16(declared), b.data() + 112);
    qToLittleEndian<qint16>(qint16(spec.direction), b.data() + 114);
    for (double s : spec.samples)
        b += Real6(s);
    return b;
}

QByteArray MakeTextDbb(const TextDbb& spec)
{
    QStringList items;
    for (int i = 1; i <= 100; ++i)
        items << QString("u%1").arg(i);
    // Item numbers are 1-based, and unset items keep their "uN" placeholders.
    auto set = [&](int item, const QString& value) { items[item - 1] = value; };
    set(4, spec.samples);
    set(20, spec.machine);
    set(23, "ACME");
    set(24, "Joe");
    set(25, "(null)");
    set(26, "(null)");
    set(27, "(null)");
    set(28, "0");
    set(29, "0");
    set(30, "0");
    set(33, spec.stamp);
    set(34, spec.feedrate);
    set(38, spec.direction);
    set(55, spec.plane);
    set(56, spec.start);
    set(57, spec.sweep);
    set(58, spec.radius);
    set(64, "7");
    QStringList lines;
    // The 100 items become ten lines of ten comma-separated items.
    for (int i = 0; i < 100; i += 10)
        lines << items.mid(i, 10).join(",");
    for (const QString& length : spec.lengths)
        lines << length + "\t0.0";
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

QList<QByteArray> CutCopies(const QByteArray& whole)
{
    QList<qsizetype> ends;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // Cutting before and after each CR and LF gives, for a CRLF, cuts before CR, between the
        // two, and after LF.
        if (whole[i] == '\r' || whole[i] == '\n')
            ends << i << i + 1;
    }
    // The final byte is ignored so that a trailing newline still counts as part of the last line.
    // For "a\r\nbc\r\n", lastLine is 3 and cuts 3 to 6 are added.
    const qsizetype lastLine = whole.left(whole.size() - 1).lastIndexOf('\n') + 1;
    for (qsizetype i = lastLine; i < whole.size(); ++i)
        ends << i;
    std::sort(ends.begin(), ends.end());
    // Line-end and last-line positions overlap, so duplicates are removed.
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    QList<QByteArray> cuts;
    for (qsizetype end : ends)
        cuts << whole.left(end);
    return cuts;
}

QString CutReadFault(const files::ReadResult& r, const Case& cut, const Case& whole, const QString& fileName)
{
    if (!r.ok()) {
        static const QRegularExpression line(QStringLiteral("\\b[Ll]ine \\d+"));
        // A refusal is acceptable only if its message names a line or the file.
        return r.message.contains(line) || r.message.contains(fileName) ? QString() : "refused with " + r.message;
    }
    // A successful read of a cut copy must give exactly the whole file's case.
    const bool same = SameRead(cut, whole);
    return same ? QString() : QStringLiteral("read as another case");
}

} // namespace sarvo::test
