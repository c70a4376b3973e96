#pragma once
// A kill of a program at a point tied to what its write did, without a second process or a
// clock: the engine's files go through a shim that, at the first such event, copies the files of
// the database's folder as they stand at that moment (what a kill would leave on disk) into
// another folder. The write itself then goes on.

#include <QString>

namespace sarvo::test {

class KillPoint {
public:
    enum class Event {
        JournalStarted, // the first write into a journal: its header not yet made valid
        FileWritten,    // the first page written into the database file while a journal lies beside it
        JournalEnding,  // the journal about to be deleted: the last step of a commit
    };
    // Armed for files in `folder` until destroyed; the copy goes to `into`.
    KillPoint(Event event, QString folder, QString into);
    ~KillPoint();
    KillPoint(const KillPoint&) = delete;
    KillPoint& operator=(const KillPoint&) = delete;

    bool reached() const;
};

} // namespace sarvo::test
