/*
 * Installs a test VFS over the engine's default so that, at the first chosen write event on a file
 * in an armed folder, every file of that folder is copied elsewhere. The copy holds what a kill at
 * that moment would leave on disk. The constructor stores the event and both folders in the shared
 * `armed` state and registers the shim as default. shimOpen wraps each real file so that its
 * writes pass through shimWrite, and shimDelete watches for a journal being deleted. Once a copy
 * is made, `reached` turns inFolder false, so no later event copies anything.
 */
#include "tests/casedb/kill_point.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstring>

namespace sarvo::test {

namespace {

// The one armed state that all shim functions read; it is null while no KillPoint lives.
struct Armed {
    KillPoint::Event event;
    QString folder;
    QString into;
    bool reached = false;
};
Armed* armed = nullptr;
sqlite3_vfs* real = nullptr;

void copyFolder()
{
    QDir().mkpath(armed->into);
    for (const QString& name : QDir(armed->folder).entryList(QDir::Files)) {
        // An earlier file of the same name is removed first, because QFile::copy does not
        // overwrite an existing file.
        QFile::remove(armed->into + u'/' + name);
        QFile::copy(armed->folder + u'/' + name, armed->into + u'/' + name);
    }
    armed->reached = true;
}

bool inFolder(const char* name)
{
    // Compares the file's absolute directory with the armed folder, so a file in a subfolder never
    // matches; it is false once reached, so only the first event copies.
    return armed && !armed->reached && name && QFileInfo(QFile::decodeName(name)).absolutePath() == QDir(armed->folder).absolutePath();
}

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* file;
    int flags;
    char name[1024];
};

sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->file; }

int shimClose(sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); }
int shimRead(sqlite3_file* f, void* b, int n, sqlite3_int64 at) { return inner(f)->pMethods->xRead(inner(f), b, n, at); }
int shimWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 at)
{
    // The real write runs first, so the copy already holds this write's bytes.
    const int rc = inner(f)->pMethods->xWrite(inner(f), b, n, at);
    const auto* shim = reinterpret_cast<ShimFile*>(f);
    if (!inFolder(shim->name))
        return rc;
    // FileWritten counts a main-database write only while a non-empty journal lies beside it, for
    // example x.db written while x.db-journal holds 512 bytes.
    if (armed->event == KillPoint::Event::JournalStarted && (shim->flags & SQLITE_OPEN_MAIN_JOURNAL))
        copyFolder();
    else if (armed->event == KillPoint::Event::FileWritten && (shim->flags & SQLITE_OPEN_MAIN_DB) &&
             QFileInfo(QFile::decodeName(shim->name) + "-journal").size() > 0)
        copyFolder();
    return rc;
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) { return inner(f)->pMethods->xTruncate(inner(f), size); }
int shimSync(sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); }
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return inner(f)->pMethods->xFileSize(inner(f), size); }
int shimLock(sqlite3_file* f, int lock) { return inner(f)->pMethods->xLock(inner(f), lock); }
int shimUnlock(sqlite3_file* f, int lock) { return inner(f)->pMethods->xUnlock(inner(f), lock); }
int shimReserved(sqlite3_file* f, int* out) { return inner(f)->pMethods->xCheckReservedLock(inner(f), out); }
int shimControl(sqlite3_file* f, int op, void* arg) { return inner(f)->pMethods->xFileControl(inner(f), op, arg); }
int shimSector(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int shimDevice(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }

// Version 1: no shared memory and no memory mapping, so every page goes through xWrite.
const sqlite3_io_methods kMethods = {1,           shimClose, shimRead,     shimWrite,     shimTruncate,
                                     shimSync,    shimFileSize, shimLock, shimUnlock,    shimReserved,
                                     shimControl, shimSector, shimDevice, nullptr,       nullptr,
                                     nullptr,     nullptr,   nullptr,     nullptr};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* shim = reinterpret_cast<ShimFile*>(f);
    // The real file lives right after the header in the same block, which szOsFile in shimVfs
    // sizes for.
    shim->file = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->flags = flags;
    shim->name[0] = 0;
    if (name)
        std::strncpy(shim->name, name, sizeof(shim->name) - 1), shim->name[sizeof(shim->name) - 1] = 0;
    const int rc = real->xOpen(real, name, shim->file, flags, outFlags);
    // On a failed open the methods stay null, so the engine calls no xClose through the shim for a
    // file the real VFS never opened.
    shim->base.pMethods = rc == SQLITE_OK && shim->file->pMethods ? &kMethods : nullptr;
    return rc;
}

int shimDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    // The copy is made before the real delete, so it still holds the journal.
    if (inFolder(name) && armed->event == KillPoint::Event::JournalEnding && QString(name).endsWith("-journal"))
        copyFolder();
    return real->xDelete(real, name, syncDir);
}

sqlite3_vfs* shimVfs()
{
    static sqlite3_vfs vfs = [] {
        real = sqlite3_vfs_find(nullptr);
        sqlite3_vfs v = *real;
        v.iVersion = 1; // the system-call overrides of later versions are the real one's own
        v.szOsFile = int(sizeof(ShimFile)) + real->szOsFile;
        v.zName = "kill-point";
        v.pNext = nullptr;
        v.xOpen = shimOpen;
        v.xDelete = shimDelete;
        return v;
    }();
    return &vfs;
}

} // namespace

KillPoint::KillPoint(Event event, QString folder, QString into)
{
    armed = new Armed{event, std::move(folder), std::move(into)};
    sqlite3_vfs* vfs = shimVfs();
    // Registered as default, so every connection opened later without a named VFS goes through the
    // shim.
    sqlite3_vfs_register(vfs, 1);
}

KillPoint::~KillPoint()
{
    // The real VFS is made default again before the shim is unregistered, so later connections
    // bypass the shim.
    sqlite3_vfs_register(real, 1);
    sqlite3_vfs_unregister(shimVfs());
    delete armed;
    armed = nullptr;
}

bool KillPoint::reached() const
{
    return armed && armed->reached;
}

} // namespace sarvo::test
