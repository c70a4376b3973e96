#pragma once
// The own gauge's serial protocol as bytes, without any I/O: commands, the 4-byte stream
// records, the replies to the version, serial-number and reference-mark requests, and the
// averaging of a running series. The device layer and the simulator both speak through it.

#include "gauge/reading_excursion.h"
#include "gauge/series_averager.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sarvo::gauge::owngauge {

constexpr int kBaudRate = 57600;
constexpr qint64 kInputBufferSize = 16384;
constexpr int kSamplesPerSecond = 1440;
constexpr int kRecordBytes = 4;
constexpr int kSerialLength = 11;

// Single characters, no terminator. Streaming starts with "B" then "S".
constexpr char kCmdBegin = 'B';
constexpr char kCmdStream = 'S';
constexpr char kCmdStop = 'E';
constexpr char kCmdVersion = 'V';
constexpr char kCmdSerial = 'N';
constexpr char kCmdEnterReference = 'F';
constexpr char kCmdLeaveReference = 'f';
constexpr char kCmdReferenceCheck = 'r';
constexpr char kReferencePassed = 'X';

struct Record {
    int32_t value = 0; // 0.1 µm
    int status = 0;    // low nibble of the first byte
};

// Takes one record from the front of carry. A record is decoded only once the first byte of the
// next one has arrived, so that a 0D ending a record can still merge with a following 0A; the
// pair 0D 0A counts as a single 0A.
std::optional<Record> TakeRecord(QByteArray& carry);
// The same from position pos, which moves on to the look-ahead byte; carry is left as it is.
std::optional<Record> DecodeAt(const QByteArray& carry, qsizetype& pos);

// The four record bytes of a value (28-bit two's complement), every 0A sent as 0D 0A as the
// gauge does.
QByteArray EncodeRecord(int32_t value, int status = 0);

// A version reply is accepted when it starts with "v"/"V" and its next three characters read
// as a number of at least 3.1 (V3.10 yes, V3.0 and 2.9 no).
bool VersionAccepted(const QByteArray& reply);
// The version text shown to the user: the reply without its line end.
QString VersionText(const QByteArray& reply);
// The serial number: the first 11 characters of the reply.
QString SerialNumber(const QByteArray& reply);
// Exactly the single byte "X" means the reference mark has been passed.
bool ReferencePassed(const QByteArray& reply);

// The records carry no separators, so a lost or stray byte shows only in the bytes that follow it:
// a record read a byte off its frame takes a byte of its neighbour for one of its own and reads its
// status nibble from value bits. After a stray byte a record reads 256 times the reading plus a low
// byte of the stray's bits or the record before it (near zero its status nibble is then 0 or F);
// after a lost byte 1/256 of the reading under the next record's first byte, which puts it metres
// away unless that byte is 0 (a reading at a multiple of 16 with status 0). A stray and a lost byte
// a few records apart, or within one record, shift only the records between them, which leave their
// neighbours and come back.
//
// So a record is judged by the bytes around it, never by how fast a machine moves the bar:
// - a step between two records of more than kRecordStepLimit (2 mm in 0.7 ms, 2.9 m/s), the jump of
//   a record that took the next one's first byte;
// - an excursion: up to kExcursionRecords records that leave the range of the records on either side
//   and come back, each further than kExcursionLimit from it, or further than kShapedExcursionLimit
//   (twice that over two or three records) while reading what a byte shift makes of its nearer
//   neighbour: 256 times it with the gauge's status in value bits 4-7, or 1/256 of it (vibration
//   and a gauge's noise move a record by a few micrometres: 3 µm at 200 Hz takes a record some
//   3.5 µm beyond its neighbours four records apart; near zero, where a shifted record keeps those
//   exact bits, 8 µm at 400 Hz with noise passes); the stream's first record, which has none
//   before it, is judged by the records after it;
// - a status blip: a record whose status nibble differs from that of the records on either side,
//   which agree, and whose reading leaves their range (a status read from value bits);
// - a slip: a record and the next both kSlipStep or more from the record before, where the same bytes
//   read one or three bytes on give that record before twice again (a still reading shifts to 256
//   times itself after a stray byte, and one at a multiple of 16 to 1/256 of itself after a lost one);
//   a reading's last record has no next one and is judged by the records before it alone;
// - near zero, the shape of a stray byte's lasting shift: the shifted records keep their low byte
//   (status nibble and the top bits of a reading near zero) while the values move, which a bar's own
//   reading never does.
// A garble that turns a record into another valid one close to its neighbours (a record whose
// second byte was lost with a stray byte at its end reads its low bits) cannot be told: within
// kShapedExcursionLimit with the gauge's status, and within 1.5 µm of a reading near zero otherwise.
// The gauge gives no travel: a reading of any size is read as it comes.
constexpr int32_t kRecordStepLimit = 20000;      // 2 mm, 0.1 µm
constexpr int kExcursionRecords = 3;             // a stray byte and a lost one 2 ms apart
constexpr int32_t kShapedExcursionLimit = 100;   // 10 µm
constexpr int32_t kSlipStep = 16;                // 1.6 µm, the least a lost byte moves a reading off zero
constexpr int kShiftedMovesLimit = 6;            // moves in a row that kept such a low byte
// The records after one that its check reads: an excursion's and the neighbour it comes back to,
// and the bytes of a slip.
constexpr int kFramingLookAhead = kExcursionRecords + 1;

// A record and the place of its first byte in the bytes it was decoded from.
struct PlacedRecord {
    Record record;
    qsizetype pos = 0;
};

// Checks the records of one stream in order; once a record fails, the stream stays broken.
class RecordCheck {
public:
    void reset() { *this = RecordCheck{}; }
    // Judges `current`, decoded from `bytes`, by the records accepted before it and those decoded
    // after it (`ahead`, kFramingLookAhead of them but at the stream's end).
    bool accept(const QByteArray& bytes, const PlacedRecord& current, std::span<const PlacedRecord> ahead);

private:
    bool excursion(const Record& current, std::span<const PlacedRecord> ahead) const;
    bool statusBlip(const Record& current, std::span<const PlacedRecord> ahead) const;
    bool slipped(const QByteArray& bytes, const PlacedRecord& current, std::span<const PlacedRecord> ahead) const;
    std::optional<Record> last_;
    int shiftedMoves_ = 0;
    bool broken_ = false;
};

// One reading from the bytes of its stream: the mean of its records (rounded) but the last
// kFramingLookAhead, unless the check refused one.
struct OneReading {
    int records = 0;
    int32_t value = 0;
    bool readable = true;
};
OneReading DecodeReading(const QByteArray& bytes);

// Samples averaged per point, from the chosen sampling rate, so that every offered rate gives
// its own point rate (1440/rate, at least 1).
int SamplesPerPoint(double samplingRateHz);

// Decodes a running series: bytes in, averaged points out.
class SeriesDecoder : public SeriesDecoderState {
public:
    void reset(int samplesPerPoint);
    // Appends bytes and stores finished points into out from index 0; returns the count. A record
    // is taken once the kFramingLookAhead records after it have come. Stops at a full out: the
    // remaining records stay carried (overflowed() tells), and at a record the check refuses
    // (fault() is Unreadable).
    int feed(const QByteArray& bytes, std::span<int32_t> out);

private:
    RecordCheck check_;
    std::vector<PlacedRecord> pending_; // decoded, not yet taken; places in carry_
    qsizetype decodedTo_ = 0;           // in carry_: the look-ahead byte of the last record decoded
};

} // namespace sarvo::gauge::owngauge
