// The summary read of many stored cases: each case's key and the results the trend follows, as
// the save stored them, and the filters by session, machine, plane and dates.
#include "casedb/case_save.h"
#include "casedb/case_load.h"
#include "casedb/stored_cases.h"
#include "casedb/trend.h"
#include "core/settings.h"
#include "tests/casedb/casedb_fixture.h"

#include <QDir>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <tuple>

namespace sarvo::test {
namespace {

using namespace sarvo::casedb;

// Each test starts with the store open at the fixture's database path; the helpers save a case
// under a session and list the stored ids in the order the listing returns them, so comparing
// their lists checks order as well as content.
class ListingStoredCases : public CaseDbTest {
protected:
    void SetUp() override
    {
        // The base set-up runs before the store is opened.
        CaseDbTest::SetUp();
        store.open(dbPath());
    }

    int save(const Case& c, const QString& session)
    {
        const SaveResult r = SaveCase(store, c, session, {});
        // A non-fatal check, so a refused save still returns its id and the test goes on.
        EXPECT_EQ(r.outcome, SaveOutcome::Saved);
        return r.measId;
    }

    QList<int> ids(const StoredCaseFilter& filter)
    {
        QList<int> found;
        for (const StoredCaseSummary& s : ListStoredCases(store, filter))
            found << s.measId;
        return found;
    }
};

// Finds a column's position in the trend's result columns by text comparison, since the entries
// are C strings; a column the trend does not follow gives -1.
int trendIndex(const char* column)
{
    for (std::size_t i = 0; i < kTrendResultColumns.size(); ++i) {
        if (std::strcmp(kTrendResultColumns[i], column) == 0)
            return int(i);
    }
    return -1;
}

TEST_F(ListingStoredCases, EachCaseComesWithItsKeyAndTheStoredResultsTheTrendFollows)
{
    const Case dynamic = MakeCase(1, 10, 0);
    // The second case differs by variant and is made uncalibrated, marked "S" in the
    // static/dynamic header and left without a file name, so its summary shows how each of these
    // is stored.
    Case uncalibrated = MakeCase(1, 10, 1);
    uncalibrated.Data.Calibrated = false;
    uncalibrated.Header[HdrStatDyn] = "S";
    uncalibrated.Header[HdrFilename].clear();
    const int first = save(dynamic, "Weekly");
    // An empty session is stored and listed back as an empty session.
    const int second = save(uncalibrated, "");

    // An empty filter lists every stored case.
    const std::vector<StoredCaseSummary> cases = ListStoredCases(store, {});
    ASSERT_EQ(cases.size(), 2u);
    const StoredCaseSummary& s = cases[0];
    EXPECT_EQ(s.measId, first);
    EXPECT_EQ(s.session, "Weekly");
    EXPECT_EQ(s.machine, "Mill 3");
    EXPECT_EQ(s.plane, "xy");
    EXPECT_EQ(s.date, QDateTime(QDate(2004, 3, 7), QTime(9, 5, 3), Qt::UTC));
    EXPECT_EQ(s.fileName, "/home/anna/data/t0.rtb");
    EXPECT_EQ(s.feedrate, 1000.0);
    EXPECT_TRUE(s.dynamic);
    EXPECT_TRUE(s.withResults);
    // Every parameter the trend follows, as the case held it; the others by their meaning.
    const ErrorParams& e = dynamic.Results.ErrorValues;
    int parameters = 0;
    // Counts only the error parameters that have a trend column and checks each against the value
    // the case held, named on failure; the total pins the 23 shared fields.
    for (const ErrorParamField& field : kErrorParamFields) {
        const int at = trendIndex(field.name);
        if (at < 0)
            continue;
        ++parameters;
        EXPECT_EQ(s.results[std::size_t(at)], ErrorParamValue(e, field)) << field.name;
    }
    EXPECT_EQ(parameters, 23);
    // Columns 6, 7, 16 and 26 come from elsewhere: the least-squares and minimum-zone
    // circularities, the scale difference ScaleH minus ScaleV, and a value kept at float
    // precision, so 999.3 is compared as the float widened to double.
    EXPECT_EQ(s.results[6], dynamic.Results.LscResult.Circularity);
    EXPECT_EQ(s.results[7], dynamic.Results.MzcResult.Circularity);
    EXPECT_EQ(s.results[16], e.ScaleH - e.ScaleV);
    EXPECT_EQ(s.results[26], double(999.3f));

    const StoredCaseSummary& u = cases[1];
    EXPECT_EQ(u.measId, second);
    EXPECT_EQ(u.session, "");
    EXPECT_EQ(u.fileName, "");
    EXPECT_FALSE(u.dynamic);
    // The axis scales of an uncalibrated case are not stored.
    EXPECT_FALSE(u.results[std::size_t(trendIndex("ScaleH"))].has_value());
    EXPECT_FALSE(u.results[std::size_t(trendIndex("ScaleV"))].has_value());
    EXPECT_TRUE(u.results[std::size_t(trendIndex("Squareness"))].has_value());
}

// What the load refuses the trend never shows: a stored result of text, a blob or a number its
// column cannot hold, or an unreadable date, refuses the trend by column, case and file, as the
// load refuses the case. A Null, a failed step, is a gap in the chart and a blank in the table.
TEST_F(ListingStoredCases, TheTrendRefusesWhatTheLoadRefusesAndDrawsNoPointForANull)
{
    // Three like cases in sessions S0, S1 and S2; only the middle one, ids[1], is altered, so its
    // neighbours show what an untouched point looks like.
    std::vector<int> ids;
    for (int session = 0; session < 3; ++session)
        ids.push_back(save(MakeCase(1, 10, 0), QStringLiteral("S%1").arg(session)));
    const TrendRequest request{"xy", "", QDate(2004, 1, 1), QDate(2004, 12, 31)};
    const auto trend = [&](const char* column) {
        // Builds one trend with fixed spacing for a single column, picked by its trend index and
        // named by its column text.
        const TrendOptions options{trendIndex(column), QString::fromLatin1(column), TrendSpacing::Fixed};
        return BuildTrend(QueryTrend(store, request), request, options, UnitState{}, QLocale::c());
    };
    const auto set = [&](const char* column, const QString& value) {
        // Writes straight into the stored row with SQL, past the save, with the column name
        // quoted.
        Inspector(dbPath(), true).exec(QStringLiteral("UPDATE \"Measure\" SET %1 = %2 WHERE \"Meas_ID\" = %3")
                                           .arg(QuoteName(column), value)
                                           .arg(ids[1]));
    };
    // Each entry gives the column to damage, the SQL value written into it and the column whose
    // trend is drawn. A bad date is shown through the Circularity trend because every point reads
    // its date.
    for (const auto& [column, value, shownAs] :
         {std::tuple{col::Circularity, "'abc'", col::Circularity}, std::tuple{col::Circularity, "X'37'", col::Circularity},
          std::tuple{col::MeasuredFeedrateAverage, "1e39", col::MeasuredFeedrateAverage},
          std::tuple{col::Date, "'2004-03-07 25:61:00'", col::Circularity}}) {
        SCOPED_TRACE(value);
        set(column, value);
        try {
            trend(shownAs);
            // Reaching this line means the trend drew a value the load refuses.
            ADD_FAILURE() << "shown";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), AppError::kTypeMismatch);
            // The error must name the table and column, the case id and the file in native
            // separators.
            for (const QString& named : QStringList{QStringLiteral("Measure.") + column, QString::number(ids[1]), QDir::toNativeSeparators(dbPath())})
                EXPECT_TRUE(e.description().contains(named)) << e.description().toStdString();
        }
        Case loaded;
        Settings settings;
        // The load of the same case fails the same way; afterwards the column is set back so the
        // next entry meets only its own damage.
        EXPECT_EQ(LoadCase(store, ids[1], loaded, settings).number, AppError::kTypeMismatch);
        set(column, column == col::Date ? "'2004-03-07 09:05:03'" : "1");
    }

