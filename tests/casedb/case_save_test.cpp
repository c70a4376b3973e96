// Saving a case: every stored field read back with plain queries, the duplicate check on what is
// stored, the overwrite, and that a failure, a read-only file, a second writer or a killed
// program never leave a half case behind.

#include "casedb/case_save.h"
#include "casedb/case_columns.h"
#include "casedb/case_load.h"
#include "core/settings.h"
#include "casedb/sql_error.h"
#include "core/results.h"
#include "tests/casedb/casedb_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <QThread>
#include <QTimeZone>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace sarvo::test {
namespace {

using namespace sarvo::casedb;

// Checks that saving a case writes each column of the Measure, Reliability, Targets and Direction
// tables at the expected precision, that the duplicate check compares each part of its key against
// what is stored, and that an overwrite keeps the Meas_ID. The SavingACase fixture opens a
// writable CaseStore on the fixture's database before each test and wraps SaveCase with the
// session "Weekly" and the answer Yes; its helpers read rows back with plain SQL on the store's
// own connection. The failure tests add a trigger, open the file read-only or change one header
// byte, then compare row counts or the file's bytes before and after. The concurrency and crash
// tests use Saver threads with connections of their own, a child run of this same test binary that
// is killed during a save, and several dump programs at once, then check that each stored case is
// whole.
double paramOf(const ErrorParams& p, const char* name)
{
    // Looks the parameter up by name in kErrorParamFields and reads it through ErrorParamValue, so
    // a test can name a parameter such as "ScaleH" without knowing where it sits in ErrorParams.
    for (const ErrorParamField& field : kErrorParamFields)
        if (std::strcmp(field.name, name) == 0)
            return ErrorParamValue(p, field);
    // An unknown name records a non-fatal failure and returns 0, so the calling expectation still
    // runs and the test is still reported as failed.
    ADD_FAILURE() << "no parameter " << name;
    return 0;
}

// Rounds to the nearest float and back; the tests wrap each value they expect at single precision
// in this, and then compare it exactly rather than within a tolerance.
double single(double v)
{
    return double(float(v));
}

// Fixed answers to the overwrite question: yes always overwrites, no always declines, and the
// question text is ignored.
bool yes(const QString&) { return true; }
bool no(const QString&) { return false; }

// store and prompts come from CaseDbTest; this fixture only adds an open, writable store and the
// query helpers.
class SavingACase : public CaseDbTest {
protected:
    void SetUp() override
    {
        // The base runs first, then the store is opened; the ASSERTs stop a test before any save
        // is tried on a closed or read-only store.
        CaseDbTest::SetUp();
        store.open(dbPath());
        ASSERT_TRUE(store.isOpen());
        ASSERT_FALSE(store.isReadOnly());
    }

    // Passing no, or a counting lambda, in place of the default yes lets a test see whether the
    // question was asked and what happened after the answer.
    SaveResult save(const Case& c, const QString& session = QStringLiteral("Weekly"),
                    const AskOverwrite& ask = yes)
    {
        return SaveCase(store, c, session, ask);
    }

    // A failed save returns its error under "Saving" and shows nothing itself.
    void expectFailedAtSaving(const SaveResult& r)
    {
        ASSERT_FALSE(r.failure.ok());
        EXPECT_EQ(r.failure.location(), QLatin1String(kSavingLocation));
        EXPECT_TRUE(prompts.messages.empty());
    }

    // One row of a table as column name -> value.
    QVariantMap row(const QString& table, int measId, const QString& extra = {})
    {
        QSqlQuery query(store.database());
        // The table name goes through QuoteName, but extra is appended as it stands, so callers
        // use it for a further condition such as AND "Dim" = 2 to pick one of several rows.
        EXPECT_TRUE(query.prepare("SELECT * FROM " + QuoteName(table) + " WHERE \"Meas_ID\" = ?" + extra));
        query.addBindValue(measId);
        EXPECT_TRUE(query.exec());
        QVariantMap values;
        // Only the first matching row is read. With no row the map is empty and each lookup gives
        // an invalid QVariant, which reads as Null and as 0.
        if (query.next())
            for (int i = 0; i < query.record().count(); ++i)
                values[query.record().fieldName(i)] = query.value(i);
        return values;
    }

    int count(const QString& table, int measId = -1)
    {
        QSqlQuery query(store.database());
        QString sql = "SELECT count(*) FROM " + QuoteName(table);
        // A measId of -1 counts the whole table; any id of 0 or more counts only that case's rows.
        if (measId >= 0)
            sql += " WHERE \"Meas_ID\" = " + QString::number(measId);
        EXPECT_TRUE(query.exec(sql));
        // -1 when the query gave no row, a value no real count can take.
        return query.next() ? query.value(0).toInt() : -1;
    }

    std::array<int, 4> counts()
    {
        // The order is Measure, Reliability, Targets, Direction, so index 2 is the Targets count
        // used later.
        return {count(tbl::Measure), count(tbl::Reliability), count(tbl::Targets), count(tbl::Direction)};
    }

