/*
 * Lists stored cases for the browser, the batch list and the trend by building one SELECT over the
 * Measure table, with the summary columns first and the trend result columns after, and handing
 * each row to a RowView callback. Optional session, machine and plane conditions and a half-open
 * date range are bound as positional values. Each number is checked against its column's declared
 * type by StoredRow's rules. A value that fails, or a date that cannot be read, is recorded by
 * column name in the summary's refused list and left unset, so one bad field never fails the whole
 * read.
 */
#include "casedb/stored_cases.h"

#include "casedb/sql_engine.h"
#include "casedb/sql_error.h"
#include "casedb/stored_row.h"
#include "core/app_error.h"

#include <QStringList>
#include <QVariant>

namespace sarvo::casedb {

namespace {

// The summary's own columns, read before the trend's results.
enum SummaryColumn { Id, Session, Machine, Plane, Date, FileName, Feedrate, StatDyn, Calced, FirstResult };
// Must list the columns in the order of SummaryColumn, because the rows are read by those
// positions; the static_assert below checks only the count.
constexpr const char* kSummaryColumns[] = {col::Meas_ID, col::Name,     col::Machine, col::Plane,  col::Date,
                                           col::Filename, col::Feedrate, col::StatDyn, col::Calced};
static_assert(std::size(kSummaryColumns) == FirstResult);

} // namespace

std::vector<StoredCaseSummary> ListStoredCases(const CaseStore& store, const StoredCaseFilter& filter,
                                               StoredCaseOrder order)
{
    if (!store.isOpen())
        throw AppError(kDatabaseNotOpen, StandardErrorText(kDatabaseNotOpen));
    // Row positions follow this list, so SummaryColumn indexes the summary part and FirstResult +
    // i indexes kTrendResultColumns[i].
    QStringList columns;
    for (const char* column : kSummaryColumns)
        columns << QuoteName(QLatin1String(column));
    for (const char* column : kTrendResultColumns)
        columns << QuoteName(QLatin1String(column));

    QStringList conditions;
    QVariantList values;
    // The save stores an empty text as Null: IS matches both.
    const auto text = [&](const char* column, const std::optional<QString>& wanted) {
        if (!wanted)
            return;
        // Each condition appends its value in the same step, so the positional ? marks and the
        // bound values stay aligned. For example, session "" binds a Null and selects the cases
        // stored without a session.
        conditions << QuoteName(QLatin1String(column)) + QStringLiteral(" IS ?");
        values << (wanted->isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(*wanted));
    };
    text(col::Name, filter.session);
    text(col::Machine, filter.machine);
    text(col::Plane, filter.plane);
    // The stored date text sorts as the time it names.
    if (filter.from.isValid()) {
        // The range is half-open: from is included and until is excluded.
        conditions << QuoteName(QLatin1String(col::Date)) + QStringLiteral(" >= ?");
        values << DbDateText(filter.from);
    }
    if (filter.until.isValid()) {
        conditions << QuoteName(QLatin1String(col::Date)) + QStringLiteral(" < ?");
        values << DbDateText(filter.until);
    }

    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u','), QuoteName(QLatin1String(tbl::Measure)));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ");
    // Spelled out: engines differ in where they sort Null.
    if (order == StoredCaseOrder::BySession)
        sql += engine::CaselessOrder(QuoteName(QLatin1String(col::Name))) + QStringLiteral(" ASC NULLS FIRST, ")
               + QuoteName(QLatin1String(col::Name)) + QStringLiteral(", ");
    // Meas_ID breaks ties between cases with the same date, so the order is the same on every
    // read.
    sql += QStringLiteral("%1, %2").arg(QuoteName(QLatin1String(col::Date)), QuoteName(QLatin1String(col::Meas_ID)));

    // The numbers go through the load's rule for their column's type.
    const Table& measure = MeasureTable();
    const QString table = QLatin1String(tbl::Measure);
    // One Column per statement position, looked up by name in MeasureTable. The number lambda
    // dereferences these without a check, so every listed column must exist there.
    std::array<const Column*, FirstResult + kTrendResultColumns.size()> types{};
    for (int i = 0; i < int(types.size()); ++i)
        types[std::size_t(i)] = FindColumn(measure, QLatin1String(i < FirstResult ? kSummaryColumns[i] : kTrendResultColumns[std::size_t(i - FirstResult)]));

    std::vector<StoredCaseSummary> cases;
    // Each row adds its summary before its fields are read, so a refused field still leaves the
    // case in the list with that value unset.
    store.forEachRow(sql, values, [&](const engine::RowView& row) {
        StoredCaseSummary& s = cases.emplace_back();
        // Stored numbers take the fast path through holds. Null gives nullopt. Anything else, such
        // as text or a blob, goes through toNumber, which parses it and applies the same type
        // rule. Any AppError records the column in refused and yields nullopt.
        const auto number = [&](int at) -> std::optional<double> {
            const Column& column = *types[std::size_t(at)];
            try {
                if (row.isNumber(at)) {
                    // Most values: no conversion on the way.
                    if (const double d = row.number(at); StoredRow::holds(column, d))
                        return d;
                    // Thrown so that a number outside its type takes the same refusal path as a
                    // value that cannot be converted.
                    throw AppError::typeMismatch();
                }
                if (row.isNull(at))
                    return std::nullopt;
                return StoredRow::toNumber(table, column, row.value(at));
            } catch (const AppError&) {
                s.refused << QLatin1String(column.name);
                return std::nullopt;
            }
        };
        s.measId = int(row.number(Id));
        s.session = row.text(Session);
        s.machine = row.text(Machine);
        s.plane = row.text(Plane);
        // A Null date becomes an invalid QDateTime and is refused like an unreadable one.
        s.date = row.isNull(Date) ? QDateTime() : DbDateFromValue(row.value(Date));
        if (!s.date.isValid())
            s.refused << QLatin1String(col::Date);
        s.fileName = row.text(FileName);
        s.feedrate = number(Feedrate);
        s.statDyn = row.text(StatDyn);
        s.dynamic = IsDynamicText(s.statDyn);
        // A refused or Null Calced reads as 0, so that case counts as having no results.
        s.withResults = number(Calced).value_or(0) != 0;
        for (std::size_t i = 0; i < s.results.size(); ++i)
            s.results[i] = number(FirstResult + int(i));
    });
    return cases;
}

} // namespace sarvo::casedb
