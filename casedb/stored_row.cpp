/*
 * Wraps one QSqlRecord of a named table and reads its fields by column name. A name the record
 * lacks reads as Null. Required fields raise "Invalid use of Null" when Null. Numbers pass one
 * rule: the value must convert, must be finite, and must fit the declared type of the column,
 * which is found through FindTable and FindColumn. Otherwise "Type mismatch: Table.Column" is
 * raised. The static helpers let callers that hold only a QVariant or a raw double apply the same
 * rule.
 */
#include "casedb/stored_row.h"

#include "casedb/case_columns.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace sarvo::casedb {

StoredRow::StoredRow(QString table, QSqlRecord record) : table_(std::move(table)), record_(std::move(record)) {}

AppError StoredRow::nullField(const QString& table, const char* column)
{
    return AppError(kInvalidUseOfNull, QStringLiteral("Invalid use of Null: %1.%2").arg(table, QLatin1String(column)));
}

QVariant StoredRow::value(const char* column) const
{
    const int at = record_.indexOf(QLatin1String(column));
    // indexOf gives -1 for a column the record lacks, and that column then reads as an invalid,
    // Null QVariant.
    return at < 0 ? QVariant() : record_.value(at);
}

QVariant StoredRow::required(const char* column) const
{
    QVariant v = value(column);
    if (v.isNull())
        throw nullField(table_, column);
    return v;
}

double StoredRow::number(const char* column) const { return toNumber(table_, column, required(column)); }

double StoredRow::numberOr(const char* column, double fallback) const
{
    const QVariant v = value(column);
    // Only Null takes the fallback; text that does not read as a number still raises a type
    // mismatch.
    return v.isNull() ? fallback : toNumber(table_, column, v);
}

QString StoredRow::textOr(const char* column, const QString& fallback) const
{
    const QVariant v = value(column);
    return v.isNull() ? fallback : v.toString();
}

namespace {

// Whether the column's type holds the value: the engine stores any number in any column.
bool typeHolds(const Column* column, double value)
{
    const auto wholeWithin = [value](double low, double high) {
        // For example, 3.5 fails every whole-number type, and 40000 passes Long but fails Integer
        // and YesNo.
        return value == std::floor(value) && value >= low && value <= high;
    };
    // An unknown column is treated as Double, which accepts any value, so only the conversion and
    // finiteness checks apply.
    switch (column ? column->type : FieldType::Double) {
    case FieldType::Single:
        // Single rejects only magnitudes beyond the float range; precision lost in rounding is not
        // checked.
        return std::fabs(value) <= std::numeric_limits<float>::max();
    case FieldType::Integer:
    case FieldType::YesNo:
        return wholeWithin(std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    case FieldType::Long:
    case FieldType::AutoNumber:
        return wholeWithin(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    default:
        return true;
    }
}

double toNumberOf(const QString& table, const char* name, const Column* column, const QVariant& v)
{
    bool ok = false;
    // A blob is never a number the program stored, whatever its bytes spell.
    const double d = v.typeId() == QMetaType::QByteArray ? 0 : v.toDouble(&ok);
    // Infinity and NaN are refused even in Double columns, because typeHolds alone would accept
    // them there.
    if (!ok || !std::isfinite(d) || !typeHolds(column, d))
        throw AppError(AppError::kTypeMismatch, QStringLiteral("Type mismatch: %1.%2").arg(table, QLatin1String(name)));
    return d;
}

} // namespace

double StoredRow::toNumber(const QString& table, const char* column, const QVariant& v)
{
    const Table* stored = FindTable(table);
    // An unknown table gives a null column, so only the conversion and finiteness checks apply.
    return toNumberOf(table, column, stored ? FindColumn(*stored, QLatin1String(column)) : nullptr, v);
}

bool StoredRow::holds(const Column& column, double value)
{
    return std::isfinite(value) && typeHolds(&column, value);
}

double StoredRow::toNumber(const QString& table, const Column& column, const QVariant& v)
{
    return toNumberOf(table, column.name, &column, v);
}

} // namespace sarvo::casedb