    // The stored readings of a case, by run in ID order.
    QList<QList<double>> readings(int measId)
    {
        QList<QList<double>> runs;
        QSqlQuery query(store.database());
        // Dim numbers the runs from 1. Ordering by Dim and then ID keeps each run's readings in
        // the order they were inserted.
        EXPECT_TRUE(query.prepare("SELECT \"Dim\", \"Meas\" FROM \"Targets\" WHERE \"Meas_ID\" = ? ORDER BY \"Dim\", \"ID\""));
        query.addBindValue(measId);
        EXPECT_TRUE(query.exec());
        while (query.next()) {
            const int dim = query.value(0).toInt();
            // Pads the list up to dim so that runs[dim - 1] exists: rows with Dim 1, 1, 2 give two
            // runs of sizes 2 and 1, and a Dim that has no rows leaves an empty run.
            while (runs.size() < dim)
                runs.append(QList<double>{});
            runs[dim - 1].append(query.value(1).toDouble());
        }
        return runs;
    }
};

TEST_F(SavingACase, EveryFieldOfAThreeRunCaseIsStoredToItsPrecision)
{
    // With no arguments MakeCase gives three runs of 2500 readings, as the counts at the end of
    // this test check.
    const Case c = MakeCase();
    const SaveResult saved = save(c);
    ASSERT_EQ(saved.outcome, SaveOutcome::Saved);
    ASSERT_GT(saved.measId, 0);
    // A case not yet stored is saved without any question.
    EXPECT_TRUE(prompts.questions.empty());

    const QVariantMap m = row(tbl::Measure, saved.measId);
    const ErrorParams& ev = c.Results.ErrorValues;
    // One expectation per Measure column. The type of each value picks the comparison below.
    // Values wrapped in single are the single-precision columns, and Date keeps whole seconds.
    QVariantMap expected{
        {"Machine", "Mill 3"}, {"Name", "Weekly"}, {"Date", "2004-03-07 09:05:03"},
        {"Filename", "/home/anna/data/t0.rtb"}, {"By", "Anna"}, {"Radius", 150.25},
        {"Length", single(150.1f)}, {"Plane", "xy"}, {"Feedrate", 1000.0}, {"Stat/Dyn", "D"},
        {"MaxTargets", 2500}, {"Sampling", single(250.3)}, {"Customer", "Works Ltd"},
        {"Comment", "after the spindle change"}, {"Calibrated", 1}, {"Option", 1}, {"OrigX", 1.5},
        {"OrigY", -2.25}, {"OrigZ", 3.125}, {"GaugeExp", 11.6}, {"MachineExp", 12.7},
        {"StartAngle", -45}, {"StopAngle", 315}, {"Calced", 1},
        {"CentreOffV", -0.42}, {"CentreOffH", 0.41}, {"Circularity", 1.1}, {"CircMax", 2.2},
        {"CircMaxPoint", 33.3}, {"CircMin", -3.3}, {"CircMinPoint", 210.4}, {"LSCRadius", 150.0011},
        {"MZCCentreOffV", -0.44}, {"MZCCentreOffH", 0.43}, {"MZClarity", 1.05}, {"MZCMax", 2.1},
        {"MZCMaxPoint", 34.3}, {"MZCMin", -3.2}, {"MZCMinPoint", 211.4}, {"MZCRadius", 150.0012},
        {"IsoH", 0.71}, {"IsoGb", 0.72}, {"IsoD", 0.73},
        {"Scale", paramOf(ev, "ScaleH") - paramOf(ev, "ScaleV")},
        {"DimCount", 3}, {"MeasuredFeedrateAverage", single(999.3f)},
        {"EquipmentManufacturer", "Maker"}, {"EquipmentModel", "Bar 9"}, {"EquipmentSerial", "SN 42"},
        {"ScaleFactor", 1.0005},
    };
    for (int i = 0; i < 5; ++i) {
        // Five profile values per axis, stored at single precision in columns ProfileH0 to
        // ProfileH4 and ProfileV0 to ProfileV4.
        expected[QStringLiteral("ProfileH%1").arg(i)] = single(c.Results.ProfileH[std::size_t(i)]);
        expected[QStringLiteral("ProfileV%1").arg(i)] = single(c.Results.ProfileV[std::size_t(i)]);
    }
    const QVariantMap rel = row(tbl::Reliability, saved.measId);
    QVariantMap expectedRel{{"Meas_ID", saved.measId}};
    for (const ErrorParamField& field : kErrorParamFields) {
        // A parameter with column 0 is stored in neither table. Each other parameter has a column
        // of its own name in both tables: its value in Measure and its uncertainty in Reliability.
        if (field.column == 0)
            continue;
        expected[field.name] = ErrorParamValue(ev, field);
        expectedRel[field.name] = ErrorParamValue(c.Results.ErrorReliability, field);
    }
    // Every column of the table has its expectation.
    for (const Column& column : MeasureTable().columns) {
        if (std::strcmp(column.name, col::Meas_ID) != 0) {
            EXPECT_TRUE(expected.contains(column.name)) << column.name;
        }
    }
    // Meas_ID is the one stored column that has no entry in expected, hence the + 1. With the loop
    // above, this shows the row has exactly the expected columns and no others.
    EXPECT_EQ(m.size(), expected.size() + 1);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        ASSERT_TRUE(m.contains(it.key())) << it.key().toStdString();
        // Texts are compared as strings and every other value as a double, so an expected int 2500
        // matches whatever numeric type the column gives back.
        if (it.value().typeId() == QMetaType::QString)
            EXPECT_EQ(m[it.key()].toString(), it.value().toString()) << it.key().toStdString();
        else
            EXPECT_EQ(m[it.key()].toDouble(), it.value().toDouble()) << it.key().toStdString();
    }
    // expectedRel includes Meas_ID, so here the sizes must match exactly.
    ASSERT_EQ(rel.size(), expectedRel.size());
    for (auto it = expectedRel.cbegin(); it != expectedRel.cend(); ++it)
        EXPECT_EQ(rel[it.key()].toDouble(), it.value().toDouble()) << it.key().toStdString();

