#include "gauge/own_gauge_codec.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace sarvo::gauge::owngauge {

namespace {
constexpr char kCR = 0x0D;
constexpr char kLF = 0x0A;
}

std::optional<Record> DecodeAt(const QByteArray& carry, qsizetype& pos)
{
    unsigned char b[5] = {};
    int j = 0;
    qsizetype p = pos;
    while (j <= 4) {
        if (p >= carry.size())
            return std::nullopt;
        b[j] = static_cast<unsigned char>(carry[p]);
        if (j > 0 && b[j] == kLF && b[j - 1] == kCR) {
            b[j - 1] = kLF;
            --j;
        }
        ++p;
        ++j;
    }
    pos = p - 1; // the look-ahead byte stays
    int32_t value = (static_cast<int32_t>(b[3]) << 20) | (b[2] << 12) | (b[1] << 4) | (b[0] >> 4);
    if (b[3] >= 128)
        value -= 0x10000000;
    return Record{value, b[0] & 0x0F};
}

std::optional<Record> TakeRecord(QByteArray& carry)
{
    qsizetype pos = 0;
    const std::optional<Record> record = DecodeAt(carry, pos);
    carry.remove(0, pos);
    return record;
}

QByteArray EncodeRecord(int32_t value, int status)
{
    const uint32_t raw = static_cast<uint32_t>(value) & 0x0FFFFFFFu;
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(((raw & 0xF) << 4) | (status & 0xF)),
        static_cast<unsigned char>((raw >> 4) & 0xFF),
        static_cast<unsigned char>((raw >> 12) & 0xFF),
        static_cast<unsigned char>((raw >> 20) & 0xFF),
    };
    QByteArray out;
    for (unsigned char byte : bytes) {
        if (byte == kLF)
            out.append(kCR);
        out.append(static_cast<char>(byte));
    }
    return out;
}

bool VersionAccepted(const QByteArray& reply)
{
    if (reply.isEmpty() || (reply[0] != 'v' && reply[0] != 'V'))
        return false;
    // The leading number of characters 2 to 4.
    const QByteArray digits = reply.mid(1, 3);
    qsizetype end = 0;
    bool dot = false;
    while (end < digits.size()
           && (std::isdigit(static_cast<unsigned char>(digits[end])) || (digits[end] == '.' && !dot))) {
        dot = dot || digits[end] == '.';
        ++end;
    }
    bool ok = false;
    const double version = digits.left(end).toDouble(&ok);
    return ok && version >= 3.1;
}

QString VersionText(const QByteArray& reply)
{
    return QString::fromLatin1(reply).trimmed();
}

QString SerialNumber(const QByteArray& reply)
{
    return QString::fromLatin1(reply.left(kSerialLength));
}

bool ReferencePassed(const QByteArray& reply)
{
    return reply.size() == 1 && reply[0] == kReferencePassed;
}

namespace {

// The low nibble of a record shifted by a stray byte holds the top bits of the reading before it:
// all 0 or all 1 near zero.
bool ShiftedLowNibble(int32_t value)
{
    const uint32_t topBits = static_cast<uint32_t>(value) & 0x0F;
    return topBits == 0 || topBits == 0x0F;
}

// Whether a record reads what a byte shift makes of a reading near `nearer` (a record's own distance
// from it, over 16, the most its reading may have moved): after a stray byte 256 times the reading
// with the gauge's status in value bits 4-7, after a lost byte 1/256 of it. Near zero both are
// exact in bits a vibrating bar's reading changes, so noise and vibration never read as them.
bool ShiftedShape(int64_t value, int64_t nearer, int status)
{
    const int64_t moved = Distance(value, nearer) / 16;
    const bool stray = ((value >> 4) & 0x0F) == status && Distance(value >> 8, nearer) <= moved;
    const bool lost = value >= ((nearer - moved) >> 8) && value <= ((nearer + moved) >> 8);
    return stray || lost;
}

bool SameRecord(const Record& a, const Record& b)
{
    return a.value == b.value && a.status == b.status;
}

} // namespace

bool RecordCheck::excursion(const Record& current, std::span<const PlacedRecord> ahead) const
{
    std::array<int64_t, kFramingLookAhead + 1> stretch{};
    std::size_t size = 0;
    stretch[size++] = current.value;
    for (std::size_t i = 0; i < ahead.size() && size < stretch.size(); ++i)
        stretch[size++] = ahead[i].record.value;
    const int status = last_ ? last_->status : ahead.empty() ? current.status : ahead.back().record.status;
    const auto away = [status](int64_t value, int64_t before, int64_t after, std::size_t count) {
        // A vibration takes a bar further from its neighbours over more records.
        const int64_t shapedLimit = count == 1 ? kShapedExcursionLimit : 2 * kShapedExcursionLimit;
        const int64_t nearer = Distance(value, before) < Distance(value, after) ? before : after;
        const int64_t beyond = Beyond(value, before, after);
        return beyond > kExcursionLimit || (beyond > shapedLimit && ShiftedShape(value, nearer, status));
    };
    const std::span<const int64_t> values(stretch.data(), size);
    // The first record alone: a bar that steps and stops would read as a longer stretch.
    return last_ ? LeavesAndComesBack(last_->value, values, kExcursionRecords, away) : StartsAway(values, 1, away);
}

