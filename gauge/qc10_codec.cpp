/*
 * Turns QC10 bytes into readings and readings into bytes, without any I/O. DecodePair and
 * EncodeReading map a 14-bit count to 0.1 µm and back. NextReading walks a buffer pair by pair and
 * marks the readings beside a skipped byte unsound. SeriesDecoder::feed keeps undecoded bytes and
 * unjudged readings between calls, checks each length for a garble, and passes the readings it
 * accepts to the averager.
 */
#include "gauge/qc10_codec.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sarvo::gauge::qc10 {

namespace {
bool PairFits(unsigned char first, unsigned char second)
{
    return first < 128 && second >= 128;
}
}

QByteArray Command(char letter)
{
    return QByteArray(1, letter) + "\r\n";
}

std::optional<int32_t> DecodePair(unsigned char first, unsigned char second)
{
    if (!PairFits(first, second))
        return std::nullopt;
    // The pair holds the count n = (second − 128) · 128 + first, so x = n / 8192 lies in [0, 2)
    // and the reading is (0.9995 − n/8192) · 10000 rounded: n = 0 gives 9995, n = 8192 gives −5, n
    // = 16383 gives −10004.
    const double x = ((second - 128) + first / 128.0) / 64.0;
    return static_cast<int32_t>(std::nearbyint((1.0 - (x + 0.0005)) * 10000.0));
}

QByteArray EncodeReading(int32_t reading)
{
    // This inverts DecodePair: the low seven bits of the count go in the first byte, and the high
    // seven, with the top bit set, go in the second. Readings past the range clamp to count 0 or
    // 16383.
    const int n = std::clamp(static_cast<int>(std::nearbyint((0.9995 - reading / 1e4) * 8192.0)), 0, 16383);
    QByteArray pair;
    pair.append(static_cast<char>(n & 0x7F));
    pair.append(static_cast<char>(0x80 | (n >> 7)));
    return pair;
}

std::optional<int32_t> FirstReading(const QByteArray& bytes)
{
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        const auto value = DecodePair(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(bytes[i + 1]));
        if (value)
            return value;
    }
    return std::nullopt;
}

std::optional<PairReading> NextReading(const QByteArray& bytes, qsizetype& pos, bool& afterSkip)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    while (pos + 1 < bytes.size()) {
        const auto value = DecodePair(byte(pos), byte(pos + 1));
        if (!value) {
            ++pos;
            afterSkip = true;
            continue;
        }
        // Breaking here leaves pos on the pair, so its bytes stay in carry_ and it is decoded
        // again once the next byte has come.
        if (pos + 2 >= bytes.size())
            break; // the byte after it tells whether it is sound
        // The reading is unsound when a byte was skipped just before it, or when the byte after it
        // is high and so will be skipped next.
        const PairReading reading{*value, !afterSkip && byte(pos + 2) < 128};
        afterSkip = false;
        pos += 2;
        return reading;
    }
    return std::nullopt;
}

bool ReplyComplete(const QByteArray& reply)
{
    return reply.contains('\0') || reply.contains('\r') || reply.contains('\n');
}

QString VersionText(const QByteArray& reply)
{
    qsizetype end = reply.size();
    for (char stop : {'\0', '\r', '\n'}) {
        const qsizetype at = reply.indexOf(stop);
        if (at >= 0)
            end = std::min(end, at);
    }
    return QString::fromLatin1(reply.left(end)).trimmed();
}

std::optional<QString> SerialNumber(const QByteArray& reply)
{
    const qsizetype nul = reply.indexOf('\0');
    if (nul <= 0)
        return std::nullopt;
    return QString::fromLatin1(reply.left(nul));
}

bool BatteryLow(bool linesReadable, bool dsr, bool cts)
{
    return linesReadable && !dsr && cts;
}

int SamplesPerPoint(double samplingRateHz)
{
    // The negated test also sends zero, negative and NaN rates to 1. At 10 Hz a point averages
    // 1000 / 10 / 4 = 25 readings; at 500 Hz the quotient 0.5 rounds to 0 and is raised to 1.
    if (!(samplingRateHz > 0))
        return 1;
    return std::max(1, static_cast<int>(std::nearbyint(1000.0 / samplingRateHz / kMsPerSample)));
}

bool SeriesDecoder::garbled(std::size_t at) const
{
    // Only lengths judge and are judged: an unsound reading holds any bits, a range end is no length.
    std::array<int64_t, 3> values{};
    std::size_t size = 0;
    // At most three consecutive lengths from at are gathered. An unsound or range-end reading cuts
    // the stretch short, and a stretch too short for the judge gives false.
    for (std::size_t i = at; i < pending_.size() && size < values.size() && pending_[i].kind == SampleKind::Length; ++i)
        values[size++] = pending_[i].value;
    const std::span<const int64_t> stretch(values.data(), size);
    // With a length before, values[0] is garbled when it lies more than 50 µm outside before_ and
    // values[1]: before 1000, then 1600 and 1010, is 590 beyond. Without one, values[1] and
    // values[2] must also stand within half that distance of each other.
    return before_ ? LeavesAndComesBack(*before_, stretch, 1, FarBeyond) : StartsAway(stretch, 1, FarBeyond);
}

int SeriesDecoder::feed(const QByteArray& bytes, std::span<int32_t> out)
{
    carry_.append(bytes);
    qsizetype p = 0;
    while (const std::optional<PairReading> reading = NextReading(carry_, p, afterSkip_)) {
        const SampleKind kind = !reading->sound             ? SampleKind::Unsound
                                : AtRangeEnd(reading->value) ? SampleKind::RangeEnd
                                                             : SampleKind::Length;
        pending_.push_back({reading->value, kind});
    }
    // Only the bytes NextReading consumed are dropped; a partial pair, or a pair still awaiting
    // its next byte, waits for the next feed.
    carry_.remove(0, p);
    int stored = 0;
    std::size_t taken = 0;
    while (fault_ == StreamFault::None && taken < pending_.size()) {
        const Pending& next = pending_[taken];
        if (next.kind == SampleKind::Length) {
            // A length is judged with the one after it, the first with two.
            if (pending_.size() - taken <= (before_ ? 1u : 2u))
                break;
            if (garbled(taken)) {
                fault_ = StreamFault::Unreadable;
                break;
            }
        }
        // A sample the averager refuses stays pending and uncounted.
        if (!averager_.add(next.value, out, stored, next.kind)) {
            overflowed_ = true; // taken at the next fetch
            break;
        }
        // An unsound or range-end reading clears before_, so the next length waits for two
        // readings after it.
        before_ = next.kind == SampleKind::Length ? std::optional(next.value) : std::nullopt;
        ++samples_;
        ++taken;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken));
    return stored;
}

OneReading FirstJudgedReading(const QByteArray& bytes)
{
    SeriesDecoder decoder;
    decoder.reset(1);
    OneReading reading;
    std::vector<int32_t> values(static_cast<std::size_t>(bytes.size() / kSampleBytes + 1));
    const int count = decoder.feed(bytes, values);
    reading.unreadable = decoder.fault() == StreamFault::Unreadable;
    for (int i = 0; i < count && !reading.unreadable; ++i) {
        const int32_t value = values[static_cast<std::size_t>(i)];
        if (value != kUnsoundPoint) {
            reading.value = value;
            reading.atRangeEnd = AtRangeEnd(value);
            break;
        }
    }
    return reading;
}

} // namespace sarvo::gauge::qc10
