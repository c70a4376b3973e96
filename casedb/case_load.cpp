/*
 * Loads one stored case by its number into a Case. Inside a single read transaction it reads the
 * Measure row, derives the sweep and analysis step, then reads the run rows and readings. For a
 * case stored with results, it also reads the Reliability row and each run's iso results, and then
 * runs the analysis over the loaded case with stored traces. LoadCase fills a scratch case and
 * moves it into the caller's case only when every step succeeded. Any failure becomes a number and
 * a message that name the store's file.
 */
#include "casedb/case_load.h"

#include "analysis/analyse_case.h"
#include "casedb/case_columns.h"
#include "casedb/sql_error.h"
#include "casedb/stored_row.h"
#include "core/checked_math.h"
#include "core/language_db.h"
#include "core/settings.h"
#include "core/utilities.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace sarvo::casedb {

namespace {

// What is wrong, in the user's language, its places filled at once (a stored text may hold "%").
AppError damaged(const char* what, const QString& a, const QString& b, const QString& c = QString())
{
    // The fixed English pattern is translated while its %1..%3 are still in place; a null c means
    // the pattern has two places.
    const QString text = Translate(QStringLiteral("The stored case is damaged: ") + QLatin1String(what));
    return AppError(kDamagedCase, c.isNull() ? text.arg(a, b) : text.arg(a, b, c));
}

// Prepares and runs a query whose single bound parameter is the case number. It is forward-only
// because each caller reads the rows once, in order. Prepare and exec failures are thrown as
// SqlFailure.
QSqlQuery run(const CaseStore& store, const QString& sql, int32_t measId)
{
    QSqlQuery q(store.database());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw SqlFailure(q.lastError());
    q.addBindValue(measId);
    if (!q.exec())
        throw SqlFailure(q.lastError());
    return q;
}

// For example, selectAll(tbl::Measure) gives SELECT * FROM "Measure" WHERE "Meas_ID" = ?. The
// tail, such as an ORDER BY, is appended verbatim.
QString selectAll(const char* table, const QString& tail = {})
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = ?%3")
        .arg(QuoteName(QLatin1String(table)), QuoteName(QLatin1String(col::Meas_ID)), tail);
}

// A read transaction for the lifetime of the object, so that the four queries see one state of
// the file even while another program removes the case.
class ReadTransaction {
public:
    explicit ReadTransaction(QSqlDatabase db) : db_(std::move(db))
    {
        if (!db_.transaction())
            throw SqlFailure(db_.lastError());
    }
    // Only reads happen inside, so the transaction is always rolled back, also when a query
    // throws.
    ~ReadTransaction() { db_.rollback(); }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    QSqlDatabase db_;
};

