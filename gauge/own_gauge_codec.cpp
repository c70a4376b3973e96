#include "gauge/own_gauge_codec.h"

#include <algorithm>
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

int64_t Distance(int64_t a, int64_t b)
{
    return a > b ? a - b : b - a;
}

// How far value lies outside the range of its neighbours a and b (0 within it).
int64_t Beyond(int64_t value, int64_t a, int64_t b)
{
    return std::max({int64_t{0}, value - std::max(a, b), std::min(a, b) - value});
}

bool SameRecord(const Record& a, const Record& b)
{
    return a.value == b.value && a.status == b.status;
}

} // namespace

bool RecordCheck::excursion(const Record& current, std::span<const PlacedRecord> ahead) const
{
    const int64_t before = last_->value;
    for (std::size_t count = 1; count <= std::min<std::size_t>(kExcursionRecords, ahead.size()); ++count) {
        const int64_t after = ahead[count - 1].record.value;
        // A vibration takes a bar further from its neighbours over more records.
        const int64_t shapedLimit = count == 1 ? kShapedExcursionLimit : 2 * kShapedExcursionLimit;
        bool away = true;
        for (std::size_t i = 0; i < count && away; ++i) {
            const int64_t value = i == 0 ? current.value : ahead[i - 1].record.value;
            const int64_t nearer = Distance(value, before) < Distance(value, after) ? before : after;
            const int64_t beyond = Beyond(value, before, after);
            // Read a byte off its frame, a record reads about its reading times 256 or over 256.
            const bool shaped =
                16 * std::min(Distance(value >> 8, nearer), Distance(value, nearer >> 8)) <= Distance(value, nearer);
            away = beyond > kExcursionLimit || (shaped && beyond > shapedLimit);
        }
        if (away)
            return true;
    }
    return false;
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
    if (last_ && !broken_) {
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
