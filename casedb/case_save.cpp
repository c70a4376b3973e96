/*
 * Saves a case into the store, either as a new case or over a stored case with the same key. The
 * key is machine, date, plane, name, file name, length and feedrate, taken as the save would store
 * them. A match that holds results makes the caller answer an overwrite question: once before the
 * write lock, or under it only if nothing was asked yet. Under the write transaction the Measure
 * row is inserted or updated, and the Reliability row, readings and run rows are written fresh for
 * that case number before the commit. Failures come back in the result rather than as exceptions.
 */
#include "casedb/case_save.h"

#include "casedb/case_columns.h"
#include "casedb/sql_error.h"
#include "core/app_error.h"
#include "core/language_db.h"
#include "core/utilities.h"

#include <QDir>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

namespace sarvo::casedb {

namespace {

// Within this the stored numbers of the key count as equal: the five decimals of the original
// comparison, and above the rounding of a length stored in single precision.
constexpr double kKeyTolerance = 5e-6;

// The stored number is exactly what a float holds, so a value round-trips the same through
// single-precision fields.
QVariant singleValue(double value)
{
    return double(float(value));
}

// The key of a case as the save stores it.
struct CaseKey {
    // A field is null when the column has no saved value. Through IS, a null then matches only a
    // stored null.
    QVariant machine, date, plane, name, filename;
    // Compared within kKeyTolerance, not exactly; a missing value counts as 0.
    double length = 0;
    double feedrate = 0;
};

// Returns the value the save would write into a Measure column, or a null QVariant when the column
// is not in the table or SavedValue gives nothing.
QVariant storedValue(const char* column, const Case& c, const QString& session)
{
    const Column* stored = FindColumn(MeasureTable(), QLatin1String(column));
    return stored ? SavedValue(*stored, c, session).value_or(QVariant()) : QVariant();
}

CaseKey keyOf(const Case& c, const QString& session)
{
    CaseKey key;
    key.machine = storedValue(col::Machine, c, session);
    key.date = storedValue(col::Date, c, session);
    key.plane = storedValue(col::Plane, c, session);
    key.name = storedValue(col::Name, c, session);
    key.filename = storedValue(col::Filename, c, session);
    key.length = storedValue(col::Length, c, session).toDouble();
    key.feedrate = storedValue(col::Feedrate, c, session).toDouble();
    return key;
}

QSqlQuery prepared(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw SqlFailure(query.lastError());
    return query;
}

void run(QSqlQuery& query)
{
    if (!query.exec())
        throw SqlFailure(query.lastError());
}

std::optional<StoredCaseMatch> findByKey(const QSqlDatabase& db, const CaseKey& key)
{
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 IS ? AND %5 IS ? AND %6 IS ? AND %7 IS ?"
                                 " AND abs(%8 - ?) < ? AND abs(%9 - ?) < ?")
                      .arg(QuoteName(col::Meas_ID), QuoteName(col::Calced), QuoteName(tbl::Measure),
                           QuoteName(col::Machine), QuoteName(col::Plane), QuoteName(col::Date),
                           QuoteName(col::Name), QuoteName(col::Length), QuoteName(col::Feedrate));
    // A captured case (no file name) matches a stored case whatever its file name.
    const bool withFile = !key.filename.isNull();
    if (withFile)
        sql += QStringLiteral(" AND %1 IS ?").arg(QuoteName(col::Filename));
    sql += QStringLiteral(" ORDER BY %1 LIMIT 1").arg(QuoteName(col::Meas_ID));
    QSqlQuery query = prepared(db, sql);
    query.setForwardOnly(true);
    // The values are bound in the order of the placeholders (machine, plane, date, name), not in
    // the order of the struct.
    for (const QVariant& v : {key.machine, key.plane, key.date, key.name})
        query.addBindValue(v);
    query.addBindValue(key.length);
    query.addBindValue(kKeyTolerance);
    query.addBindValue(key.feedrate);
    query.addBindValue(kKeyTolerance);
    // The file name goes last, because its clause is appended after the tolerances.
    if (withFile)
        query.addBindValue(key.filename);
    run(query);
    if (!query.next())
        return std::nullopt;
    return StoredCaseMatch{query.value(0).toInt(), query.value(1).toInt() != 0};
}

using Values = std::vector<std::pair<const char*, QVariant>>;

// The Measure row of the case, in the order of the table, less the columns a save leaves alone.
Values measureValues(const Case& c, const QString& session)
{
    Values values;
    values.reserve(MeasureTable().columns.size());
    for (const Column& column : MeasureTable().columns) {
        if (std::optional<QVariant> value = SavedValue(column, c, session))
            values.emplace_back(column.name, std::move(*value));
    }
    return values;
}

int insertMeasure(const QSqlDatabase& db, const Values& values)
{
    QStringList names, marks;
    // Each value gets one quoted name and one placeholder, and the values are bound below in the
    // same order.
    for (const auto& [name, value] : values) {
        names << QuoteName(QLatin1String(name));
        marks << QStringLiteral("?");
    }
    QSqlQuery query = prepared(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(QuoteName(tbl::Measure), names.join(u','), marks.join(u',')));
    for (const auto& [name, value] : values)
        query.addBindValue(value);
    run(query);
    bool ok = false;
    // The readings and runs are tied to this number, so without a positive id the save fails and
    // the transaction rolls back.
    const int id = query.lastInsertId().toInt(&ok);
    if (!ok || id <= 0)
        throw AppError::database(AppError::kDatabaseError, QStringLiteral("The new case has no number"));
    return id;
}

void updateMeasure(const QSqlDatabase& db, const Values& values, int measId)
{
    QStringList sets;
    for (const auto& [name, value] : values)
        sets << QuoteName(QLatin1String(name)) + QStringLiteral(" = ?");
    QSqlQuery query = prepared(db, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                       .arg(QuoteName(tbl::Measure), sets.join(u','), QuoteName(col::Meas_ID)));
    for (const auto& [name, value] : values)
        query.addBindValue(value);
    // The case number is bound last, for the WHERE placeholder that follows all SET values.
    query.addBindValue(measId);
    run(query);
    // Any affected-row count other than one fails the save.
    if (query.numRowsAffected() != 1)
        throw AppError::database(AppError::kDatabaseError, QStringLiteral("The stored case %1 is gone").arg(measId));
}

void deleteRows(const QSqlDatabase& db, const char* table, int measId)
{
    QSqlQuery query = prepared(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                       .arg(QuoteName(table), QuoteName(col::Meas_ID)));
    query.addBindValue(measId);
    run(query);
}

// The Reliability row is replaced whole, so an overwritten case that lacks it gains one.
void writeReliability(const QSqlDatabase& db, const ErrorParams& reliability, int measId)
{
    // Deleting first means the case ends with exactly one Reliability row, whether it had none or
    // several before.
    deleteRows(db, tbl::Reliability, measId);
    QStringList names, marks;
    QVariantList values;
    for (const Column& column : ReliabilityTable().columns) {
        names << QuoteName(QLatin1String(column.name));
        marks << QStringLiteral("?");
        // The key column takes the case number instead of a parameter value.
        if (qstrcmp(column.name, col::Meas_ID) == 0) {
            values << measId;
            continue;
        }
        const double value = ErrorParamValue(reliability, StoredParam(column.name));
        // Integer columns take the value truncated toward zero; for example, 2.9 is stored as 2.
        values << (column.type == FieldType::Integer ? QVariant(int(value)) : QVariant(value));
    }
    QSqlQuery query = prepared(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(QuoteName(tbl::Reliability), names.join(u','), marks.join(u',')));
    for (const QVariant& v : values)
        query.addBindValue(v);
    run(query);
}

void writeReadings(const QSqlDatabase& db, const Case& c, int measId)
{
    // The statement is prepared once and rebound for each reading: RunTargets[r] rows for run r,
    // point 0 first.
    QSqlQuery query = prepared(db, QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                                       .arg(QuoteName(tbl::Targets), QuoteName(col::Meas_ID),
                                            QuoteName(col::Dim), QuoteName(col::Meas)));
    const CaseData& d = c.Data;
    for (int r = 1; r <= d.RunCount; ++r) {
        const int points = d.RunTargets[static_cast<std::size_t>(r)];
        for (int p = 0; p < points; ++p) {
            query.bindValue(0, measId);
            query.bindValue(1, r);
            query.bindValue(2, singleValue(d.Readings(r, p)));
            run(query);
        }
    }
}

void writeRuns(const QSqlDatabase& db, const Case& c, int measId)
{
    // The values below bind by position, in the same order as these ten columns, with the measured
    // feedrate last.
    QSqlQuery query = prepared(db, QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11)"
                                                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                       .arg(QuoteName(tbl::Direction), QuoteName(col::Meas_ID), QuoteName(col::Dim),
                                            QuoteName(col::Direction), QuoteName(col::MeasuredTargets),
                                            QuoteName(col::GaugeTemp), QuoteName(col::MacTemp), QuoteName(col::IsoG),
                                            QuoteName(col::IsoFmin), QuoteName(col::IsoFmax))
                                       .arg(QuoteName(col::MeasuredFeedrate)));
    const CaseData& d = c.Data;
    const IsoResults& iso = c.Results.Iso;
    for (int r = 1; r <= d.RunCount; ++r) {
        const auto i = static_cast<std::size_t>(r);
        // Iso results go through SavedPartResult, and the feedrate is rounded to single precision.
        const QVariantList values{measId, r, int(d.RunDirection[i]), int(d.RunTargets[i]), d.GaugeTemp[i],
                                  d.MachineTemp[i], SavedPartResult(c, MeasurementPart::IsoG, iso.IsoG[i]),
                                  SavedPartResult(c, MeasurementPart::IsoF, iso.IsoFmin[i]),
                                  SavedPartResult(c, MeasurementPart::IsoF, iso.IsoFmax[i]), singleValue(d.RunFeedrate[i])};
        for (int k = 0; k < values.size(); ++k)
            query.bindValue(k, values[k]);
        run(query);
    }
}