    set(col::Circularity, "NULL");
    // A Null raises no error: the middle cell is left unfilled and its table cell, column 4, is
    // blank.
    const TrendView view = trend(col::Circularity);
    ASSERT_EQ(view.chart.series.size(), 1u);
    const std::vector<TrendCell>& cells = view.chart.series[0].cells;
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_TRUE(cells[0].filled);
    EXPECT_FALSE(cells[1].filled);
    EXPECT_TRUE(cells[2].filled);
    EXPECT_EQ(view.table.rows[1][4], "");
    EXPECT_NE(view.table.rows[0][4], "");
}

TEST_F(ListingStoredCases, FiltersTakeSessionMachinePlaneAndADateRangeInDateOrder)
{
    // Saved out of date order: day, session, machine, plane.
    struct Stored {
        int day;
        QString session, machine, plane;
    };
    // Saved out of date order with an apostrophe in one machine name and an empty session, so
    // sorting, quoting and empty-text matching are all exercised.
    const Stored stored[] = {
        {5, "A", "Mill 3", "xy"}, {1, "A", "Mill 3", "yz"}, {3, "B", "O'Brien's mill", "xy"},
        {2, "", "Mill 3", "xy"},  {4, "B", "Mill 3", "xy"},
    };
    // Indexed by day, 1 to 5; slot 0 stays unused.
    QList<int> byDay(6);
    int variant = 0;
    for (const Stored& s : stored) {
        Case c = MakeCase(1, 10, variant++);
        c.Header[HdrMachine] = s.machine;
        c.Header[HdrPlane] = s.plane;
        c.Data.TestDate = QDateTime(QDate(2021, 6, s.day), QTime(12, 0, 0), Qt::UTC);
        byDay[s.day] = save(c, s.session);
    }
    EXPECT_EQ(ids({}), (QList<int>{byDay[1], byDay[2], byDay[3], byDay[4], byDay[5]}));
    StoredCaseFilter session;
    session.session = "A";
    EXPECT_EQ(ids(session), (QList<int>{byDay[1], byDay[5]}));
    // An empty session matches only the case saved with an empty session, not every case.
    session.session = "";
    EXPECT_EQ(ids(session), (QList<int>{byDay[2]}));
    StoredCaseFilter machine;
    machine.machine = "O'Brien's mill";
    EXPECT_EQ(ids(machine), (QList<int>{byDay[3]}));
    machine.machine = "Mill 3";
    machine.plane = "xy";
    // Filters combine: Mill 3 and plane xy leave days 2, 4 and 5.
    EXPECT_EQ(ids(machine), (QList<int>{byDay[2], byDay[4], byDay[5]}));
    // From the first day on, before the last one.
    StoredCaseFilter range;
    range.from = QDateTime(QDate(2021, 6, 2), QTime(12, 0, 0), Qt::UTC);
    range.until = QDateTime(QDate(2021, 6, 4), QTime(12, 0, 0), Qt::UTC);
    // Day 2 at noon equals `from` and is kept; day 4 at noon equals `until` and is dropped,
    // leaving days 2 and 3.
    EXPECT_EQ(ids(range), (QList<int>{byDay[2], byDay[3]}));
    range.plane = "yz";
    // Plane yz matches only day 1, which lies outside the range.
    EXPECT_TRUE(ids(range).isEmpty());
}