    const auto runs = readings(saved.measId);
    ASSERT_EQ(runs.size(), 3);
    // 7500 = 3 runs × 2500 readings.
    EXPECT_EQ(count(tbl::Targets, saved.measId), 7500);
    for (int r = 1; r <= 3; ++r) {
        ASSERT_EQ(runs[r - 1].size(), 2500);
        // Readings takes the run from 1 and the point from 0, and each reading comes back at
        // single precision.
        for (int p = 0; p < 2500; ++p)
            ASSERT_EQ(runs[r - 1][p], single(c.Data.Readings(r, p))) << r << "," << p;
    }
    // Inspector reads the file by its path rather than through store.
    const auto dir = Inspector(dbPath()).rows(
        "SELECT \"Dim\", \"Direction\", \"MeasuredTargets\", \"GaugeTemp\", \"MacTemp\", \"IsoG\", \"IsoFmin\","
        " \"IsoFmax\", \"MeasuredFeedrate\" FROM \"Direction\" WHERE \"Meas_ID\" = ? ORDER BY \"Dim\"",
        {saved.measId});
    ASSERT_EQ(dir.size(), 3);
    for (int r = 1; r <= 3; ++r) {
        // The per-run arrays are indexed from 1, like Dim, so index r belongs to row r.
        const auto i = static_cast<std::size_t>(r);
        const QVariantList& d = dir[r - 1];
        EXPECT_EQ(d[0].toInt(), r);
        EXPECT_EQ(d[1].toInt(), c.Data.RunDirection[i]);
        EXPECT_EQ(d[2].toInt(), 2500);
        EXPECT_EQ(d[3].toDouble(), c.Data.GaugeTemp[i]);
        EXPECT_EQ(d[4].toDouble(), c.Data.MachineTemp[i]);
        EXPECT_EQ(d[5].toDouble(), c.Results.Iso.IsoG[i]);
        EXPECT_EQ(d[6].toDouble(), c.Results.Iso.IsoFmin[i]);
        EXPECT_EQ(d[7].toDouble(), c.Results.Iso.IsoFmax[i]);
        // The measured feed rate of each run is stored at single precision.
        EXPECT_EQ(d[8].toDouble(), single(c.Data.RunFeedrate[i]));
    }
}

// The ball bar's texts and the case's own scale factor come back as the case held them, the
// gauge's setting apart; only a row older than those columns (Null) takes the old defaults.
TEST_F(SavingACase, MakerModelAndScaleFactorComeBackAsTheCaseHeldThem)
{
    // Three passes: a maker only, an empty but non-null maker with a serial, and all three texts
    // set.
    struct Texts {
        QString maker, model, serial;
    };
    Settings settings;
    int variant = 0;
    for (const Texts& t : {Texts{"Heidenhain", QString(), QString()}, Texts{QStringLiteral(""), QString(), "SN 1"},
                           Texts{"Maker", "Bar 9", "SN 42"}}) {
        SCOPED_TRACE(t.maker.toStdString() + "/" + t.model.toStdString());
        // A different variant on each pass keeps each case distinct, so each pass saves a new row
        // rather than overwriting.
        Case c = MakeCase(1, 10, variant++);
        c.Header[HdrEquipmentManufacturer] = t.maker;
        c.Header[HdrEquipmentModel] = t.model;
        c.Header[HdrEquipmentSerial] = t.serial;
        c.Data.ScaleFactor = 1.0002;
        // Set again on each pass, because the load below replaces it with the case's factor.
        settings.ScaleFactor = 1.25; // the gauge's own
        const SaveResult saved = save(c);
        ASSERT_EQ(saved.outcome, SaveOutcome::Saved);
        const QVariantMap m = row(tbl::Measure, saved.measId);
        for (const char* column : {col::EquipmentManufacturer, col::EquipmentModel, col::EquipmentSerial})
            EXPECT_FALSE(m[column].isNull()) << column;
        EXPECT_EQ(m[col::ScaleFactor].toDouble(), 1.0002);

        Case loaded;
        // LoadCase also puts the case's factor into settings, as the last check of the pass shows.
        const LoadResult r = LoadCase(store, saved.measId, loaded, settings);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(loaded.Header[HdrEquipmentManufacturer], t.maker);
        EXPECT_EQ(loaded.Header[HdrEquipmentModel], t.model);
        EXPECT_EQ(loaded.Header[HdrEquipmentSerial], t.serial);
        EXPECT_EQ(loaded.Data.ScaleFactor, 1.0002);
        EXPECT_EQ(settings.ScaleFactor, 1.0002);
    }
    // One more distinct case; the writable Inspector then sets its three text columns to Null, as
    // an older row would hold them.
    const int old = save(MakeCase(1, 10, variant)).measId;
    Inspector(dbPath(), true)
        .exec("UPDATE \"Measure\" SET \"EquipmentManufacturer\" = NULL, \"EquipmentModel\" = NULL,"
              " \"EquipmentSerial\" = NULL WHERE \"Meas_ID\" = ?",
              {old});
    Case loaded;
    ASSERT_TRUE(LoadCase(store, old, loaded, settings).ok);
    // Null texts load as fixed default maker and model names and an empty serial.
    EXPECT_EQ(loaded.Header[HdrEquipmentManufacturer], "Renishaw");
    EXPECT_EQ(loaded.Header[HdrEquipmentModel], "QC10");
    EXPECT_EQ(loaded.Header[HdrEquipmentSerial], "");
}

