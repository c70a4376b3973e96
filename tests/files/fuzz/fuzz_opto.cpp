// Optodyne 2-D files on arbitrary bytes: the header and data of up to four files, their grouping
// into cases, and the import of every case listed and of the files named in the 2-D case form.
//
// Input: byte 0 picks the points limit; byte 1 the number of files (1-4); both, with their unused
// bits, where a case's file is cut short; then each file as a 2-byte little-endian length and its
// bytes.
#include "files/dispatch.h"
#include "files/optodyne.h"
#include "tests/files/case_invariants.h"
#include "tests/files/fuzz/fuzz_support.h"

#include <algorithm>

using namespace sarvo;

namespace {

// Where the data of a file begins at the earliest: after the header's 39 lines, which a cut would
// change.
qsizetype afterHeaderLines(const QByteArray& bytes)
{
    qsizetype pos = 0;
    for (int line = 0; line < 39 && pos < bytes.size(); ++line) {
        while (pos < bytes.size() && bytes[pos] != '\r' && bytes[pos] != '\n')
            ++pos;
        pos += pos + 1 < bytes.size() && bytes[pos] == '\r' && bytes[pos + 1] == '\n' ? 2 : 1;
    }
    return std::min(pos, bytes.size());
}

// A case read with the trigger (its window the records the header announces): its first file cut
// short past the header, where pick says, is refused or imports as the whole case.
void requireCutRefusedOrWhole(files::MemoryFiles& memory, const files::ReadContext& ctx, const QString& form,
                              const Case& whole, const Case& before, uint32_t pick)
{
    const auto parsed = files::Parse2dForm(form);
    const QString name = parsed->folder + (parsed->names[0].isEmpty() ? parsed->names[2] : parsed->names[0]);
    const QByteArray bytes = memory.files.value(name);
    if (files::OptoReadHeader(bytes, ctx.currentTime()).trigger != 1)
        return;
    const qsizetype from = afterHeaderLines(bytes);
    memory.files.insert(name, bytes.left(from + qsizetype(pick % uint32_t(bytes.size() - from + 1))));
    Case cut = before;
    if (files::ReadInto(cut, form, files::ReaderKind::TwoD, ctx).ok())
        fuzz::Require(test::SameRead(cut, whole), "a cut copy is refused or imports as the whole case");
    memory.files.insert(name, bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int maxPoints = fuzz::PickMaxPoints(data[0]);
    const int count = 1 + (data[1] & 3);
    const uint32_t cutPick = (uint32_t(data[0] / 5) << 6) | uint32_t(data[1] >> 2);
    data += 2;
    size -= 2;

    files::MemoryFiles files;
    QStringList paths;
    QString form = QStringLiteral("/o/");
    for (int i = 0; i < count; ++i) {
        size_t length = 0;
        if (size >= 2) {
            length = std::min<size_t>(size - 2, size_t(data[0]) | (size_t(data[1]) << 8));
            data += 2;
            size -= 2;
        }
        const QString name = QStringLiteral("f%1.2d2").arg(i + 1);
        files.files.insert("/o/" + name, fuzz::Bytes(data, length));
        data += length;
        size -= length;
        paths << "/o/" + name;
        form += u' ' + name;
    }
    const files::ReadContext ctx = fuzz::Context(files, maxPoints);

    const QList<files::TwoDCase> cases =
        files::ListOptodyneCases("/o/", paths, ctx, [](double feedrate) { return QString::number(feedrate); });
    fuzz::Require(cases.size() <= count / 2, "a case holds a pair of files at least");
    for (const files::TwoDCase& listed : cases) {
        fuzz::Require(files::Parse2dForm(listed.form).has_value(), "a listed case reads back as a 2-D form");
        const fuzz::WholeRead read = fuzz::ReadWhole(ctx, listed.form, files::ReaderKind::TwoD, maxPoints);
        if (read.result.ok()) {
            fuzz::Require(read.target.Header[HdrFilename] == listed.form, "an imported case names its files as listed");
            requireCutRefusedOrWhole(files, ctx, listed.form, read.target, read.before, cutPick);
        }
    }
    fuzz::ReadWhole(ctx, form, files::ReaderKind::TwoD, maxPoints);
    return 0;
}
