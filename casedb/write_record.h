#pragma once
// The program's own record of a write it has under way on the case database: a small file beside
// the database, written and flushed to disk under the write lock before the write changes a page,
// removed once the write has committed or rolled back. It holds the file's identity, change
// counter, size and page size from before the write, so that after a kill it names the journal
// of the program's own write, also one that holds no image of the first page.

#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace sarvo::casedb {

struct WriteRecord {
    quint32 identity = 0; // 0 also in a record that names none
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

} // namespace sarvo::casedb