TEST_F(SavingACase, AnUncalibratedCaseWithoutOriginsLeavesThoseColumnsEmpty)
{
    // Two runs of 10 readings. The cleared header texts are stored as Null, not as empty text.
    Case c = MakeCase(2, 10);
    c.Data.Calibrated = false;
    c.Data.OptionFlag = false;
    for (int slot : {int(HdrOrigX), int(HdrOrigY), int(HdrOrigZ), int(HdrCustomer)})
        c.Header[slot].clear();
    const SaveResult saved = save(c);
    ASSERT_EQ(saved.outcome, SaveOutcome::Saved);
    const QVariantMap m = row(tbl::Measure, saved.measId);
    for (const char* name : {"ScaleH", "ScaleV", "OrigX", "OrigY", "OrigZ", "Customer"})
        EXPECT_TRUE(m[name].isNull()) << name;
    EXPECT_EQ(m["Calibrated"].toInt(), 0);
    EXPECT_EQ(m["Option"].toInt(), 0);
    const ErrorParams& ev = c.Results.ErrorValues;
    // Scale is still ScaleH minus ScaleV from the error values, even though its two parts are
    // stored as Null.
    EXPECT_EQ(m["Scale"].toDouble(), paramOf(ev, "ScaleH") - paramOf(ev, "ScaleV"));
    // The uncertainties are stored whatever the calibration.
    const QVariantMap rel = row(tbl::Reliability, saved.measId);
    EXPECT_EQ(rel["ScaleH"].toDouble(), paramOf(c.Results.ErrorReliability, "ScaleH"));
    EXPECT_EQ(rel["ScaleV"].toDouble(), paramOf(c.Results.ErrorReliability, "ScaleV"));
}

// A part of the measurement that failed leaves its values half made: each is stored as Null, the
// missing result, the others stand; the load takes the Nulls as that part failed.
TEST_F(SavingACase, AFailedPartOfTheMeasurementIsStoredAsNoValueAndLoadsAsFailed)
{
    using Part = MeasurementPart;
    // For each part: the part marked failed, the table that holds its columns, and the columns
    // that must turn Null.
    const struct {
        Part part;
        const char* table;
        std::vector<const char*> columns;
    } parts[] = {
        {Part::Circularity, tbl::Measure, {col::Circularity, col::CircMax, col::CircMaxPoint, col::CircMin, col::CircMinPoint}},
        {Part::MinZone, tbl::Measure, {col::MZClarity, col::MZCCentreOffH, col::MZCRadius, col::MZCMinPoint, col::IsoGb}},
        {Part::IsoH, tbl::Measure, {col::IsoH}},
        {Part::IsoG, tbl::Direction, {col::IsoG}},
        {Part::IsoF, tbl::Direction, {col::IsoFmin, col::IsoFmax}},
    };
    int variant = 0;
    for (const auto& p : parts) {
        SCOPED_TRACE(int(p.part));
        // A new variant per part, so each pass saves a separate row.
        Case c = MakeCase(2, 10, variant++);
        c.Results.markFailed(p.part);
        const SaveResult saved = save(c);
        ASSERT_EQ(saved.outcome, SaveOutcome::Saved);
        const QVariantMap m = row(p.table, saved.measId);
        for (const char* column : p.columns)
            EXPECT_TRUE(m[column].isNull()) << column;
        // These columns belong to none of the listed parts and must stay set on every pass.
        for (const char* standing : {col::LSCRadius, col::CentreOffH, col::IsoD})
            EXPECT_FALSE(row(tbl::Measure, saved.measId)[standing].isNull()) << standing;
        Case loaded;
        Settings settings;
        ASSERT_TRUE(LoadCase(store, saved.measId, loaded, settings).ok);
        // The loaded flags are rebuilt from the Nulls alone and equal exactly the one part's
        // value.
        EXPECT_EQ(loaded.Results.FailedMeasurementParts, uint8_t(p.part));
    }
}

TEST_F(SavingACase, TheDuplicateCheckFindsAwkwardNamesAsStored)
{
    // A single quote, double quotes with a statement after them, non-ASCII letters, and the empty
    // string.
    const QStringList names{"O'Brien's mill", "say \"hi\"; DROP TABLE \"Measure\"; --", "Fräse Größe 3 ✓", ""};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        Case c = MakeCase(1, 5);
        c.Header[HdrMachine] = name;
        // The duplicate check must match the file name as the column keeps it, not as it was
        // typed.
        c.Header[HdrFilename] = "/data/" + name + "/" + QString(120, u'x') + ".rtb"; // longer than the column
        const SaveResult first = save(c, name);
        ASSERT_EQ(first.outcome, SaveOutcome::Saved);
        // The case was saved with its results, so the match reports calced.
        const auto found = FindStoredCase(store, c, name);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->measId, first.measId);
        EXPECT_TRUE(found->calced);
        const int before = count(tbl::Measure);
        // Answering No declines the save and adds no row.
        EXPECT_EQ(save(c, name, no).outcome, SaveOutcome::Declined);
        EXPECT_EQ(count(tbl::Measure), before);
    }
    // One row per name: none was lost and none was doubled.
    EXPECT_EQ(count(tbl::Measure), names.size());
    EXPECT_EQ(count(tbl::Machines), 1); // the injected text stayed a text; the examples' machine remains
    // None of these saves showed a message.
    EXPECT_EQ(prompts.messages.size(), 0u);
}