// RunCount must already be loaded, because every run row and reading is checked against it.
// withIso also loads the three stored iso results of each run.
void readRuns(const CaseStore& store, int32_t measId, Case& c, bool withIso)
{
    CaseData& d = c.Data;
    const int runs = d.RunCount;

    {
        // If two rows share a run number, neither is refused; the later row overwrites the earlier
        // row's values.
        QSqlQuery q = run(store, selectAll(tbl::Direction, QStringLiteral(" ORDER BY %1").arg(QuoteName(col::Dim))), measId);
        std::array<bool, kRunSlots> seen{};
        while (q.next()) {
            const StoredRow r(QLatin1String(tbl::Direction), q.record());
            const double dim = r.number(col::Dim);
            // The run number must be whole and from 1 to RunCount. In a 3-run case, 2.5, 0 or 4
            // are refused as damage.
            if (dim != std::floor(dim) || dim < 1 || dim > runs)
                throw damaged("a run row of run %1 in a case of %2 runs", QString::number(dim), QString::number(runs));
            const auto i = static_cast<std::size_t>(dim);
            seen[i] = true;
            // A null measured feedrate leaves the value that the fresh case holds.
            if (!r.isNull(col::MeasuredFeedrate))
                d.RunFeedrate[i] = static_cast<float>(r.number(col::MeasuredFeedrate));
            // A run goes one way or the other: 1 counter-clockwise, -1 clockwise.
            const double direction = r.number(col::Direction);
            if (direction != 1 && direction != -1)
                throw damaged("run %1 runs in the direction %2", QString::number(dim), QString::number(direction));
            d.RunDirection[i] = static_cast<int16_t>(direction);
            d.RunTargets[i] = CheckedInt16(r.number(col::MeasuredTargets));
            d.GaugeTemp[i] = r.number(col::GaugeTemp);
            d.MachineTemp[i] = r.number(col::MacTemp);
            // A declared count outside 0..kPointSlots stops the load before any reading is placed.
            if (d.RunTargets[i] < 0 || d.RunTargets[i] > kPointSlots)
                throw AppError::subscriptOutOfRange();
            if (withIso) {
                IsoResults& iso = c.Results.Iso;
                iso.IsoG[i] = LoadedPartResult(r, col::IsoG, MeasurementPart::IsoG, c);
                iso.IsoFmin[i] = LoadedPartResult(r, col::IsoFmin, MeasurementPart::IsoF, c);
                iso.IsoFmax[i] = LoadedPartResult(r, col::IsoFmax, MeasurementPart::IsoF, c);
            }
        }
        // Every run from 1 to RunCount needs its row. A missing run raises no-current-record
        // rather than damage.
        for (int run = 1; run <= runs; ++run) {
            if (!seen[static_cast<std::size_t>(run)])
                throw AppError(kNoCurrentRecord, QStringLiteral("No run row for run %1").arg(run));
        }
    }

    // Ordering by run and then by row ID fixes the order in which each run's readings fill slots
    // 0, 1, 2 and so on.
    const QString readings = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY %1, %5")
                                 .arg(QuoteName(col::Dim), QuoteName(col::Meas), QuoteName(tbl::Targets),
                                      QuoteName(col::Meas_ID), QuoteName(col::ID));
    QSqlQuery q = run(store, readings, measId);
    std::array<int, kRunSlots> count{};
    const QString targets = QLatin1String(tbl::Targets);
    const Column& reading = *FindColumn(TargetsTable(), QLatin1String(col::Meas));
    while (q.next()) {
        if (q.isNull(0) || q.isNull(1))
            throw StoredRow::nullField(targets, q.isNull(0) ? col::Dim : col::Meas);
        bool ok = false;
        const int dim = q.value(0).toInt(&ok);
        if (!ok || dim < 1 || dim > runs)
            throw damaged("readings of run %1 in a case of %2 runs", q.value(0).toString(), QString::number(runs));
        const auto i = static_cast<std::size_t>(dim);
        // Raises error 9 at the first reading beyond the table (8001 per run).
        d.Readings(dim, count[i]) = StoredRow::toNumber(targets, reading, q.value(1));
        ++count[i];
    }
    for (int run = 1; run <= runs; ++run) {
        const auto i = static_cast<std::size_t>(run);
        // A run must hold exactly the count its run row declares; a row declaring 400 targets with
        // 399 readings is refused.
        if (count[i] != d.RunTargets[i])
            throw damaged("run %1 holds %2 readings instead of %3", QString::number(run), QString::number(count[i]), QString::number(d.RunTargets[i]));
    }
}

void readReliability(const StoredRow& row, ErrorParams& reliability)
{
    for (const Column& column : ReliabilityTable().columns) {
        if (std::strcmp(column.name, col::Meas_ID) != 0)
            SetStoredParam(reliability, StoredParam(column.name), row.number(column.name));
    }
}

