#pragma once
// The case database on one Qt SQL connection: opening (read-write when the file allows it, else
// read-only), creating a missing file from the shipped schema, bringing an older file up to the
// current columns, and the write transaction that every save, delete and upgrade runs in.
// Failures are raised as AppError; the callers with a location text report them.

#include "casedb/write_record.h"
#include "core/app_error.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace sarvo::casedb {

namespace engine {
class RowView;
}

class CaseStore {
public:
    struct OpenOptions {
        bool readOnly = false;         // read-only whatever the file allows (a browsing connection)
        bool createWhenMissing = true; // build a missing or empty file from the shipped schema
    };

    // What a file lacks of the current schema, as "Table", "Table.Column" and "index Name".
    struct SchemaGap {
        QStringList tables;
        QList<std::pair<QString, QString>> columns; // table, column
        QStringList indexes;
        bool isEmpty() const { return tables.isEmpty() && columns.isEmpty() && indexes.isEmpty(); }
        QStringList describe() const;
    };

    // A write transaction for the lifetime of the object: rolled back unless committed, so that a
    // failure anywhere leaves the file as it was. Refused at once on a read-only store. The
    // program's record of the write lies beside the file from the write lock to the end; when it
    // cannot be written, the transaction ends before anything is written.
    class WriteTransaction {
    public:
        explicit WriteTransaction(const CaseStore& store);
        ~WriteTransaction();
        void commit();
        WriteTransaction(const WriteTransaction&) = delete;
        WriteTransaction& operator=(const WriteTransaction&) = delete;

    private:
        friend class CaseStore;
        WriteTransaction(QSqlDatabase db, const QString& path);
        void begin(QSqlDatabase db, const QString& path);
        QSqlDatabase db_;
        QString path_;
        bool active_ = false;
        WriteRecordFile record_;
    };

    explicit CaseStore(QString connectionName);
    ~CaseStore();
    CaseStore(const CaseStore&) = delete;
    CaseStore& operator=(const CaseStore&) = delete;

    // Opens the file read-write when the file and its folder carry their owner's write permission,
    // the file opens for writing and the read-write connection works; otherwise read-only. A
    // missing file is created first (unless the options say otherwise). Raises AppError when the
    // file cannot be opened even read-only or holds no case database; the store is then closed.
    // A journal or write-ahead log beside the file is applied only when it is the file's own (see
    // JudgeJournal; a log is the own of a file in write-ahead mode): a writer sets any other
    // aside, and a read-only store never writes the file, reading a copy with the own journal
    // rolled back or the own log applied, and without another file's. A writer leaves the file in
    // rollback mode, and gives a file without an identity one.
    void open(const QString& path, const OpenOptions& options);
    void open(const QString& path) { open(path, OpenOptions{}); }
    void close();

    bool isOpen() const;
    bool isReadOnly() const { return readOnly_; }
    // What the last opening did or left that the user must hear of: a journal or log of another
    // file set aside or read around, a write cut short undone. Reported under "openDB "; a failed
    // opening says it in its error.
    const std::optional<AppError>& openingNotice() const { return notice_; }
    // The error of a caught exception, for a handler: a failure the engine reports (a damaged or
    // read-only file) names the file.
    AppError failureOf(const std::exception_ptr& error) const;
    // The failure with the file's name, unless it names the file already.
    AppError namingFile(const AppError& failure) const;
    const QString& path() const { return path_; }
    const QString& connectionName() const { return connection_; }
    // The connection; invalid while the store is closed.
    QSqlDatabase database() const;
    // Runs a statement with its bound values; raises AppError when the store is closed or the
    // statement fails.
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) const;
    // engine::ForEachRow on the connection; a failure of the engine names the file.
    void forEachRow(const QString& sql, const QVariantList& values,
                    const std::function<void(const engine::RowView&)>& visit) const;

    // What the open file lacks. A table without one of its key columns is no case table: AppError.
    SchemaGap missingSchema() const;
    // Adds every missing table, column and index in one transaction: all of them or, on a failure,
    // none. Returns what was added (empty for a current file). A read-only store that lacks
    // anything raises AppError without touching the file.
    QStringList upgradeSchema();

    // Whether the open file has the column; an old read-only file may lack some, which then
    // read as Null.
    bool hasColumn(const QString& table, const QString& column) const;

private:
    // Opens `file` for the case database at `path` (a copy of it for some read-only stores).
    void connect(const QString& path, const QString& file, bool readOnly);
    void openFile(const QString& absolute, const OpenOptions& options);
    void settleLeftovers(const QString& path);
    static void settleWriting(QSqlDatabase& db, const QString& path);
    void openView(const QString& path);
    // Adds to what the opening tells.
    void tell(const QString& text);
    static void buildIntoEmptyFile(QSqlDatabase& db, const QString& path);

    QString connection_;
    QString path_;
    bool readOnly_ = false;
    std::unique_ptr<QTemporaryDir> copy_; // the copy a read-only store reads, if any
    std::optional<AppError> notice_;
};

// The refusal of a write on a store open read-only, naming the file.
AppError ReadOnlyFailure(const QString& path);

// Whether the file may be written: it and its folder carry their owner's write permission (the
// read-only mark, honoured also where the system would let root write anyway), and it opens for
// writing. A missing file counts as not writable.
bool FileAllowsWriting(const QString& path);

} // namespace sarvo::casedb