TEST_F(SavingACase, TheDuplicateCheckComparesEachPartOfTheKey)
{
    const Case c = MakeCase(1, 5);
    const int id = save(c).measId;
    ASSERT_GT(id, 0);

    // What was typed differs from what was stored only below the stored precision.
    Case same = c;
    // 300 ms falls below the stored seconds.
    same.Data.TestDate = c.Data.TestDate.addMSecs(300); // milliseconds are not stored
    // 1000.000001 matches the stored 1000, while 1000.0001 further down does not, so the stored
    // feed-rate precision lies between the two.
    same.Header[HdrFeedrate] = "1000.000001";
    same.Header[HdrPlane] = "xy";
    ASSERT_TRUE(FindStoredCase(store, same, "Weekly").has_value());
    EXPECT_EQ(FindStoredCase(store, same, "Weekly")->measId, id);
    // A captured case has no file name: it matches whatever file the stored case came from.
    same.Header[HdrFilename].clear();
    EXPECT_TRUE(FindStoredCase(store, same, "Weekly").has_value());

    // Changes one key part of a copy of the stored case, or its session, and reports that no
    // stored case matches.
    auto differs = [&](auto change) {
        Case other = c;
        QString session = "Weekly";
        change(other, session);
        return !FindStoredCase(store, other, session).has_value();
    };
    EXPECT_TRUE(differs([](Case& o, QString&) { o.Data.TestDate = o.Data.TestDate.addSecs(1); }));
    // The stored length is float(150.1), so 150.2 differs.
    EXPECT_TRUE(differs([](Case& o, QString&) { o.Data.BallBarLength = 150.2f; }));
    EXPECT_TRUE(differs([](Case& o, QString&) { o.Header[HdrFeedrate] = "1000.0001"; }));
    EXPECT_TRUE(differs([](Case& o, QString&) { o.Header[HdrPlane] = "xz"; }));
    // The machine name is compared with case taken into account.
    EXPECT_TRUE(differs([](Case& o, QString&) { o.Header[HdrMachine] = "mill 3"; }));
    EXPECT_TRUE(differs([](Case&, QString& s) { s = "Monthly"; }));
    EXPECT_TRUE(differs([](Case&, QString& s) { s.clear(); }));
    // A different non-empty file name does not match, unlike the empty one above.
    EXPECT_TRUE(differs([](Case& o, QString&) { o.Header[HdrFilename] = "/data/t2.rtb"; }));
}

TEST_F(SavingACase, AnOverwriteKeepsTheNumberAndReplacesEveryRow)
{
    // Three runs of 2500. The other case saved next has 2 × 100 readings and must keep them after
    // the overwrite.
    const Case first = MakeCase(3, 2500);
    const int id = save(first).measId;
    ASSERT_GT(id, 0);
    const int otherId = save(MakeCase(2, 100, 7)).measId;

    // Variant 0 with the same key as the first case, so the duplicate check finds it and the
    // default yes overwrites it.
    Case second = MakeCase(2, 400, 0);
    for (int p = 0; p < 400; ++p)
        second.Data.Readings(1, p) = -0.003 + 1e-6 * p;
    second.Results.Iso.IsoH = 9.5;
    second.Results.Iso.IsoG[2] = 7.25;
    second.Data.RunFeedrate[1] = 1234.5f;
    second.Results.ErrorReliability.Squareness = 42.5;
    second.Header[HdrComment] = "second analysis";
    // An uncalibrated overwrite keeps the stored axis scales.
    second.Data.Calibrated = false;

    const SaveResult saved = save(second);
    EXPECT_EQ(saved.outcome, SaveOutcome::Overwritten);
    EXPECT_EQ(saved.measId, id);
    ASSERT_EQ(prompts.questions.size(), 0u); // the callback is asked, not the prompts
    // 2 = the overwritten case and the other case; the overwrite added no third row.
    EXPECT_EQ(count(tbl::Measure), 2);
    const QVariantMap m = row(tbl::Measure, id);
    EXPECT_EQ(m["IsoH"].toDouble(), 9.5);
    EXPECT_EQ(m["Comment"].toString(), "second analysis");
    EXPECT_EQ(m["DimCount"].toInt(), 2);
    // ScaleH is the first case's value, because the second case is uncalibrated.
    EXPECT_EQ(m["ScaleH"].toDouble(), paramOf(first.Results.ErrorValues, "ScaleH"));
    EXPECT_EQ(row(tbl::Reliability, id)["Squareness"].toDouble(), 42.5);
    // The Reliability row is replaced, not added.
    EXPECT_EQ(count(tbl::Reliability, id), 1);

    const auto runs = readings(id);
    ASSERT_EQ(runs.size(), 2);
    ASSERT_EQ(runs[0].size(), 400);
    EXPECT_EQ(runs[0][399], single(-0.003 + 1e-6 * 399));
    // 800 = 2 runs × 400. None of the first case's 7500 readings remain.
    EXPECT_EQ(count(tbl::Targets, id), 800);
    // The first case's third run row is gone.
    EXPECT_EQ(count(tbl::Direction, id), 2);
    EXPECT_EQ(row(tbl::Direction, id, " AND \"Dim\" = 2")["IsoG"].toDouble(), 7.25);
    EXPECT_EQ(row(tbl::Direction, id, " AND \"Dim\" = 1")["MeasuredFeedrate"].toDouble(), 1234.5);
    // The other case is untouched.
    EXPECT_EQ(count(tbl::Targets, otherId), 200);
    EXPECT_EQ(count(tbl::Direction, otherId), 2);
}

TEST_F(SavingACase, TheQuestionIsAskedOnlyForACaseWithResults)
{
    const Case c = MakeCase(1, 20);
    const int id = save(c).measId;
    int asked = 0;
    QString question;
    // Counts the calls, keeps the last question and answers No.
    auto ask = [&](const QString& q) { ++asked; question = q; return false; };
    EXPECT_EQ(save(c, "Weekly", ask).outcome, SaveOutcome::Declined);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(question, "This case has already been saved. Do you want to overwrite?");
    // Nothing was touched by the answer No.
    EXPECT_EQ(count(tbl::Targets, id), 20);

    // A row without results is replaced without a question.
    Inspector(dbPath(), true).exec("UPDATE \"Measure\" SET \"Calced\" = 0 WHERE \"Meas_ID\" = ?", {id});
    // With Calced at 0 the stored row counts as having no results. asked stays at 1, so the
    // callback was not called, and the Meas_ID and its 20 readings are kept.
    const SaveResult again = save(c, "Weekly", ask);
    EXPECT_EQ(again.outcome, SaveOutcome::Overwritten);
    EXPECT_EQ(again.measId, id);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(count(tbl::Targets, id), 20);
}