// What the stored columns imply: the sweep and the analysis step.
void deriveAngles(CaseData& d, AnalysisResults& res)
{
    // The difference is taken in double before the 16-bit check, so a sweep outside the int16
    // range is refused instead of wrapping. For example, start 0 and stop 360 give 360.
    d.SweepAngle = CheckedInt16(double(d.StopAngle) - d.StartAngle);
    if (d.Dynamic) {
        if (d.MaxTargets == 0)
            throw AppError::divisionByZero();
        res.AnalysisStep = 1;
    } else {
        res.AnalysisStep = kStaticStepDeg;
    }
    d.AngleStep = d.StepOfRuns();
}

// Fills a fresh case from the stored rows; raises AppError on anything missing or out of range.
// The failures of the regenerated traces that let the load go on are kept in stepFailures.
void ReadCase(const CaseStore& store, int32_t measId, Case& c, StepFailures& stepFailures)
{
    ReadTransaction transaction(store.database());

    QSqlQuery mq = run(store, selectAll(tbl::Measure), measId);
    if (!mq.next())
        throw AppError(kNoCurrentRecord, QStringLiteral("No stored case %1").arg(measId));
    const StoredRow m(QLatin1String(tbl::Measure), mq.record());
    // A missing Calced value counts as 0, so the case loads as captured data only.
    const bool calced = m.numberOr(col::Calced, 0) != 0;
    LoadMeasureColumns(m, c, calced);
    deriveAngles(c.Data, c.Results);
    // ResultsValid stays false here, as in the fresh case.
    if (!calced) {
        readRuns(store, measId, c, false);
        return;
    }
    {
        QSqlQuery rq = run(store, selectAll(tbl::Reliability), measId);
        if (!rq.next())
            throw AppError(kNoCurrentRecord, QStringLiteral("No uncertainties stored for case %1").arg(measId));
        readReliability(StoredRow(QLatin1String(tbl::Reliability), rq.record()), c.Results.ErrorReliability);
    }
    readRuns(store, measId, c, true);
    c.Results.ResultsValid = true;
    c.Results.MeasurementValid = true;

    NoProgress none;
    // The analysis runs with default Settings and no progress reporting. Step failures that let it
    // go on are passed to the caller; a failure of the whole analysis fails the load.
    const AnalysisOutcome traces = AnalyseCase(c, Settings{}, {.storedTraces = true}, none);
    for (const Outcome& failure : traces.stepFailures)
        stepFailures.add(failure);
    if (!traces.ok())
        throw traces.outcome.error();
}

} // namespace

// The function does not throw. ok is set only after the loaded case has replaced target and its
// scale factor has been copied into settings; a failure while reading leaves both untouched.
LoadResult LoadCase(const CaseStore& store, int32_t measId, Case& target, Settings& settings)
{
    LoadResult result;
    try {
        if (!store.isOpen())
            throw AppError(kDatabaseNotOpen, StandardErrorText(kDatabaseNotOpen));
        // A fresh case: nothing of the case open before (readings past the stored ones, results
        // of a case stored without them) may show as part of the stored one.
        auto scratch = std::make_unique<Case>();
        ReadCase(store, measId, *scratch, result.stepFailures);
        result.withResults = scratch->Results.ResultsValid;
        target = std::move(*scratch);
        settings.ScaleFactor = target.Data.ScaleFactor;
        result.ok = true;
    } catch (...) {
        // Whatever stops the load is of the stored case: the message names its file.
        const AppError e = store.namingFile(store.failureOf(std::current_exception()));
        result.number = e.number();
        result.message = e.description();
    }
    return result;
}

// For example, name A, plane XY and feedrate 500 give "A XY 500mm/min"; a static case ends in
// "Static".
QString LoadedCaseRecentText(const Case& c)
{
    const CaseHeader& h = c.Header;
    const QString start = h[HdrName] + QLatin1Char(' ') + h[HdrPlane] + QLatin1Char(' ');
    if (c.Data.Dynamic)
        return start + h[HdrFeedrate] + QStringLiteral("mm/min");
    return start + QStringLiteral("Static");
}

} // namespace sarvo::casedb