bool RecordCheck::statusBlip(const Record& current, std::span<const PlacedRecord> ahead) const
{
    if (ahead.empty())
        return false;
    const Record& after = ahead.front().record;
    return current.status != last_->status && after.status == last_->status &&
           Beyond(current.value, last_->value, after.value) > 0;
}

bool RecordCheck::slipped(const QByteArray& bytes, const PlacedRecord& current, std::span<const PlacedRecord> ahead) const
{
    // A stray byte puts the record's own frame one byte on, a lost one three (the next record's).
    // A still reading ends where the gauge's records end: its last record, which has no record after
    // it, is judged by the records before it alone. A record that has one has the next record's
    // bytes after that one too, unless a byte was lost, so a frame that runs out of them is a slip.
    if (ahead.empty() || Distance(current.record.value, last_->value) < kSlipStep ||
        Distance(ahead.front().record.value, last_->value) < kSlipStep)
        return false;
    for (const qsizetype offset : {1, 3}) {
        qsizetype pos = current.pos + offset;
        const std::optional<Record> first = DecodeAt(bytes, pos);
        if (!first || !SameRecord(*first, *last_))
            continue;
        const std::optional<Record> second = DecodeAt(bytes, pos);
        if (!second || SameRecord(*second, *last_))
            return true;
    }
    return false;
}

bool RecordCheck::accept(const QByteArray& bytes, const PlacedRecord& placed, std::span<const PlacedRecord> ahead)
{
    const Record& current = placed.record;
    const int32_t value = current.value;
    if (!last_)
        broken_ = excursion(current, ahead);
    else if (!broken_) {
        const int32_t last = last_->value;
        if (value != last) {
            const bool keptShiftedLowByte =
                (static_cast<uint32_t>(value) & 0xFF) == (static_cast<uint32_t>(last) & 0xFF) && ShiftedLowNibble(value);
            shiftedMoves_ = keptShiftedLowByte ? shiftedMoves_ + 1 : 0;
        }
        broken_ = Distance(value, last) > kRecordStepLimit || shiftedMoves_ >= kShiftedMovesLimit || excursion(current, ahead) ||
                  statusBlip(current, ahead) || slipped(bytes, placed, ahead);
    }
    last_ = current;
    return !broken_;
}

OneReading DecodeReading(const QByteArray& bytes)
{
    std::vector<PlacedRecord> records;
    qsizetype pos = 0;
    for (qsizetype start = pos; const auto record = DecodeAt(bytes, pos); start = pos)
        records.push_back({*record, start});
    // Every record is checked; only those with the records after them that their check reads are
    // taken, as in a series.
    OneReading reading;
    int64_t sum = 0;
    RecordCheck check;
    const std::span<const PlacedRecord> all(records);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::span<const PlacedRecord> ahead = all.subspan(i + 1, std::min<std::size_t>(kFramingLookAhead, all.size() - i - 1));
        if (!check.accept(bytes, records[i], ahead)) {
            reading.readable = false;
            return reading;
        }
        if (ahead.size() == kFramingLookAhead) {
            sum += records[i].record.value;
            ++reading.records;
        }
    }
    if (reading.records > 0)
        reading.value = static_cast<int32_t>(std::nearbyint(static_cast<double>(sum) / reading.records));
    return reading;
}

int SamplesPerPoint(double samplingRateHz)
{
    if (!(samplingRateHz > 0))
        return 1;
    return std::max(1, static_cast<int>(std::nearbyint(kSamplesPerSecond / samplingRateHz)));
}

void SeriesDecoder::reset(int samplesPerPoint)
{
    SeriesDecoderState::reset(samplesPerPoint);
    check_.reset();
    pending_.clear();
    decodedTo_ = 0;
}

int SeriesDecoder::feed(const QByteArray& bytes, std::span<int32_t> out)
{
    carry_.append(bytes);
    for (qsizetype pos = decodedTo_; const auto record = DecodeAt(carry_, pos); decodedTo_ = pos)
        pending_.push_back({*record, decodedTo_});
    int stored = 0;
    std::size_t taken = 0;
    const std::span<const PlacedRecord> pending(pending_);
    while (fault_ == StreamFault::None && pending.size() - taken > kFramingLookAhead) {
        const PlacedRecord& placed = pending[taken];
        if (!check_.accept(carry_, placed, pending.subspan(taken + 1, kFramingLookAhead))) {
            fault_ = StreamFault::Unreadable;
            break;
        }
        if (!averager_.add(placed.record.value, out, stored)) {
            overflowed_ = true;
            break;
        }
        ++samples_;
        ++taken;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken));
    // The bytes of the records not taken yet stay, and the look-ahead byte.
    const qsizetype used = pending_.empty() ? decodedTo_ : pending_.front().pos;
    carry_.remove(0, used);
    decodedTo_ -= used;
    for (PlacedRecord& placed : pending_)
        placed.pos -= used;
    return stored;
}

} // namespace sarvo::gauge::owngauge