TEST_F(SavingACase, AFailureMidSaveLeavesNothingPartial)
{
    const Case stored = MakeCase(3, 300);
    const int id = save(stored).measId;
    ASSERT_GT(id, 0);
    const auto before = counts();
    const auto storedReadings = readings(id);
    // The trigger aborts any insert of a reading of run 3, so a three-run save fails after its
    // earlier rows are written. The Inspector opened with true can write.
    Inspector(dbPath(), true)
        .exec("CREATE TRIGGER \"injected\" BEFORE INSERT ON \"Targets\" WHEN NEW.\"Dim\" = 3"
              " BEGIN SELECT RAISE(ABORT, 'injected failure'); END");

    // A new case: its Measure, Reliability and first two runs are written before the failure.
    const SaveResult fresh = save(MakeCase(3, 300, 5));
    EXPECT_EQ(fresh.outcome, SaveOutcome::Failed);
    // A failed new case reports Meas_ID 0. The unchanged counts show the rows written before the
    // abort were rolled back.
    EXPECT_EQ(fresh.measId, 0);
    EXPECT_EQ(counts(), before);
    expectFailedAtSaving(fresh);
    // The engine's own message is passed through in the error.
    EXPECT_TRUE(fresh.failure.error().description().contains("injected failure"));

    // An overwrite: the stored case stays as it was, readings included.
    Case changed = stored;
    changed.Results.Iso.IsoH = 99;
    // Same key as the stored case, so this goes down the overwrite path, which also reaches run 3
    // and fails.
    const SaveResult overwrite = save(changed);
    EXPECT_EQ(overwrite.outcome, SaveOutcome::Failed);
    expectFailedAtSaving(overwrite);
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(readings(id), storedReadings);
    EXPECT_EQ(row(tbl::Measure, id)["IsoH"].toDouble(), stored.Results.Iso.IsoH);

    // Once the cause is gone, the same save succeeds.
    Inspector(dbPath(), true).exec("DROP TRIGGER \"injected\"");
    EXPECT_EQ(save(MakeCase(3, 300, 5)).outcome, SaveOutcome::Saved);
    // 900 = 3 runs × 300 readings.
    EXPECT_EQ(count(tbl::Targets), before[2] + 900);
}

TEST_F(SavingACase, AReadOnlyDatabaseRefusesWithAMessageAndStaysAsItWas)
{
    ASSERT_EQ(save(MakeCase(1, 10)).outcome, SaveOutcome::Saved);
    store.close();
    // Taken after closing, so the snapshot holds everything written so far.
    const QByteArray bytes = dbBytes();
    store.open(dbPath(), CaseStore::OpenOptions{.readOnly = true});
    ASSERT_TRUE(store.isReadOnly());
    int asked = 0;
    // Counts the calls and would answer Yes.
    const SaveResult result = save(MakeCase(1, 10, 3), "Weekly", [&](const QString&) { return ++asked, true; });
    EXPECT_EQ(result.outcome, SaveOutcome::Failed);
    expectFailedAtSaving(result);
    EXPECT_EQ(result.failure.number(), kDatabaseReadOnly);
    // Refused before the duplicate question.
    EXPECT_EQ(save(MakeCase(1, 10)).outcome, SaveOutcome::Failed);
    // The counting callback of the earlier save was never called.
    EXPECT_EQ(asked, 0);
    store.close();
    // The refused saves changed no byte of the file.
    EXPECT_EQ(dbBytes(), bytes);

    // A header whose write version the engine does not know opens for writing, and only the
    // engine refuses the save: its message names the file too.
    QByteArray unknownVersion = bytes;
    // The copy differs from the original in this one byte only, so the comparison at the end shows
    // both refused saves wrote nothing.
    unknownVersion[18] = 3;
    writeFile(kCaseDbFileName, unknownVersion);
    // Both a plain open and a read-only open reach the same refusal.
    for (const CaseStore::OpenOptions& options : {CaseStore::OpenOptions{}, CaseStore::OpenOptions{.readOnly = true}}) {
        store.open(dbPath(), options);
        const SaveResult refused = save(MakeCase(1, 10, 4));
        expectFailedAtSaving(refused);
        // The description ends with the file's path in native separators.
        EXPECT_TRUE(refused.failure.error().description().endsWith(QDir::toNativeSeparators(dbPath())))
            << refused.failure.error().description().toStdString();
        store.close();
    }
    EXPECT_EQ(dbBytes(), unknownVersion);
}

// A program of its own saving cases on a connection of its own.
class Saver : public QThread {
public:
    // With sameCase, every case is variant 0; otherwise the variants run from first to first +
    // cases - 1.
    Saver(QString path, int first, int cases, bool sameCase)
        : path_(std::move(path)), first_(first), cases_(cases), same_(sameCase) {}
    // Written only by the thread, so read them only after wait() has returned.
    int saved = 0;
    int failed = 0;

protected:
    void run() override
    {
        // The connection name carries first, so two Savers started with different first values
        // never share a connection name.
        CaseStore own(QStringLiteral("saver-%1").arg(first_));
        own.open(path_);
        for (int i = 0; i < cases_; ++i) {
            // 2 runs × 500 readings = 1000 readings per case, which the counts in the test rely
            // on.
            const Case c = MakeCase(2, 500, same_ ? 0 : first_ + i);
            // yes makes a duplicate an overwrite rather than a declined save.
            const SaveResult r = SaveCase(own, c, QStringLiteral("Weekly"), yes);
            (r.outcome == SaveOutcome::Failed ? failed : saved)++;
        }
        own.close();
    }

private:
    QString path_;
    int first_, cases_;
    bool same_;
};