// Runs in the readings' tables would overflow their 16-bit columns or the case's tables.
void checkShape(const CaseData& d)
{
    // The check runs before anything is read or written, so every stored case stays within the
    // limits the loader checks.
    if (d.RunCount < 0 || d.RunCount > kMaxRuns)
        throw AppError::subscriptOutOfRange();
    for (int r = 1; r <= d.RunCount; ++r) {
        const int points = d.RunTargets[static_cast<std::size_t>(r)];
        if (points < 0 || points > kPointSlots)
            throw AppError::subscriptOutOfRange();
    }
}

} // namespace

QString OverwriteQuestion()
{
    return Translate(QStringLiteral("This case has already been saved.")) + u' ' +
           Translate(QStringLiteral("Do you want to overwrite?"));
}

// Looks up the stored case that matches a snapshot's key, without writing anything. It throws if
// the store is closed.
std::optional<StoredCaseMatch> FindStoredCase(const CaseStore& store, const Case& snapshot, const QString& session)
{
    if (!store.isOpen())
        throw AppError(kDatabaseNotOpen, StandardErrorText(kDatabaseNotOpen));
    return findByKey(store.database(), keyOf(snapshot, session));
}

SaveResult SaveCase(const CaseStore& store, const Case& snapshot, const QString& session,
                    const AskOverwrite& askOverwrite)
{
    SaveResult result;
    try {
        if (!store.isOpen())
            throw AppError(kDatabaseNotOpen, StandardErrorText(kDatabaseNotOpen));
        // A read-only store refuses the save before any lookup.
        if (store.isReadOnly())
            throw ReadOnlyFailure(store.path());
        checkShape(snapshot.Data);
        const QSqlDatabase db = store.database();
        const CaseKey key = keyOf(snapshot, session);
        const Values values = measureValues(snapshot, session);

        // Asked before the write lock is taken, so that no other program waits on the answer.
        bool asked = false;
        bool agreed = false;
        // Only a match that holds results needs an answer; a match without results is overwritten
        // without asking.
        if (const auto before = findByKey(db, key); before && before->calced) {
            asked = true;
            // With no callback, the answer counts as no.
            agreed = askOverwrite && askOverwrite(OverwriteQuestion());
            if (!agreed) {
                result.outcome = SaveOutcome::Declined;
                // A declined save still reports the stored case's number.
                result.measId = before->measId;
                return result;
            }
        }

        // From here on, a throw rolls the write back through the transaction's destructor.
        CaseStore::WriteTransaction transaction(store);
        // Another program may have stored the same case meanwhile: the check again, under the lock.
        const auto match = findByKey(db, key);
        // A question already answered yes before the lock is not asked twice.
        if (match && match->calced && !asked) {
            agreed = askOverwrite && askOverwrite(OverwriteQuestion());
            if (!agreed) {
                result.outcome = SaveOutcome::Declined;
                result.measId = match->measId;
                return result;
            }
        }
        int measId = 0;
        // Any match, with or without results, is reused by its number instead of a second row
        // being inserted.
        if (match) {
            measId = match->measId;
            updateMeasure(db, values, measId);
            // The readings and runs of the first save belong to the results just replaced.
            deleteRows(db, tbl::Targets, measId);
            deleteRows(db, tbl::Direction, measId);
        } else {
            measId = insertMeasure(db, values);
        }
        // These are written after the Measure row, so that measId exists for them.
        writeReliability(db, snapshot.Results.ErrorReliability, measId);
        writeReadings(db, snapshot, measId);
        writeRuns(db, snapshot, measId);
        // Nothing reaches the file before this commit, so a failure earlier leaves the stored case
        // as it was.
        transaction.commit();
        // Overwritten is reported for any reused match, including one without results that no one
        // was asked about.
        result.outcome = match ? SaveOutcome::Overwritten : SaveOutcome::Saved;
        result.measId = measId;
    } catch (...) {
        // A failure clears any partial outcome and number, and keeps only the failure, located at
        // the saving step.
        result = SaveResult{};
        result.failure = Outcome::failure(QString::fromLatin1(kSavingLocation), store.failureOf(std::current_exception()));
    }
    return result;
}

} // namespace sarvo::casedb
