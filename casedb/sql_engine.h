#pragma once
// What the case store asks of the database engine beyond portable SQL: driver, connection
// options, catalogue queries and the start of a write transaction. Everything SQLite-specific
// stands here, so that another engine is a change of this one file.

#include "core/app_error.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace sarvo::casedb::engine {

QString DriverName();

// Options for QSqlDatabase::setConnectOptions.
QString ConnectOptions(bool readOnly);

// Statements run once on every new connection, before anything else (a writer returns the file
// to rollback mode apart, see RollbackModeStatement).
QStringList SessionStatements(bool readOnly);

// The tables and the indexes that the database holds. Reading the catalogue is the first real
// read of the file, so a damaged file fails here: AppError.
QStringList ListTables(QSqlDatabase& db);
QStringList ListIndexes(QSqlDatabase& db);

// Whether a failure says that the disk is full.
bool IsDiskFull(const AppError& failure);

// The journal a write keeps beside the file until its commit has landed.
QString JournalPath(const QString& path);

// The write-ahead log the engine applies to the file when one lies beside it, and the log's index.
QString LogPath(const QString& path);
QString LogIndexPath(const QString& path);

// What the header of the file's first page says: page size, change counter (one up at every
// commit of a file in rollback mode), the file's identity (the application id, 0 until the
// program gives it one), its size in pages where the header vouches for it, and whether the file
// is written in rollback mode, as the program writes it, or with a write-ahead log. nullopt when
// the file does not start with the engine's header.
struct FileHeader {
    quint32 pageSize = 0;
    quint32 changeCounter = 0;
    quint32 identity = 0;
    std::optional<quint32> pages;
    bool rollbackMode = false;
    bool logMode = false;
    qint64 size = 0; // of the whole file, in bytes
};
std::optional<FileHeader> ReadFileHeader(const QString& path);
// The same through the connection's own handle of its file: a second handle of the process on
// the file, once closed, would drop the locks the connection holds (POSIX record locks).
std::optional<FileHeader> ReadFileHeader(const QSqlDatabase& db);

// What a rollback journal says of the file it was taken of. The engine plays a journal back only
// when it starts with its magic; then it cuts the file to the pages it had and puts back every
// page image up to the first whose checksum fails. The first page's image, held whenever the
// write changed that page, names the file it came from.
struct JournalFacts {
    struct PageOne {
        quint32 changeCounter = 0;
        quint32 identity = 0;
    };
    bool playedBack = false;
    quint32 pageSize = 0;
    quint32 originalPages = 0;   // the file's size in pages when the write began
    std::optional<PageOne> pageOne; // from the first page's image, if played back
};
JournalFacts ReadJournal(const QString& journalPath);

// The statement that gives the file its identity.
QString IdentityStatement(quint32 identity);

// The statement that returns a file to rollback mode, writing its log into it first. It fails
// while another program has the log open.
QString RollbackModeStatement();

// What a copy of the file is made with: the file alone, with its journal rolled back, or with its
// log written into it.
enum class CopyWith { Nothing, Journal, Log };
// Copies the file to `copy` and lets the engine apply the journal or log there; the user's files
// are only read. A copy made with its log is in rollback mode. Raises AppError when the copy
// cannot be made.
void CopyApplied(const QString& path, const QString& copy, CopyWith with);

// Whether the engine's integrity check passes on the file, which it may write (a copy).
bool PassesIntegrityCheck(const QString& file);

// Whether a read of the file would first have to roll back the journal beside it: one that no
// writer holds any more.
bool JournalIsHot(const QString& path);

// Whether a read-only connection failed because the file carries the journal of a write cut
// short (a kill or a power cut inside a commit), which only a connection that may write can roll
// back.
bool BlockedByUnfinishedWrite(const QString& path, const AppError& failure);

// Starts a write transaction that takes the write lock at once, so that two programs writing
// the same file wait for each other instead of failing half-way.
QString BeginWriteStatement();

// An ORDER BY term that sorts a text column without regard to case ("alpha", "Beta", "S1"), as
// the lists have always stood; names equal but for case keep one order between them. Takes the
// column quoted; the direction and Null placement may follow.
QString CaselessOrder(const QString& quotedColumn);

// Whether two table or column names name the same thing to the engine.
bool SameName(const QString& a, const QString& b);

// One row of ForEachRow, its values by position in the statement's column list.
class RowView {
public:
    virtual ~RowView() = default;
    virtual bool isNull(int column) const = 0;
    virtual double number(int column) const = 0;    // Null reads 0
    virtual QString text(int column) const = 0;     // Null reads empty
    virtual std::optional<double> numberOrNull(int column) const = 0;
    // The value as the engine stores it: Null, a whole number, a double, a text or a blob.
    virtual QVariant value(int column) const = 0;
    // Whether it is stored as a number (whole or not).
    virtual bool isNumber(int column) const = 0;
};

// Runs a read statement with its bound values and hands every row to visit. On SQLite the
// values come straight from the engine: over thousands of rows Qt's conversion of each value
// costs more than the read itself. Raises AppError on a failure.
void ForEachRow(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                const std::function<void(const RowView&)>& visit);

} // namespace sarvo::casedb::engine