TEST_F(SavingACase, TwoWritersAtOnceBothLand)
{
    // Variants 1000 to 1019 and 2000 to 2019 give 40 distinct cases.
    Saver a(dbPath(), 1000, 20, false);
    Saver b(dbPath(), 2000, 20, false);
    a.start();
    b.start();
    ASSERT_TRUE(a.wait(60000));
    ASSERT_TRUE(b.wait(60000));
    EXPECT_EQ(a.saved + b.saved, 40);
    EXPECT_EQ(a.failed + b.failed, 0);
    EXPECT_EQ(count(tbl::Measure), 40);
    // 40 cases × 1000 readings; the direction count below is 40 × 2 runs.
    EXPECT_EQ(count(tbl::Targets), 40 * 1000);
    EXPECT_EQ(count(tbl::Direction), 80);

    // Both saving the same case: one stored case.
    Saver c(dbPath(), 3000, 5, true);
    Saver d(dbPath(), 4000, 5, true);
    c.start();
    d.start();
    ASSERT_TRUE(c.wait(60000));
    ASSERT_TRUE(d.wait(60000));
    EXPECT_EQ(c.failed + d.failed, 0);
    // 41 = the 40 earlier cases plus the one shared case; none of the ten saves failed.
    EXPECT_EQ(count(tbl::Measure), 41);
    EXPECT_EQ(count(tbl::Targets), 41 * 1000);
}

// Run as a child by the test below: saves large cases until it is killed.
TEST(SaveUntilKilled, DISABLED_Child)
{
    // The parent test sets this to the fixture's database path.
    const QString path = qEnvironmentVariable("SARVOTEX_SAVE_CHILD_DB");
    ASSERT_FALSE(path.isEmpty());
    CaseStore own(QStringLiteral("child"));
    own.open(path);
    // Each save writes 7 × 8001 = 56007 readings, so the journal exists for long stretches.
    // Results are ignored, because the parent kills the process.
    for (int i = 0; i < 1000; ++i)
        SaveCase(own, MakeCase(7, 8001, i), QStringLiteral("Killed"), yes);
}

