#pragma once
// The program's own record of a write it has under way on the case database: a small file beside
// the database, written and flushed to disk under the write lock before the write changes a page,
// removed once the write has committed or rolled back. It holds the file's change counter, size
// and page size from before the write, so that after a kill it names the one journal the program
// may roll back. A journal is the file's own only when the engine's facts and such a record agree.

#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace sarvo::casedb {

struct WriteRecord {
    quint32 changeCounter = 0;
    qint64 size = 0;
    quint32 pageSize = 0;
};

// The records beside the database that can be read.
std::vector<WriteRecord> WriteRecordsBeside(const QString& path);

// One write's record for its lifetime: made by begin, removed by end (or the destructor).
class WriteRecordFile {
public:
    WriteRecordFile() = default;
    ~WriteRecordFile() { end(); }
    WriteRecordFile(const WriteRecordFile&) = delete;
    WriteRecordFile& operator=(const WriteRecordFile&) = delete;

    // Under the write lock, before the first page changes: the records of earlier writes are
    // stale (their writes ended or were rolled back) and go; this write's record is written and
    // flushed. Raises AppError (naming the record) when it cannot be. `db` holds the lock.
    void begin(const QSqlDatabase& db, const QString& path);
    void end();
    // Leaves the record for the journal it names (a rollback that failed).
    void keep() { file_.clear(); }

private:
    QString file_;
};

// Whose the hot journal beside the database is.
enum class JournalOwner {
    Nobody,  // nothing of it would be played back: no magic, or no journal at all
    Own,     // a write of the program's on this very file, cut short: to be rolled back
    Foreign, // anything else: applying it would write another file's pages, or old ones
};
JournalOwner OwnerOfJournal(const QString& path);

} // namespace sarvo::casedb