TEST_F(ListingStoredCases, AClosedStoreIsAnErrorAndADamagedTableNamesTheFile)
{
    save(MakeCase(1, 10, 0), "Weekly");
    // The Measure table's root page is read before closing so its bytes can be found in the file.
    const qint64 page = Inspector(dbPath()).value("SELECT rootpage FROM sqlite_master WHERE name = 'Measure'").toLongLong();
    store.close();
    EXPECT_THROW(ListStoredCases(store, {}), AppError);
    // A failure outside any handler is no failure in flight.
    EXPECT_EQ(store.failureOf(std::current_exception()).number(), AppError::kInvalidCall);

    QByteArray damaged = dbBytes();
    // With 4096-byte pages, page n starts at (n - 1) * 4096; for root page 2 that is byte 4096.
    // Its first 8 header bytes are overwritten with 0x7f.
    damaged.replace((page - 1) * 4096, 8, QByteArray(8, '\x7f'));
    writeFile(kCaseDbFileName, damaged);
    store.open(dbPath());
    const TrendRequest request{"xy", "", QDate(2004, 1, 1), QDate(2004, 12, 31)};
    // Both the listing and the trend query must refuse the damaged table with an error ending in
    // the file's path.
    for (const std::function<void()>& read : std::vector<std::function<void()>>{
             [&] { ListStoredCases(store, {}); }, [&] { QueryTrend(store, request); }}) {
        try {
            read();
            ADD_FAILURE() << "read a damaged table";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.description().endsWith(QDir::toNativeSeparators(dbPath()))) << e.description().toStdString();
        }
    }
}

// The tool's listing prints a stored text whole, a NUL in it too.
TEST_F(ListingStoredCases, TheToolListsATextWithANulWhole)
{
    Case c = MakeCase(1, 10, 0);
    c.Header[HdrMachine] = QStringLiteral("Mill") + QChar::Null + QStringLiteral(" 3");
    save(c, "Weekly");
    // The listing returns the machine name whole, the NUL and the text after it included.
    ASSERT_EQ(ListStoredCases(store, {}).front().machine, c.Header[HdrMachine]);
    store.close();
    QProcess list;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SARVOTEX_HOME", appPath);
    list.setProcessEnvironment(env);
    list.start(QStringLiteral(SARVOTEX_DUMP), {"--list-db"});
    // Waits up to 60 seconds for the tool, which reads the database found through SARVOTEX_HOME.
    ASSERT_TRUE(list.waitForFinished(60000));
    EXPECT_EQ(list.exitCode(), 0);
    const QString out = QString::fromUtf8(list.readAllStandardOutput());
    // The NUL is printed as \0 and the Plane line follows straight after, so the name was not cut
    // at the NUL.
    EXPECT_TRUE(out.contains("Case(1).Machine = \"Mill\\0 3\"\nCase(1).Plane = ")) << out.toStdString();
    EXPECT_TRUE(out.endsWith("Cases = 1\n")) << out.toStdString();
}

} // namespace
} // namespace sarvo::test