TEST_F(SavingACase, AProgramKilledMidSaveLeavesTheDatabaseIntact)
{
    ASSERT_EQ(save(MakeCase(1, 10)).outcome, SaveOutcome::Saved);
    // The parent holds no connection while the child writes.
    store.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SARVOTEX_SAVE_CHILD_DB", dbPath());
    // The journal exists while a save is writing; kill the child in its second save. On a loaded
    // machine the save can end between seeing the journal and the kill: then try again.
    const QString journal = dbPath() + "-journal";
    bool killedMidSave = false;
    for (int attempt = 0; attempt < 5 && !killedMidSave; ++attempt) {
        QProcess child;
        child.setProcessEnvironment(env);
        // Runs this same binary with only the disabled child test.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=SaveUntilKilled.DISABLED_Child"});
        ASSERT_TRUE(child.waitForStarted());
        int writes = 0;
        bool inSave = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Counts the moments the journal appears: absent, present (1), absent, present (2) means
        // the second save has started, so the loop stops.
        while (writes < 2 && std::chrono::steady_clock::now() < deadline) {
            const bool now = QFileInfo::exists(journal);
            if (now && !inSave)
                ++writes;
            inSave = now;
            // Polls every 200 µs only while it is still waiting.
            if (writes < 2)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_EQ(writes, 2) << "the child never saved";
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        // A journal left behind: the child died inside its second save.
        killedMidSave = QFileInfo::exists(journal);
    }
    ASSERT_TRUE(killedMidSave);

    // The journal is the save's own, by its record beside the file: rolled back, not set aside.
    store.open(dbPath());
    // The journal was rolled back without any opening notice.
    EXPECT_FALSE(store.openingNotice().has_value()) << store.openingNotice()->description().toStdString();
    Inspector check(dbPath(), true);
    EXPECT_EQ(check.value("PRAGMA integrity_check").toString(), "ok");
    // Every stored case is whole: its runs, and every reading of each run.
    const auto cases = check.rows("SELECT \"Meas_ID\", \"DimCount\" FROM \"Measure\"");
    EXPECT_GE(cases.size(), 1);
    for (const QVariantList& c : cases) {
        const int id = c[0].toInt();
        // Each case has one Direction row per run, as given by DimCount.
        EXPECT_EQ(check.value("SELECT count(*) FROM \"Direction\" WHERE \"Meas_ID\" = ?", {id}).toInt(), c[1].toInt());
        EXPECT_EQ(check.value("SELECT count(*) FROM \"Reliability\" WHERE \"Meas_ID\" = ?", {id}).toInt(), 1);
        // The stored readings equal the total MeasuredTargets of the case's runs.
        EXPECT_EQ(check.value("SELECT count(*) FROM \"Targets\" WHERE \"Meas_ID\" = ?", {id}).toInt(),
                  check.value("SELECT sum(\"MeasuredTargets\") FROM \"Direction\" WHERE \"Meas_ID\" = ?", {id}).toInt());
    }
    // No reading is left without its Measure row.
    EXPECT_EQ(check.value("SELECT count(*) FROM \"Targets\" WHERE \"Meas_ID\" NOT IN (SELECT \"Meas_ID\" FROM \"Measure\")").toInt(), 0);
    // What landed are whole cases only (above): the save the child died in left nothing. How
    // many landed before the kill depends on how fast the child was; at least the first did.
    EXPECT_GE(check.value("SELECT count(*) FROM \"Measure\" WHERE \"Name\" = 'Killed'").toInt(), 1);
}

// Several sarvotex-dump programs saving into the program folder's database at the same moment.
TEST_F(SavingACase, ProgramsSavingAtOnceAllLandAndASecondSaveOverwrites)
{
    const QString data = QStringLiteral(SARVOTEX_TEST_DATA) + "/";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the programs at the fixture's program folder, whose database the store has open.
    env.insert("SARVOTEX_HOME", appPath);
    std::vector<std::unique_ptr<QProcess>> programs;
    // Sessions Shift 0 to Shift 3 with two programs each, one per file: eight distinct cases.
    for (int i = 0; i < 8; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(SARVOTEX_DUMP),
                 {"--save-db", QStringLiteral("Shift %1").arg(i / 2),
                  data + (i % 2 ? "rtb_static.rtb" : "rtb_dynamic_both.rtb")});
        programs.push_back(std::move(p));
    }
    QSet<int> ids;
    for (auto& p : programs) {
        ASSERT_TRUE(p->waitForFinished(60000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        EXPECT_TRUE(out.startsWith("Saved\n")) << out.toStdString();
        // The Meas_ID is the text after "Meas_ID: " in the output.
        ids.insert(out.section("Meas_ID: ", 1).trimmed().toInt());
    }
    // Eight different ids: no program overwrote another's case.
    EXPECT_EQ(ids.size(), 8);
    EXPECT_EQ(count(tbl::Measure), 8);
    Inspector check(dbPath());
    for (int id : ids) {
        EXPECT_EQ(check.value("SELECT count(*) FROM \"Targets\" WHERE \"Meas_ID\" = ?", {id}).toInt(),
                  check.value("SELECT sum(\"MeasuredTargets\") FROM \"Direction\" WHERE \"Meas_ID\" = ?", {id}).toInt());
        EXPECT_GT(check.value("SELECT count(*) FROM \"Direction\" WHERE \"Meas_ID\" = ?", {id}).toInt(), 0);
    }

    // The same file under the same session again: the question is answered Yes.
    const auto before = counts();
    QProcess again;
    again.setProcessEnvironment(env);
    // The same file and session as the first program, so its case is found and overwritten.
    again.start(QStringLiteral(SARVOTEX_DUMP), {"--save-db", "Shift 0", data + "rtb_dynamic_both.rtb"});
    ASSERT_TRUE(again.waitForFinished(60000));
    EXPECT_EQ(again.exitCode(), 0);
    const QString out = QString::fromUtf8(again.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith("Overwritten\n")) << out.toStdString();
    const int id = out.section("Meas_ID: ", 1).trimmed().toInt();
    EXPECT_TRUE(ids.contains(id));
    EXPECT_EQ(check.value("SELECT \"Name\" FROM \"Measure\" WHERE \"Meas_ID\" = ?", {id}).toString(), "Shift 0");
    // The rows were replaced, not added.
    EXPECT_EQ(counts(), before);
}

// The program's save of a file that carries its own scale factor stores that factor, whatever
// the gauge's setting, and loading gives it back.
TEST_F(SavingACase, AFileSavedByTheProgramKeepsItsOwnScaleFactor)
{
    QFile sample(QStringLiteral(SARVOTEX_TEST_DATA "/brv_sample.brv"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QByteArray brv = sample.readAll();
    const QByteArray factor = "<BALLBAR_SCALE_FACTOR>1.00012</BALLBAR_SCALE_FACTOR>";
    // The sample must hold this exact text, or the replace below would change nothing.
    ASSERT_TRUE(brv.contains(factor));
    brv.replace(factor, "<BALLBAR_SCALE_FACTOR>1.0005</BALLBAR_SCALE_FACTOR>");
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SARVOTEX_HOME", appPath);
    program.setProcessEnvironment(env);
    // writeFile returns the path of the file it wrote.
    program.start(QStringLiteral(SARVOTEX_DUMP), {"--save-db", "Weekly", writeFile("factor.brv", brv)});
    ASSERT_TRUE(program.waitForFinished(60000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const int id = QString::fromUtf8(program.readAllStandardOutput()).section("Meas_ID: ", 1).trimmed().toInt();
    EXPECT_EQ(Inspector(dbPath()).value("SELECT \"ScaleFactor\" FROM \"Measure\" WHERE \"Meas_ID\" = ?", {id}).toDouble(),
              1.0005);
    Case loaded;
    Settings settings;
    // A default Settings; the factor loaded comes from the stored row.
    ASSERT_TRUE(LoadCase(store, id, loaded, settings).ok);
    EXPECT_EQ(loaded.Data.ScaleFactor, 1.0005);

    // The listing of the program folder's database shows the case.
    QProcess list;
    list.setProcessEnvironment(env);
    list.start(QStringLiteral(SARVOTEX_DUMP), {"--list-db"});
    ASSERT_TRUE(list.waitForFinished(60000));
    EXPECT_EQ(list.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).trimmed().split(u'\n');
    // Six lines describe the single case, then a final line gives the count.
    ASSERT_EQ(lines.size(), 6 + 1);
    EXPECT_EQ(lines[0], QString("Case(1).Id = %1").arg(id));
    EXPECT_EQ(lines[1], "Case(1).Session = \"Weekly\"");
    EXPECT_EQ(lines[6], "Cases = 1");
}

} // namespace
} // namespace sarvo::test
